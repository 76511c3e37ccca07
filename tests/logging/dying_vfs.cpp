/*
 * Wraps SQLite's default VFS in one named "dying". Each opened file gets a wrapper whose methods
 * forward to the system file. Writes, truncates, syncs and deletes go through `changing`, which
 * counts them and raises SIGKILL at the armed point; syncs and deletes count for both kinds of
 * kill point. install_dying_vfs must run before SQLite opens the vault. arm_kill_point restarts
 * the count, and all of this state is process-wide.
 */
#include "dying_vfs.h"

#include <signal.h>
#include <sqlite3.h>

#include <cstddef>
#include <optional>

namespace orvane::logging::testing {
namespace {

sqlite3_vfs* system_vfs = nullptr;
sqlite3_vfs dying_vfs{};
// Counted since installation and never reset by arming; file_changes reports it so a step can be
// sized by how many changes it made.
std::uint64_t changes = 0;
std::optional<KillPoint> armed;
std::uint64_t counted_since_armed = 0;

// The system's file follows ours in the same block SQLite allocates.
struct DyingFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<DyingFile*>(file)->real; }

// Runs one file-changing call with the armed kill point around it.
template <class Call>
int changing(bool ordering, Call call) {
  ++changes;
  bool here = false;
  // A syncs point counts only ordering calls: armed at {syncs, 2}, a write, a sync, a write and a
  // delete die at the delete.
  if (armed && (ordering || armed->calls == CountedCalls::changes)) {
    here = ++counted_since_armed == armed->number;
  }
  // A kill before the call never returns; for a kill after, the call does its work first.
  if (here && !armed->after) ::raise(SIGKILL);
  const int rc = call();
  if (here) ::raise(SIGKILL);
  return rc;
}

int file_close(sqlite3_file* file) { return real_of(file)->pMethods->xClose(real_of(file)); }
int file_read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  return real_of(file)->pMethods->xRead(real_of(file), out, amount, offset);
}
int file_write(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
  return changing(false, [&] { return real_of(file)->pMethods->xWrite(real_of(file), in, amount, offset); });
}
int file_truncate(sqlite3_file* file, sqlite3_int64 size) {
  return changing(false, [&] { return real_of(file)->pMethods->xTruncate(real_of(file), size); });
}
int file_sync(sqlite3_file* file, int flags) {
  return changing(true, [&] { return real_of(file)->pMethods->xSync(real_of(file), flags); });
}
int file_size(sqlite3_file* file, sqlite3_int64* size) {
  return real_of(file)->pMethods->xFileSize(real_of(file), size);
}
int file_lock(sqlite3_file* file, int level) { return real_of(file)->pMethods->xLock(real_of(file), level); }
int file_unlock(sqlite3_file* file, int level) {
  return real_of(file)->pMethods->xUnlock(real_of(file), level);
}
int file_check_reserved(sqlite3_file* file, int* out) {
  return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
}
int file_control(sqlite3_file* file, int op, void* arg) {
  return real_of(file)->pMethods->xFileControl(real_of(file), op, arg);
}
int file_sector_size(sqlite3_file* file) { return real_of(file)->pMethods->xSectorSize(real_of(file)); }
int file_characteristics(sqlite3_file* file) {
  return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
}

// Version 1: no shared memory and no memory mapping, which the vault's
// rollback journal and mmap_size=0 never ask for.
const sqlite3_io_methods dying_methods = {
    1,           file_close, file_read,         file_write,          file_truncate,
    file_sync,   file_size,  file_lock,         file_unlock,         file_check_reserved,
    file_control, file_sector_size, file_characteristics, nullptr, nullptr,
    nullptr,     nullptr,    nullptr,           nullptr,
};

int vfs_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* dying = reinterpret_cast<DyingFile*>(file);
  // Left null until the system open gives the inner file methods, so a failed open leaves SQLite
  // no wrapper methods to call.
  dying->base.pMethods = nullptr;
  dying->real = reinterpret_cast<sqlite3_file*>(dying + 1);
  const int rc = system_vfs->xOpen(system_vfs, name, dying->real, flags, out_flags);
  if (dying->real->pMethods != nullptr) dying->base.pMethods = &dying_methods;
  return rc;
}

int vfs_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return changing(true, [&] { return system_vfs->xDelete(system_vfs, name, sync_dir); });
}

}  // namespace

bool install_dying_vfs() {
  system_vfs = sqlite3_vfs_find(nullptr);
  if (system_vfs == nullptr) return false;
  // Fields not replaced below are the system's own, so path, access and time calls go straight
  // through.
  dying_vfs = *system_vfs;
  dying_vfs.iVersion = 1;
  dying_vfs.zName = "dying";
  dying_vfs.pNext = nullptr;
  dying_vfs.szOsFile = static_cast<int>(sizeof(DyingFile)) + system_vfs->szOsFile;
  dying_vfs.xOpen = vfs_open;
  dying_vfs.xDelete = vfs_delete;
  // The 1 makes it the default, so open_vault uses it without naming it.
  return sqlite3_vfs_register(&dying_vfs, 1) == SQLITE_OK;
}

void arm_kill_point(KillPoint point) {
  armed = point;
  counted_since_armed = 0;
}

std::uint64_t file_changes() { return changes; }

}  // namespace orvane::logging::testing
