// The reply as the page receives it: its members in their fixed order, and
// the document's objects at every depth in ascending byte order of their
// keys, whatever order the document held them in; a text the request
// sealed goes out as it is.

#include <gtest/gtest.h>

#include "log_documents.h"
#include "logging/logging_reply.h"
#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

using namespace testing;

std::string text_of(const LoggingReply& reply) {
  const auto text = logging_reply_text(reply);
  EXPECT_TRUE(text.has_value());
  if (!text) return {};
  EXPECT_EQ(text->back(), '\0');
  return std::string(text->data(), text->size() - 1);
}

TEST(LoggingReplyText, MembersInTheirOrderAndTheDocumentSorted) {
  Json document = parse(R"({"schemaVersion":3,"entries":[{"z":1,"a":{"y":[{"b":1,"a":2}],"x":null}},{"a":0}],
                            "dailyLogs":[],"B":"upper before lower","dailySessions":[],"fastingSessions":[]})");
  const std::string canonical = to_canonical_json_text(document);
  ASSERT_EQ(canonical.substr(0, 5), R"({"B":)");
  EXPECT_EQ(text_of(LoggingReply{"unlocked", "rev", document, {}, "lease", {}, {}}),
            R"({"state":"unlocked","revision":"rev","records":)" + canonical + R"(,"lease":"lease"})");

  EXPECT_EQ(text_of(LoggingReply{"locked", "rev", std::nullopt, {}, std::nullopt, {}, {}}),
            R"({"state":"locked","revision":"rev","records":null,"lease":null})");

  EXPECT_EQ(text_of(LoggingReply{"unlocked", "rev", empty_document(3), {}, "lease", "te\"xt",
                                 RestorePreview{"t", 1, 2, 3, true}}),
            R"({"state":"unlocked","revision":"rev","records":)" + to_canonical_json_text(empty_document(3)) +
                R"(,"lease":"lease","backup":"te\"xt","preview":{"token":"t","sessions":1,"entries":2,"expired":3,"active":true}})");
}

TEST(LoggingReplyText, TheSealedTextGoesOutInPlaceOfTheTree) {
  // The text a request sealed is the records' canonical text; a different
  // one here shows which of the two is sent.
  const std::string sealed = R"({"kept":"as sealed"})";
  EXPECT_EQ(text_of(LoggingReply{"unlocked", "rev", empty_document(3), secret_chars(sealed), "l", {}, {}}),
            R"({"state":"unlocked","revision":"rev","records":)" + sealed + R"(,"lease":"l"})");
}

TEST(LoggingReplyText, ATextThatIsNotUtf8IsNoReply) {
  for (LoggingReply reply : {LoggingReply{"unlocked", "rev", parse(R"({"a":1})"), {}, "l", "\xC3", {}},
                             LoggingReply{"unlocked", "rev", Json{{"text", "\xFF"}}, {}, "l", {}, {}},
                             LoggingReply{"unlocked", "rev\x80", std::nullopt, {}, "l", {}, {}}}) {
    EXPECT_FALSE(logging_reply_text(reply).has_value());
  }
}

}  // namespace
}  // namespace orvane::logging
