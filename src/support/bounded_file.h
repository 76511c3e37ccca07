#pragma once
// Reading a file the user picked: only a regular file, and never more than
// a limit, so a FIFO, a device or a huge file cannot hang or swamp a task.

#include <cstddef>
#include <string>

#include "support/result.h"

namespace orvane {

enum class FileReadError {
  Unopenable,  // it cannot be opened or is not a regular file
  Unreadable,  // reading it failed part-way
};

// At most `limit` bytes from the start of the file; a longer file gives
// exactly `limit`, so a caller that allows n bytes asks for n + 1. Each
// caller answers the two errors with codes of its own.
Result<std::string, FileReadError> read_bounded_file(const std::string& path, std::size_t limit);

}  // namespace orvane
