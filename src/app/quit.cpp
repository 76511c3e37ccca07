#include "app/quit.h"

namespace orvane::app {

void quit_app(AppContext& context, shell::Invocation& call) {
  context.shell->request_exit(0);
  call.responder.resolve(nullptr);
}

}  // namespace orvane::app
