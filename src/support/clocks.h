#pragma once
// The two clocks the program reads.

#include <chrono>
#include <cstdint>

namespace orvane {

// Wall clock in whole milliseconds since 1970-01-01 UTC; 0 before 1970.
std::uint64_t now_ms();

// A monotonic instant that keeps counting while the machine sleeps, so a
// suspend shows up as a gap.
std::chrono::nanoseconds boot_instant();

}  // namespace orvane
