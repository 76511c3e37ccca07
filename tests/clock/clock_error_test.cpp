// The clock's codes as the page receives and compares them.

#include <gtest/gtest.h>

#include "../support/code_texts.h"
#include "clock/clock_error.h"

namespace orvane::clock {
namespace {

// Each code is paired with the exact string clock_error_text must return for it, which is the text
// the page compares.
TEST(ClockError, EveryCodeHasThePagesText) {
  orvane::testing::expect_code_texts<ClockError>({{ClockError::Unavailable, "unavailable"},
                                                  {ClockError::Failed, "failed"},
                                                  {ClockError::InvalidData, "invalid-data"},
                                                  {ClockError::TooLarge, "too-large"},
                                                  {ClockError::Conflict, "conflict"},
                                                  {ClockError::LoggingActive, "logging-active"}},
                                                 clock_error_text);
}

}  // namespace
}  // namespace orvane::clock
