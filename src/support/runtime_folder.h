#pragma once
// The folder for this session's locks, sockets and other short-lived files,
// by the XDG Base Directory rules: $XDG_RUNTIME_DIR, which must belong to the
// user and have mode 0700. Anything the program puts there relies on that,
// so a folder that breaks the rules is refused rather than used.

#include <string>

#include "support/result.h"

namespace orvane {

struct RuntimeFolder {
  std::string path;  // the checked folder, with symbolic links resolved
  // Set when $XDG_RUNTIME_DIR is unset or not absolute and the user's cache
  // folder stands in for it (as GLib does); the caller says so.
  bool stand_in = false;
};

// Read fresh on each call. A missing folder is created with mode 0700; the
// folder, symbolic links resolved, must then be owned by this user with mode
// 0700. The error says which folder is wrong and why.
Result<RuntimeFolder> user_runtime_folder();

}  // namespace orvane
