/*
 * Picks the runtime folder, from $XDG_RUNTIME_DIR when it is absolute, otherwise from the cache
 * folder ($XDG_CACHE_HOME, or $HOME/.cache). It has the folder made, resolves its symbolic links,
 * and accepts it only as a directory owned by the effective user with permission bits 0700,
 * returning the resolved path. Each refusal names the folder, adds the `because` note when the
 * cache folder stands in, and for a wrong owner or mode ends with a way out.
 */
#include "support/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "support/data_folder.h"

namespace orvane {
namespace {

std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset and gives "".
  return value != nullptr && value[0] == '/' ? value : "";
}

// Where GLib puts runtime files when $XDG_RUNTIME_DIR is missing.
std::string cache_folder() {
  std::string cache = absolute_variable("XDG_CACHE_HOME");
  if (!cache.empty()) return cache;
  const std::string home = home_folder();
  return home.empty() ? "" : home + "/.cache";
}

std::string octal_mode(mode_t mode) {
  char text[8];
  // Keeps the permission bits plus setuid, setgid and sticky bits, so a folder of mode 040755
  // prints as "0755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// `path` as one word for a shell the person copies a command into.
std::string shell_word(const std::string& path) {
  // A path of only these characters is left bare; any other character makes it single-quoted, with
  // each quote written as '\'' so it's becomes 'it'\''s'.
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
  });
  if (plain) return path;
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The way out of a folder that is not private to this user.
constexpr char kAnotherFolder[] = "; set XDG_RUNTIME_DIR to a folder of yours with mode 0700";

// Appended piece by piece: g++ 12 at -O2 takes the chain of `+` on a
// literal-built temporary for an out-of-bounds copy (-Warray-bounds).
std::string make_private(const std::string& resolved) {
  std::string way_out(kAnotherFolder);
  way_out.append(", or make this one 0700: chmod 700 ");
  way_out.append(shell_word(resolved));
  return way_out;
}

Result<std::string> checked_runtime_folder(const std::string& path, const std::string& because) {
  const std::string named = "the runtime folder " + path;
  // realpath resolves every link, so the lstat below looks at the folder itself and not at a link
  // to it.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return fail(named + " cannot be found: " + std::strerror(errno) + because);
  const std::string resolved = real;
  std::free(real);
  struct stat info {};
  if (::lstat(resolved.c_str(), &info) != 0) {
    return fail(named + " cannot be read: " + std::strerror(errno) + because);
  }
  if (!S_ISDIR(info.st_mode)) return fail(named + " is not a folder" + because);
  if (info.st_uid != ::geteuid()) {
    return fail(named + " belongs to user " + std::to_string(info.st_uid) + ", not to user " +
                std::to_string(::geteuid()) + because + kAnotherFolder);
  }
  // Only the rwx bits are compared: 0750 is refused, while 0700 with the sticky bit set passes.
  if ((info.st_mode & 0777) != 0700) {
    return fail(named + " has mode " + octal_mode(info.st_mode) + ", not 0700" + because +
                make_private(resolved));
  }
  return resolved;
}

}  // namespace

Result<RuntimeFolder> user_runtime_folder() {
  RuntimeFolder folder;
  folder.path = absolute_variable("XDG_RUNTIME_DIR");
  std::string because;
  if (folder.path.empty()) {
    folder.path = cache_folder();
    folder.stand_in = true;
    because = " (standing in for XDG_RUNTIME_DIR, which is not set to an absolute path)";
    if (folder.path.empty())
      return fail("there is no runtime folder: neither XDG_RUNTIME_DIR nor HOME is set");
  }
  if (!make_private_directories(folder.path)) {
    return fail("the runtime folder " + folder.path + " cannot be created" + because);
  }
  auto checked = checked_runtime_folder(folder.path, because);
  // Passes the checked folder's error on unchanged.
  if (!checked) return Error{checked.error()};
  folder.path = std::move(*checked);
  return folder;
}

}  // namespace orvane
