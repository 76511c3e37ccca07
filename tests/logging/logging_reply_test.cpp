// The reply as the page receives it: its members in their fixed order, and
// the document's objects at every depth in ascending byte order of their
// keys, whatever order the document held them in.

#include <gtest/gtest.h>

#include "log_documents.h"
#include "logging/logging_reply.h"
#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

using namespace testing;

TEST(LoggingReplyJson, MembersInTheirOrderAndTheDocumentSorted) {
  Json document = parse(R"({"schemaVersion":3,"entries":[{"z":1,"a":{"y":[{"b":1,"a":2}],"x":null}},{"a":0}],
                            "dailyLogs":[],"B":"upper before lower","dailySessions":[],"fastingSessions":[]})");
  const std::string canonical = to_canonical_json_text(document);
  const Json reply = logging_reply_json(LoggingReply{"unlocked", "rev", document, "lease", {}, {}});
  EXPECT_EQ(to_json_text(reply), R"({"state":"unlocked","revision":"rev","records":)" + canonical +
                                     R"(,"lease":"lease"})");

  const Json status = logging_reply_json(LoggingReply{"locked", "rev", std::nullopt, std::nullopt, {}, {}});
  EXPECT_EQ(to_json_text(status), R"({"state":"locked","revision":"rev","records":null,"lease":null})");

  const Json previewed = logging_reply_json(
      LoggingReply{"unlocked", "rev", empty_document(3), "lease", "text", RestorePreview{"t", 1, 2, 3, true}});
  EXPECT_EQ(to_json_text(previewed),
            R"({"state":"unlocked","revision":"rev","records":)" + to_canonical_json_text(empty_document(3)) +
                R"(,"lease":"lease","backup":"text","preview":{"token":"t","sessions":1,"entries":2,"expired":3,"active":true}})");
}

TEST(LoggingReplyJson, SortingKeepsArraysAndSortedObjectsAsTheyAre) {
  Json value = parse(R"([{"b":[3,1,2],"a":"x"},{"a":1,"b":{"d":1,"c":2}},[{"k":1}],"text",7])");
  sort_members(value);
  EXPECT_EQ(to_json_text(value), R"([{"a":"x","b":[3,1,2]},{"a":1,"b":{"c":2,"d":1}},[{"k":1}],"text",7])");

  // An object already in order keeps its very members.
  Json sorted = parse(R"({"a":"a long enough text to live on the heap","b":2})");
  const char* text_before = sorted["a"].get_ref<const std::string&>().data();
  sort_members(sorted);
  EXPECT_EQ(sorted["a"].get_ref<const std::string&>().data(), text_before);
}

}  // namespace
}  // namespace orvane::logging
