// The desktop entry: hand over to a running instance, or start the GTK shell.

#include <gtk/gtk.h>

#include <cstdio>

#include "shell/desktop.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/single_instance.h"

namespace orvane::shell {

int run_desktop(const config::AppConfig& config, AppHandlers handlers, const LaunchOptions& options) {
  // Before anything else: a second launch creates no window and opens no
  // database.
  const gtk::InstancePaths paths = gtk::instance_paths(config.identity.identifier);
  gtk::InstanceClaim claim = gtk::InstanceClaim::claim(paths);
  if (claim.another_is_running()) return gtk::hand_over_to_primary(paths) ? 0 : 1;

  g_set_prgname(config.identity.identifier.c_str());
  g_set_application_name(config.identity.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("application could not start\n", stderr);
    return 1;
  }
  gtk::GtkShell shell(config, std::move(handlers), options, std::move(claim.primary));
  return shell.run();
}

}  // namespace orvane::shell
