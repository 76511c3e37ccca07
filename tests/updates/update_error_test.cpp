// The update feature's codes as the page receives and compares them.

#include <gtest/gtest.h>

#include "../support/code_texts.h"
#include "updates/state.h"
#include "updates/update_error.h"

namespace orvane::desktop_updates::testing {
namespace {

// Checks that every UpdateError code maps to the exact text the page compares against, using a
// shared helper that takes the expected pairs and update_error_text. It also checks that a
// serialized error status carries that text in its "error" field. In the expected JSON the fields
// the test leaves unset appear as null or 0.
TEST(UpdateError, EveryCodeHasThePagesText) {
  orvane::testing::expect_code_texts<UpdateError>({{UpdateError::Denied, "denied"},
                                                   {UpdateError::Busy, "busy"},
                                                   {UpdateError::StaleUpdate, "stale-update"},
                                                   {UpdateError::Cancelled, "cancelled"},
                                                   {UpdateError::Configuration, "configuration"},
                                                   {UpdateError::Network, "network"},
                                                   {UpdateError::TooLarge, "too-large"},
                                                   {UpdateError::InvalidManifest, "invalid-manifest"},
                                                   {UpdateError::Unsupported, "unsupported"},
                                                   {UpdateError::UntrustedPackage, "untrusted-package"},
                                                   {UpdateError::InvalidPackage, "invalid-package"},
                                                   {UpdateError::NotDownloaded, "not-downloaded"},
                                                   {UpdateError::InstallFailed, "install-failed"}},
                                                  update_error_text);
}

TEST(UpdateError, TheStatusCarriesTheCodesText) {
  // Only phase, current version and error are set; a default status serializes downloaded as 0 and
  // version, notes, token and total as null.
  UpdateStatus status;
  status.phase = Phase::Error;
  status.current_version = "0.1.3";
  status.error = UpdateError::InvalidManifest;
  // The comparison is on text, so the key order phase, currentVersion, version, notes, token,
  // downloaded, total, error is part of what is checked.
  EXPECT_EQ(serialize_update_status(status),
            R"({"phase":"error","currentVersion":"0.1.3","version":null,"notes":null,"token":null,)"
            R"("downloaded":0,"total":null,"error":"invalid-manifest"})");
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
