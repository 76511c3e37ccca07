// The update status as the page reads it, and the reset of a page load.

#include <gtest/gtest.h>

#include "updates/state.h"

namespace orvane::desktop_updates {
namespace {

// A new State knows only its current version. All eight keys come out in a fixed order, the unset
// ones as null and `downloaded` as 0.
TEST(UpdateStatus, SerialisesAllEightMembersInOrderWithNulls) {
  State state("0.1.3");
  // The status is read and written while the state's mutex is held.
  const MutexLock held(state.mutex);
  EXPECT_EQ(serialize_update_status(state.status),
            R"({"phase":"idle","currentVersion":"0.1.3","version":null,"notes":null,"token":null,)"
            R"("downloaded":0,"total":null,"error":null})");
  state.status.phase = Phase::Downloading;
  state.status.version = "0.2.0";
  // The embedded quotes must come out escaped inside the JSON string.
  state.status.notes = "Fixes \"quotes\"";
  state.status.token = "t";
  // The largest 64-bit unsigned value is written out in full digits.
  state.status.downloaded = 18446744073709551615u;
  state.status.total = 20;
  EXPECT_EQ(serialize_update_status(state.status),
            R"({"phase":"downloading","currentVersion":"0.1.3","version":"0.2.0",)"
            R"("notes":"Fixes \"quotes\"","token":"t","downloaded":18446744073709551615,)"
            R"("total":20,"error":null})");
}

TEST(UpdateStatus, ResetToIdleDropsTheReleaseAndMovesTheGeneration) {
  State state("0.1.3");
  const MutexLock held(state.mutex);
  state.status.phase = Phase::Ready;
  state.status.version = "0.2.0";
  state.status.token = "t";
  state.status.downloaded = 9;
  state.status.total = 9;
  state.status.error = UpdateError::Network;
  // A pending release whose token matches the status token.
  state.pending = PendingUpdate{"t", {}, std::string("package")};
  state.run_generation = 4;
  // The status goes back to idle while the current version "0.1.3" is kept. The pending release is
  // dropped, and the generation moves from 4 to 5.
  reset_to_idle(state);
  EXPECT_EQ(serialize_update_status(state.status),
            R"({"phase":"idle","currentVersion":"0.1.3","version":null,"notes":null,"token":null,)"
            R"("downloaded":0,"total":null,"error":null})");
  EXPECT_FALSE(state.pending.has_value());
  EXPECT_EQ(state.run_generation, 5u);
}

}  // namespace
}  // namespace orvane::desktop_updates
