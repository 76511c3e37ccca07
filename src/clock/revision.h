#pragma once

#include <string>
#include <string_view>

namespace orvane::clock {

// Revisions the store knows besides its random ones.
inline constexpr std::string_view kEmptyRevision = "empty";
inline constexpr std::string_view kResetInvalidState = "reset-invalid-state";

// A fresh random version-4 UUID in lower-case hyphenated form. The kernel's
// random source does not fail; if it ever does, the process ends.
std::string new_state_revision();

}  // namespace orvane::clock
