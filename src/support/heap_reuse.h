#pragma once
// How the process's heap treats the private log's large requests. A save
// or an unlock of a full log builds and drops several texts of megabytes
// and trees of a hundred thousand blocks, some 40 MiB at its peak. glibc's
// defaults map a block above 128 KiB on its own and unmap it when it is
// freed, and shrink a heap as soon as its free top passes a few hundred
// KiB, so each such request faulted much of that memory in again, page by
// page. Freed memory is kept for the next request instead, up to a bound,
// past which a heap's free top still goes back to the system; and every
// thread allocates from one heap, so that bound holds for the process, not
// for each of the pool's threads.

namespace orvane {

// Set once at start, before any thread. False when glibc refused a
// setting: its default stays, which is only slower or holds more memory.
bool keep_freed_heap_for_reuse();

// The heap keeps up to this much free memory at its top: more than a full
// log's request needs at its peak.
inline constexpr int kKeptFreeHeapBytes = 64 << 20;

}  // namespace orvane
