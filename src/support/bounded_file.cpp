#include "support/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

Result<std::string, FileReadError> read_bounded_file(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a FIFO picked in a dialog does not hang.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(FileReadError::Unopenable);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(FileReadError::Unopenable);
  }
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      // What was read may be private; the caller never sees it.
      sodium_memzero(bytes.data(), bytes.size());
      return fail(FileReadError::Unreadable);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace orvane
