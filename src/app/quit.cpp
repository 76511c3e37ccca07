/*
 * Quit command: exit is requested unless an update is installing; null is always answered.
 */
#include "app/quit.h"

#include "app/update_request.h"

namespace orvane::app {

void quit_app(AppContext& context, shell::Invocation& call) {
  if (!update_installing(context.updates.get())) context.shell->request_exit(0);
  call.responder.resolve(nullptr);
}

}  // namespace orvane::app
