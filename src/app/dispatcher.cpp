#include "app/dispatcher.h"

#include <span>
#include <string_view>

#include "app/archive_commands.h"
#include "app/backup_commands.h"
#include "app/command_task.h"
#include "app/legacy_command.h"
#include "app/logging_request.h"
#include "app/open_publication.h"
#include "app/options_commands.h"
#include "app/quit.h"
#include "app/replace_reminders.h"
#include "app/share_card_command.h"
#include "app/state_commands.h"
#include "app/system_time_zone.h"
#include "app/update_request.h"

namespace orvane::app {
namespace {

using Handler = void (*)(AppContext&, shell::Invocation&);

// Where a command's body starts.
enum class Runs {
  inline_on_main,          // arguments read by the gate, body on the main thread
  main_after_worker_read,  // arguments read on a worker, then the body on the main thread
  own_worker_read,         // the body reads its arguments itself on a worker
};

// Whether a command's argument text or answer may hold the private log's
// secrets (a passphrase, records, an archive). Only those pay for zeroing
// the vector registers of the threads that copied them.
enum class Holds {
  secrets,
  nothing_secret,
};

struct Route {
  std::string_view name;
  Handler run;
  Runs runs = Runs::inline_on_main;
  Holds holds = Holds::secrets;
};

constexpr Runs kInline = Runs::inline_on_main;
constexpr Runs kAfterRead = Runs::main_after_worker_read;
constexpr Holds kPlain = Holds::nothing_secret;

// Names grouped by their length in bytes, tested in this order within a
// group; matching is exact (no case folding, no trimming).
constexpr Route kLength8[] = {{"quit_app", quit_app, kInline, kPlain}};
constexpr Route kLength10[] = {{"read_state", read_state, kInline, kPlain}};
constexpr Route kLength11[] = {
    {"clear_state", clear_state, kInline, kPlain},
    {"read_backup", read_backup, kAfterRead, kPlain},
    {"save_backup", save_backup, kAfterRead, kPlain},
};
constexpr Route kLength12[] = {{"commit_state", commit_state, kInline, kPlain}};
constexpr Route kLength14[] = {{"desktop_update", desktop_update, kAfterRead, kPlain}};
constexpr Route kLength15[] = {
    {"desktop_options", desktop_options, kInline, kPlain},
    {"logging_request", logging_request, Runs::own_worker_read},
};
constexpr Route kLength16[] = {
    {"system_time_zone", system_time_zone, kInline, kPlain},
    {"open_publication", open_publication, kInline, kPlain},
};
constexpr Route kLength17[] = {{"replace_reminders", replace_reminders, kInline, kPlain}};
constexpr Route kLength18[] = {{"logging_share_card", logging_share_card, kAfterRead}};
constexpr Route kLength19[] = {
    {"set_desktop_options", set_desktop_options, kInline, kPlain},
    {"logging_read_backup", logging_read_backup, kAfterRead},
    {"logging_save_backup", logging_save_backup, kAfterRead},
};
constexpr Route kLength22[] = {{"logging_convert_legacy", logging_convert_legacy, kAfterRead}};

struct Group {
  std::size_t length;
  std::span<const Route> routes;
};

constexpr Group kGroups[] = {
    {8, kLength8},   {10, kLength10}, {11, kLength11}, {12, kLength12}, {14, kLength14},
    {15, kLength15}, {16, kLength16}, {17, kLength17}, {18, kLength18}, {19, kLength19},
    {22, kLength22},
};

constexpr bool groups_are_consistent() {
  for (const Group& group : kGroups) {
    for (const Route& route : group.routes) {
      if (route.name.size() != group.length) return false;
    }
  }
  return true;
}
static_assert(groups_are_consistent(), "a command sits in the wrong length group");

const Route* find_route(std::string_view name) {
  for (const Group& group : kGroups) {
    if (group.length != name.size()) continue;
    for (const Route& route : group.routes) {
      if (route.name == name) return &route;
    }
    return nullptr;
  }
  return nullptr;
}

// The argument text is read on a worker, and the body then starts on the
// main thread as an inline command's would.
void read_then_run(AppContext& context, shell::Invocation& call, Handler run) {
  shell::Shell& shell = *context.shell;
  shell.run_on_worker([&context, &shell, run, task = take_command(call)] {
    if (auto read = shell::read_arguments(*task); !read) return task->responder.reject(read.error());
    shell.post_to_main([&context, run, task] { run(context, *task); });
  });
}

}  // namespace

bool is_task_command(std::string_view name) {
  const Route* route = find_route(name);
  return route != nullptr && route->runs != Runs::inline_on_main;
}

bool holds_secrets(std::string_view name) {
  const Route* route = find_route(name);
  return route == nullptr || route->holds == Holds::secrets;
}

bool dispatch_command(AppContext& context, shell::Invocation& call) {
  const Route* route = find_route(call.command);
  if (route == nullptr) return false;
  if (route->runs == Runs::main_after_worker_read) {
    read_then_run(context, call, route->run);
  } else {
    route->run(context, call);
  }
  return true;
}

}  // namespace orvane::app
