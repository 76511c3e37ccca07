/*
 * Finds the home folder from $HOME or the user database, joins the XDG data folder with an
 * identifier, and creates a path's folders one prefix at a time.
 */
#include "support/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orvane {

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // getpwuid_r fails for an entry too large for this buffer, and the function then returns empty.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

Result<std::string> app_data_dir(std::string_view identifier) {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return fail("unavailable");
    base = home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + std::string(identifier);
}

Result<void> make_private_directories(const std::string& path) {
  if (path.empty() || path[0] != '/') return fail("unavailable");
  for (std::size_t next = 1; next <= path.size(); ++next) {
    // A '/' or the end closes a prefix: "/a/b" makes "/a" and then "/a/b".
    if (next != path.size() && path[next] != '/') continue;
    const std::string prefix = path.substr(0, next);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return fail("unavailable");
  }
  struct stat info {};
  // EEXIST also covers a file of that name, so this check insists on a folder.
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fail("unavailable");
  return {};
}

}  // namespace orvane
