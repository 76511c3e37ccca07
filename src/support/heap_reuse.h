#pragma once
// How the process's heap treats the private log's large requests. A save
// of a full log builds and drops several texts of megabytes and trees of
// a hundred thousand blocks. glibc's defaults map a block above 128 KiB on
// its own and unmap it when it is freed, and shrink a heap as soon as its
// free top passes a few hundred KiB, so each save faulted much of that
// memory in again, page by page. Freed memory is kept for the next request
// instead, up to a bound, past which a heap's free top still goes back to
// the system.

namespace orvane {

// Set once at start. False when glibc refused a setting: its default
// stays, which is only slower.
bool keep_freed_heap_for_reuse();

// A heap keeps up to this much free memory at its top.
inline constexpr int kKeptFreeHeapBytes = 16 << 20;

}  // namespace orvane
