#pragma once
// Replacing a file so that it is either the old one or the new one, never a
// mix: the bytes go to a new temporary file beside the target, are flushed
// to the device, and the temporary file is renamed over the target; then
// the folder is flushed so the rename itself survives a power loss.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "logging/logging_error.h"


namespace orvane::logging {

// The system calls the writer makes, so tests can make each one fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*open_folder)(const char* path);
  int (*fsync_folder)(int fd);
};

// The real calls.
const FileCalls& system_file_calls();

// Who may read the file written: only this user (archives) or everyone the
// umask allows (a picture to share).
enum class FileAccess { Private, Shared };

// ".orvane-<random version-4 UUID>.tmp", the temporary file's name.
Result<std::string> temporary_file_name();

// Answers "failed" when any step fails; the temporary file is then removed
// and the target is untouched, except after a failed flush of the folder,
// when the target already holds the new bytes whole. A target that is
// anything but a regular file or a symbolic link (a FIFO, a device, a
// folder) is refused before anything is written; a link is replaced by the
// new file, and what it pointed to stays as it was.
Result<void> write_file_atomically(const std::string& target, std::string_view bytes,
                                   FileAccess access = FileAccess::Private,
                                   const FileCalls& calls = system_file_calls());

}  // namespace orvane::logging
