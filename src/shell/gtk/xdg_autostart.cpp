/*
 * Manages this program's XDG autostart entry for the user. enable writes a .desktop file whose
 * Exec names the executable from the lookup, quoted by desktop_exec_value; disable removes it;
 * is_enabled reads it back through read_entry and judges it with autostart_entry_switched_on.
 * running_executable resolves /proc/self/exe, with executable_from_link seeing through the suffix
 * the kernel adds when the running file was replaced.
 */
#include "shell/gtk/xdg_autostart.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "support/data_folder.h"

namespace orvane::shell::gtk {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr char kGroup[] = "Desktop Entry";

// The entry's bytes, at most one more than the largest entry read; none when
// it does not exist.
Result<std::optional<std::string>> read_entry(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail("cannot read " + path + ": " + std::strerror(errno));
  }
  std::string bytes;
  char chunk[4096];
  // Reading stops once the bytes pass kMaxAutostartEntryBytes, without reading the rest, so an
  // oversize entry reaches autostart_entry_switched_on too long and is judged off.
  while (bytes.size() <= kMaxAutostartEntryBytes) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // Interrupted reads are retried; the descriptor is closed on every path out.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int why = errno;
      close(fd);
      return fail("cannot read " + path + ": " + std::strerror(why));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace

bool autostart_entry_switched_on(std::string_view bytes) {
  if (bytes.size() > kMaxAutostartEntryBytes) return false;
  GKeyFile* entry = g_key_file_new();
  const bool parsed =
      g_key_file_load_from_data(entry, bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr) &&
      g_key_file_has_group(entry, kGroup);
  // An entry the user switched off in their session settings counts as off.
  const bool hidden = parsed && g_key_file_get_boolean(entry, kGroup, "Hidden", nullptr);
  // A parsed entry with the group is on by default; the key, when present, overrides that, and
  // Hidden=true turns it off either way, e.g. X-GNOME-Autostart-enabled=true with Hidden=true
  // gives false.
  gboolean enabled = parsed;
  if (parsed && g_key_file_has_key(entry, kGroup, "X-GNOME-Autostart-enabled", nullptr)) {
    enabled = g_key_file_get_boolean(entry, kGroup, "X-GNOME-Autostart-enabled", nullptr);
  }
  g_key_file_free(entry);
  return !hidden && enabled;
}

Result<std::string> executable_from_link(std::string_view link_text, const ExecutableProbe& probe) {
  if (link_text.empty() || link_text.front() != '/') {
    return fail("cannot tell where this program is installed");
  }
  // The kernel shows a replaced or removed executable as "<path> (deleted)"; when a file now sits
  // at the bare path, as after an upgrade, that one is returned, e.g. "/opt/a/run (deleted)" gives
  // "/opt/a/run".
  if (link_text.size() > kDeletedSuffix.size() &&
      link_text.substr(link_text.size() - kDeletedSuffix.size()) == kDeletedSuffix) {
    std::string replaced(link_text.substr(0, link_text.size() - kDeletedSuffix.size()));
    if (probe(replaced)) return replaced;
  }
  // Also a file whose own name ends in the suffix and is still there.
  std::string path(link_text);
  if (probe(path)) return path;
  return fail("this program's file was removed: " + path);
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  // Only a regular file this process may execute passes; a missing path fails stat and a folder
  // fails S_ISREG.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Example: /opt/a$b%c becomes "/opt/a\\$b%%c" with its quotes. An empty result marks a path that
// cannot be written: relative, or holding a line break, tab or NUL.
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

XdgAutostart::XdgAutostart(std::string entry_path, std::string product_name,
                           ExecutableLookup executable)
    : entry_path_(std::move(entry_path)),
      product_name_(std::move(product_name)),
      executable_(std::move(executable)) {}

// Wraps a fixed path as a lookup that always returns it.
XdgAutostart::XdgAutostart(std::string entry_path, std::string product_name, std::string executable)
    : XdgAutostart(std::move(entry_path), std::move(product_name),
                   [executable = std::move(executable)]() -> Result<std::string> { return executable; }) {}

std::string XdgAutostart::entry_path_for(const std::string& identifier) {
  return std::string(g_get_user_config_dir()) + "/autostart/" + identifier + ".desktop";
}

// An unreadable link becomes the empty string, which executable_from_link refuses.
Result<std::string> XdgAutostart::running_executable() {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  const std::string link = target ? target : "";
  g_free(target);
  return executable_from_link(link, is_executable_file);
}

Result<void> XdgAutostart::enable() {
  auto executable = executable_();
  if (!executable) return Error{executable.error()};
  const std::string exec = desktop_exec_value(*executable);
  if (exec.empty()) return fail("cannot name this program in an autostart entry");
  gchar* dir = g_path_get_dirname(entry_path_.c_str());
  const std::string folder = dir;
  g_free(dir);
  if (!make_private_directories(folder)) return fail("cannot create " + folder);
  // Exec holds the quoted path with no arguments; the product name is put in as given.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + product_name_ +
                            "\nExec=" + exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  GError* error = nullptr;
  // Written to a temporary file and renamed over the entry, so whatever was
  // there (an entry that does not parse, say) is replaced whole or not at all.
  if (!g_file_set_contents_full(entry_path_.c_str(), entry.data(), static_cast<gssize>(entry.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
    std::string why = error->message;
    g_clear_error(&error);
    return fail(why);
  }
  return {};
}

Result<void> XdgAutostart::disable() {
  // An entry already gone counts as removed, so disabling twice succeeds.
  if (g_unlink(entry_path_.c_str()) == 0 || errno == ENOENT) return {};
  return fail("cannot remove " + entry_path_ + ": " + std::strerror(errno));
}

Result<bool> XdgAutostart::is_enabled() {
  auto bytes = read_entry(entry_path_);
  if (!bytes) return Error{bytes.error()};
  // No entry file means off; a file that exists but cannot be read is an error, not off.
  if (!bytes->has_value()) return false;
  return autostart_entry_switched_on(**bytes);
}

}  // namespace orvane::shell::gtk
