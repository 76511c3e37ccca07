// The desktop entry: hand over to a running instance, or start the GTK shell.

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "shell/desktop.h"
#include "shell/gtk/display_refusal.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/single_instance.h"
#include "support/runtime_folder.h"

namespace orvane::shell {
namespace {

int refuse_to_start(const std::string& why) {
  std::fprintf(stderr, "orvane: not starting: %s\n", why.c_str());
  return 1;
}

// WebKit's web processes open the display their environment names, so a
// display GTK's --display chose is named there too: otherwise the page's
// process would fail on another display, or on none. Called before any
// other thread runs.
void name_display_for_web_processes() {
  GdkDisplay* display = gdk_display_get_default();
  const char* variable = GDK_IS_X11_DISPLAY(display)       ? "DISPLAY"
                         : GDK_IS_WAYLAND_DISPLAY(display) ? "WAYLAND_DISPLAY"
                                                           : nullptr;
  const char* name = gdk_display_get_name(display);
  if (variable == nullptr || name == nullptr) return;
  const char* named = g_getenv(variable);
  if (named == nullptr || std::strcmp(named, name) != 0) g_setenv(variable, name, TRUE);
}

// Where the display GTK could not open was named.
gtk::DisplayNames display_names() {
  const auto named = [](const char* name) { return std::string_view(name != nullptr ? name : ""); };
  return {named(gdk_get_display_arg_name()), named(g_getenv("DISPLAY")), named(g_getenv("WAYLAND_DISPLAY"))};
}

}  // namespace

int run_desktop(const config::AppConfig& config, AppHandlers handlers, const LaunchOptions& options) {
  // Before anything else: a second launch creates no window and opens no
  // database. Without a safe runtime folder and the lock in it, nothing
  // would keep two instances off the same files.
  auto runtime = user_runtime_folder();
  if (!runtime) return refuse_to_start(runtime.error());
  if (runtime->stand_in) {
    std::fprintf(stderr, "orvane: XDG_RUNTIME_DIR is not set to an absolute path; using %s\n",
                 runtime->path.c_str());
  }
  const gtk::InstancePaths paths = gtk::instance_paths(runtime->path, config.identity.identifier);
  auto claim = gtk::InstanceClaim::claim(paths);
  if (!claim) return refuse_to_start("cannot make sure only one instance runs: " + claim.error());
  if (claim->another_is_running()) return gtk::hand_over_to_primary(paths) ? 0 : 1;

  // GTK has read its options already (take_toolkit_options); this opens
  // the display they name, or the one the environment names.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs(gtk::display_refusal(display_names()).c_str(), stderr);
    return 1;
  }
  name_display_for_web_processes();
  gtk::GtkShell shell(config, std::move(handlers), options, runtime->path,
                      std::move(claim->primary));
  return shell.run();
}

}  // namespace orvane::shell
