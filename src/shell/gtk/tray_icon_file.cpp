/*
 * Puts the embedded tray icon on disk for a host that reads icons by folder and name.
 * write_tray_icon makes or reuses the private folder, opens it without following links and checks
 * its owner and mode, then writes the icon under a temporary name through the folder's descriptor
 * and renames it into place. Descriptor closes each descriptor on every path out.
 */
#include "shell/gtk/tray_icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane::shell::gtk {
namespace {

// Owns one descriptor; a negative value means none, so the destructor skips it after close() has
// taken it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failed close is seen.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Appends the text of the current errno, so it must run before any other call can change errno.
std::string because(const std::string& what) { return what + ": " + std::strerror(errno); }

// A write may take fewer bytes than asked, so the span advances by what was taken, e.g. 10000
// bytes as 8192 then 1808. An interrupted write is retried, and a zero count gets EIO so the
// caller's message has a reason.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<std::string> write_tray_icon(const std::string& runtime_dir, const std::string& identifier,
                                    std::span<const std::uint8_t> png) {
  const std::string folder = runtime_dir + "/" + identifier + "-tray";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(because("cannot create the tray icon folder " + folder));
  }
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      return fail("the tray icon folder " + folder + " is not a folder (a link or a file?)");
    }
    return fail(because("cannot open the tray icon folder " + folder));
  }
  struct stat status {};
  if (::fstat(dir.get(), &status) != 0) return fail(because("cannot inspect " + folder));
  // Any bit beyond 0700 fails, e.g. a 0755 folder or a setgid 02700 one, as does a folder owned by
  // another user.
  if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700) {
    return fail("the tray icon folder " + folder + " must belong to this user with mode 0700");
  }

  // Written whole under a temporary name, then renamed over the old icon.
  const std::string name = identifier + ".png";
  const std::string temporary = "." + name + ".new";
  // A temporary left by an earlier failed attempt is removed first, since the O_EXCL open below
  // refuses any existing name.
  if (::unlinkat(dir.get(), temporary.c_str(), 0) != 0 && errno != ENOENT) {
    return fail(because("cannot remove " + folder + "/" + temporary));
  }
  Descriptor file(::openat(dir.get(), temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return fail(because("cannot create " + folder + "/" + temporary));
  if (!write_all(file.get(), png) || !file.close() ||
      ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
    // The message is built before unlinkat, which may change errno.
    const std::string why = because("cannot write the tray icon " + folder + "/" + name);
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return fail(why);
  }
  return folder;
}

}  // namespace orvane::shell::gtk
