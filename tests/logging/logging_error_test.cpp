// The private log's codes as the page receives and compares them.

#include <gtest/gtest.h>

#include "../support/code_texts.h"
#include "logging/logging_error.h"

namespace orvane::logging {
namespace {

// Pairs nine codes with the hyphenated texts the page compares against, and checks that
// logging_error_text gives those texts through the shared expect_code_texts helper.
TEST(LoggingError, EveryCodeHasThePagesText) {
  orvane::testing::expect_code_texts<LoggingError>({{LoggingError::Unavailable, "unavailable"},
                                                    {LoggingError::Failed, "failed"},
                                                    {LoggingError::InvalidData, "invalid-data"},
                                                    {LoggingError::ProtectedVersion, "protected-version"},
                                                    {LoggingError::Locked, "locked"},
                                                    {LoggingError::Conflict, "conflict"},
                                                    {LoggingError::Authentication, "authentication"},
                                                    {LoggingError::Denied, "denied"},
                                                    {LoggingError::NoSessionService, "no-session-service"}},
                                                   logging_error_text);
}

}  // namespace
}  // namespace orvane::logging
