#include "app/dispatcher.h"

#include <span>
#include <string_view>

#include "app/archive_commands.h"
#include "app/backup_commands.h"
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

struct Route {
  std::string_view name;
  Handler run;
};

// Names grouped by their length in bytes, tested in this order within a
// group; matching is exact (no case folding, no trimming).
constexpr Route kLength8[] = {{"quit_app", quit_app}};
constexpr Route kLength10[] = {{"read_state", read_state}};
constexpr Route kLength11[] = {
    {"clear_state", clear_state},
    {"read_backup", read_backup},
    {"save_backup", save_backup},
};
constexpr Route kLength12[] = {{"commit_state", commit_state}};
constexpr Route kLength14[] = {{"desktop_update", desktop_update}};
constexpr Route kLength15[] = {
    {"desktop_options", desktop_options},
    {"logging_request", logging_request},
};
constexpr Route kLength16[] = {
    {"system_time_zone", system_time_zone},
    {"open_publication", open_publication},
};
constexpr Route kLength17[] = {{"replace_reminders", replace_reminders}};
constexpr Route kLength18[] = {{"logging_share_card", logging_share_card}};
constexpr Route kLength19[] = {
    {"set_desktop_options", set_desktop_options},
    {"logging_read_backup", logging_read_backup},
    {"logging_save_backup", logging_save_backup},
};
constexpr Route kLength22[] = {{"logging_convert_legacy", logging_convert_legacy}};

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

}  // namespace

bool dispatch_command(AppContext& context, shell::Invocation& call) {
  const std::string_view name = call.command;
  for (const Group& group : kGroups) {
    if (group.length != name.size()) continue;
    for (const Route& route : group.routes) {
      if (route.name == name) {
        route.run(context, call);
        return true;
      }
    }
    return false;
  }
  return false;
}

}  // namespace orvane::app
