#include "logging/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "logging/record_id.h"

namespace orvane::logging {
namespace {

int open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t write_file(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int open_folder(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

const FileCalls kSystemCalls{open_file, write_file, ::fsync, ::rename, open_folder, ::fsync};

// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool write_all(const FileCalls& calls, int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The open temporary file until it has become the target; removed when the
// write is abandoned.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    ::close(fd_);
    // A failure to remove it is ignored: there is nothing more to do.
    if (!renamed_) (void)::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void renamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_;
  bool renamed_ = false;
};

// Only a file or a symbolic link (which the rename replaces, never follows)
// may stand where the new file goes: a FIFO, a device or a socket picked in
// a dialog is left as it is.
bool replaceable(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

bool flush_folder(const FileCalls& calls, const std::string& folder) {
  const int fd = calls.open_folder(folder.c_str());
  if (fd < 0) return false;
  const bool flushed = calls.fsync_folder(fd) == 0;
  ::close(fd);
  return flushed;
}

}  // namespace

const FileCalls& system_file_calls() { return kSystemCalls; }

Result<std::string> temporary_file_name() {
  auto uuid = new_random_token();
  if (!uuid) return Error{uuid.error()};
  return ".orvane-" + *uuid + ".tmp";
}

Result<void> write_file_atomically(const std::string& target, std::string_view bytes, FileAccess access,
                                   const FileCalls& calls) {
  if (target.empty() || target.back() == '/') return fail(LoggingError::Failed);
  if (!replaceable(target)) return fail(LoggingError::Failed);
  auto name = temporary_file_name();
  if (!name) return fail(LoggingError::Failed);
  const std::string folder = folder_of(target);
  std::string temporary = (folder == "/" ? folder : folder + "/") + *name;

  const mode_t mode = access == FileAccess::Private ? 0600 : 0644;
  // A new file only: an existing file or link of that name makes this fail.
  const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return fail(LoggingError::Failed);
  TemporaryFile file(std::move(temporary), fd);

  if (!write_all(calls, file.fd(), bytes)) return fail(LoggingError::Failed);
  if (calls.fsync(file.fd()) != 0) return fail(LoggingError::Failed);
  // Still open, as the rename is the moment the new contents count.
  if (calls.rename(file.path().c_str(), target.c_str()) != 0) return fail(LoggingError::Failed);
  file.renamed();
  // The target is whole either way; a folder that cannot be flushed means
  // the rename may not survive a power loss, which the caller must hear.
  if (!flush_folder(calls, folder)) return fail(LoggingError::Failed);
  return {};
}

}  // namespace orvane::logging
