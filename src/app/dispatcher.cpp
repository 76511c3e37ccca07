#include "app/dispatcher.h"

#include <string_view>

#include "app/quit.h"

namespace orvane::app {
namespace {

using Handler = void (*)(AppContext&, shell::Invocation&);

struct Route {
  std::string_view name;
  Handler run;
};

void run_quit_app(AppContext& context, shell::Invocation& call) { quit_app(context, call); }

// Exact, byte-for-byte names; nothing is folded or trimmed.
constexpr Route kRoutes[] = {
    {"quit_app", run_quit_app},
};

}  // namespace

bool dispatch_command(AppContext& context, shell::Invocation& call) {
  for (const Route& route : kRoutes) {
    if (route.name.size() == call.command.size() && route.name == call.command) {
      route.run(context, call);
      return true;
    }
  }
  return false;
}

}  // namespace orvane::app
