#pragma once
// Where the program keeps its files: the user's XDG data folder joined with
// the application identifier.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane {

// $HOME when absolute, else the home folder of the user database; empty when
// neither is known.
std::string home_folder();

// $XDG_DATA_HOME (when absolute) or $HOME/.local/share, then the identifier.
// Read fresh on each call. "unavailable" when neither can be found.
Result<std::string> app_data_dir(std::string_view identifier);

// Creates `path` and any missing parents with mode 0700. Folders that exist
// already keep their mode.
Result<void> make_private_directories(const std::string& path);

}  // namespace orvane
