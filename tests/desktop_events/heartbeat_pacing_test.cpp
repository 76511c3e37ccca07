// When a hidden window's page still hears the heartbeat: a new zone, an
// empty plan, or a minute since the last one it heard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/heartbeat_pacing.h"

namespace orvane::clock {
namespace {

struct Beat {
  const char* zone;
  bool plan_empty;
  std::uint64_t at_ms;
  bool sent;
};

TEST(HeartbeatPacing, SendsAHiddenPagesHeartbeatOnlyWhenItsPlanningNeedsIt) {
  const std::vector<Beat> beats = {
      {"Europe/Paris", false, 1'000, true},    // the first
      {"Europe/Paris", false, 2'000, false},   // nothing changed
      {"Europe/Paris", false, 60'999, false},  // a moment short of a minute
      {"Europe/Paris", false, 61'000, true},   // a minute after the last sent
      {"Europe/Paris", true, 62'000, true},    // the plan was emptied
      {"Europe/Paris", true, 63'000, true},    // and is still empty
      {"Europe/Paris", false, 64'000, false},  // planned again
      {"Asia/Tokyo", false, 65'000, true},     // a new zone
      {"Asia/Tokyo", false, 66'000, false},
      {"", false, 67'000, true},               // the zone became unreadable
      {"", false, 68'000, false},
  };
  HeartbeatPacing pacing;
  for (const Beat& beat : beats) {
    EXPECT_EQ(pacing.send_anyway(beat.zone, beat.plan_empty, beat.at_ms), beat.sent)
        << "zone \"" << beat.zone << "\" at " << beat.at_ms;
  }
}

}  // namespace
}  // namespace orvane::clock
