#include "support/heap_reuse.h"

#include <malloc.h>

namespace orvane {
namespace {

// Blocks up to this size come from a heap and go back to it. It is the most
// glibc takes (half of a thread's heap); only the texts of the largest
// archives are above it.
constexpr int kHeapBlockLimitBytes = 32 << 20;

}  // namespace

bool keep_freed_heap_for_reuse() {
  const bool blocks = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimitBytes) == 1;
  const bool top = mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes) == 1;
  // One heap for every thread: a request's memory is kept once, whichever
  // worker ran it. The threads that allocate much are the pool's, one
  // request at a time, so they seldom wait for each other.
  const bool one_heap = mallopt(M_ARENA_MAX, 1) == 1;
  return blocks && top && one_heap;
}

}  // namespace orvane
