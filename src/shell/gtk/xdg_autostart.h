#pragma once
// Launch at sign-in as an XDG autostart entry:
// "$XDG_CONFIG_HOME/autostart/<identifier>.desktop", which starts this
// program's executable with no arguments. Plain file work: any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace orvane::shell::gtk {

class XdgAutostart final : public Autostart {
 public:
  // Where the entry should point, asked each time it is written: the file
  // behind a running program can be replaced by an upgrade meanwhile.
  using ExecutableLookup = std::function<Result<std::string>()>;

  XdgAutostart(std::string entry_path, std::string product_name, ExecutableLookup executable);
  // An entry that always starts `executable`, an absolute path.
  XdgAutostart(std::string entry_path, std::string product_name, std::string executable);

  Result<void> enable() override;
  Result<void> disable() override;
  Result<bool> is_enabled() override;

  // Where the entry of `identifier` lives for this user.
  static std::string entry_path_for(const std::string& identifier);
  // The running program's executable, as executable_from_link decides it
  // for the kernel's /proc/self/exe link.
  static Result<std::string> running_executable();

 private:
  std::string entry_path_;
  std::string product_name_;
  ExecutableLookup executable_;
};

// An entry larger than this is no entry of ours and counts as one that does
// not parse.
inline constexpr std::size_t kMaxAutostartEntryBytes = 64 * 1024;

// Whether the bytes of an autostart entry switch launch at sign-in on: a key
// file with a "Desktop Entry" group that neither Hidden=true nor
// X-GNOME-Autostart-enabled=false switches off. Bytes that do not parse are
// off, as session managers skip such entries.
bool autostart_entry_switched_on(std::string_view bytes);

// The executable an entry may name, from the text of the /proc/self/exe
// link: the kernel adds " (deleted)" once the file was replaced or removed,
// and then the path without it counts when it names an executable file
// again (an upgrade put the new program there). Fails when neither form
// names one, rather than pointing the entry at nothing.
using ExecutableProbe = std::function<bool(const std::string& path)>;
Result<std::string> executable_from_link(std::string_view link_text, const ExecutableProbe& probe);
// A regular file this user may execute.
bool is_executable_file(const std::string& path);

// The Exec value that runs `path` with no arguments, quoted and escaped for
// a desktop entry; empty when the path cannot be written there.
std::string desktop_exec_value(const std::string& path);

}  // namespace orvane::shell::gtk
