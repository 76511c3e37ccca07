#include "shell/gtk/xdg_autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "support/data_folder.h"

namespace orvane::shell::gtk {

std::string desktop_exec_value(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  // Quoting rules of the Exec key, then the escaping of any string value:
  // inside quotes ", `, $ and \ take a backslash; every backslash of the
  // result is doubled, and % is written %%.
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '\n' || c == '\r' || c == '\t' || c == '\0') return {};
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

XdgAutostart::XdgAutostart(std::string entry_path, std::string product_name, std::string executable)
    : entry_path_(std::move(entry_path)),
      product_name_(std::move(product_name)),
      executable_(std::move(executable)) {}

std::string XdgAutostart::entry_path_for(const std::string& identifier) {
  return std::string(g_get_user_config_dir()) + "/autostart/" + identifier + ".desktop";
}

std::string XdgAutostart::current_executable() {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  std::string path = target ? target : "";
  g_free(target);
  return path;
}

Result<void> XdgAutostart::enable() {
  const std::string exec = desktop_exec_value(executable_);
  if (exec.empty()) return fail("cannot name this program in an autostart entry");
  gchar* dir = g_path_get_dirname(entry_path_.c_str());
  const std::string folder = dir;
  g_free(dir);
  if (!make_private_directories(folder)) return fail("cannot create " + folder);
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + product_name_ +
                            "\nExec=" + exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  GError* error = nullptr;
  // Written to a temporary file and renamed over the entry.
  if (!g_file_set_contents_full(entry_path_.c_str(), entry.data(), static_cast<gssize>(entry.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
    std::string why = error->message;
    g_clear_error(&error);
    return fail(why);
  }
  return {};
}

Result<void> XdgAutostart::disable() {
  if (g_unlink(entry_path_.c_str()) == 0 || errno == ENOENT) return {};
  return fail("cannot remove " + entry_path_ + ": " + std::strerror(errno));
}

Result<bool> XdgAutostart::is_enabled() {
  GKeyFile* entry = g_key_file_new();
  GError* error = nullptr;
  const bool loaded = g_key_file_load_from_file(entry, entry_path_.c_str(), G_KEY_FILE_NONE, &error);
  if (!loaded) {
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    std::string why = error->message;
    g_clear_error(&error);
    g_key_file_free(entry);
    if (missing) return false;
    return fail(why);
  }
  // An entry the user switched off in their session settings counts as off.
  const bool hidden = g_key_file_get_boolean(entry, "Desktop Entry", "Hidden", nullptr);
  gboolean enabled = TRUE;
  if (g_key_file_has_key(entry, "Desktop Entry", "X-GNOME-Autostart-enabled", nullptr)) {
    enabled = g_key_file_get_boolean(entry, "Desktop Entry", "X-GNOME-Autostart-enabled", nullptr);
  }
  g_key_file_free(entry);
  return !hidden && enabled;
}

}  // namespace orvane::shell::gtk
