#pragma once
// Hands a verified package to the system installer: writes it into a fresh
// private folder and starts a detached installer step in its own session,
// with nothing of this process inherited but /dev/null on its standard
// streams. The step waits for this process to end, installs the package
// through the desktop's permission prompt (pkexec, then apt-get), removes
// the folder and starts the program again.

#include <string>
#include <vector>

#include "support/result.h"

namespace orvane::desktop_updates {

struct InstallerSettings {
  // The step's command; the package path, the folder, the program to start
  // again and this process's id are appended as separate arguments.
  std::vector<std::string> command;
  std::string temp_base;  // where the private folder is made
};

// pkexec and apt-get through /bin/sh, in the system's temporary folder.
InstallerSettings production_installer();

// Returns once the step has started; anything before that fails with the
// written files removed.
Result<void> start_installer(const InstallerSettings& settings, const std::string& file_name,
                             const std::string& package);

}  // namespace orvane::desktop_updates
