#pragma once
// Launch at sign-in as an XDG autostart entry:
// "$XDG_CONFIG_HOME/autostart/<identifier>.desktop", which starts this
// program's executable with no arguments. Plain file work: any thread.

#include <string>

#include "shell/shell.h"

namespace orvane::shell::gtk {

class XdgAutostart final : public Autostart {
 public:
  // `executable`: the absolute path the entry starts.
  XdgAutostart(std::string entry_path, std::string product_name, std::string executable);

  Result<void> enable() override;
  Result<void> disable() override;
  Result<bool> is_enabled() override;

  // Where the entry of `identifier` lives for this user.
  static std::string entry_path_for(const std::string& identifier);
  // The running program's executable, or empty when it cannot be read.
  static std::string current_executable();

 private:
  std::string entry_path_;
  std::string product_name_;
  std::string executable_;
};

// The Exec value that runs `path` with no arguments, quoted and escaped for
// a desktop entry; empty when the path cannot be written there.
std::string desktop_exec_value(const std::string& path);

}  // namespace orvane::shell::gtk
