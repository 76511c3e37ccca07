#pragma once
// A SQLite VFS for the crash writer: it passes every call to the system's
// own VFS, counts the calls that change a file, and can end the process with
// SIGKILL just before or just after a chosen one, so a kill lands at an exact
// point of a transaction (a journal page written, the journal synced, the
// database synced, the journal deleted).

#include <cstdint>

namespace orvane::logging::testing {

// Which calls a kill point counts.
enum class CountedCalls : std::uint8_t {
  changes,  // every write, truncate, sync and delete
  syncs,    // syncs and deletes only: the steps that order a commit
};

struct KillPoint {
  CountedCalls calls = CountedCalls::changes;
  std::uint64_t number = 0;  // 1 for the first counted call after arming
  bool after = false;        // after the call has done its work
};

// Makes this VFS SQLite's default; false when SQLite refuses it.
bool install_dying_vfs();

// Counting for `point` starts now; the process dies at it.
void arm_kill_point(KillPoint point);

// Calls that changed a file since the VFS was installed.
std::uint64_t file_changes();

}  // namespace orvane::logging::testing
