// The posted message as the desktop bridge reads it: arrays built by the
// real script engine, converted with its own UTF-8 conversion.

#include "shell/gtk/posted_message.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::shell::gtk {
namespace {

using namespace std::string_literals;

class PostedMessageTest : public ::testing::Test {
 protected:
  ~PostedMessageTest() override { g_object_unref(context_); }
  Result<PageMessage> read(const char* script) {
    JSCValue* value = jsc_context_evaluate(context_, script, -1);
    auto message = read_posted_message(value);
    g_object_unref(value);
    return message;
  }
  JSCContext* context_ = jsc_context_new();
};

TEST_F(PostedMessageTest, WholeStringsAreTakenByteForByte) {
  struct Case {
    const char* script;
    std::string key;
    std::string args;
  };
  const Case cases[] = {
      {R"(["read_state", "{}"])", "read_state", "{}"},
      {R"(["read_state\u0000xyz", "{}"])", "read_state\0xyz"s, "{}"},
      {R"(["", ""])", "", ""},
      {R"(["r\u00e9ad", "{\"\u20ac\":1}"])", "r\xC3\xA9" "ad", "{\"\xE2\x82\xAC\":1}"},
      // A surrogate pair is one character beyond U+FFFF: two units, four bytes.
      {R"(["a\ud83d\ude00b", "[\"\ud83d\ude00\"]"])", "a\xF0\x9F\x98\x80" "b", "[\"\xF0\x9F\x98\x80\"]"},
  };
  for (const Case& c : cases) {
    auto message = read(c.script);
    ASSERT_TRUE(message.ok()) << c.script << ": " << message.error();
    EXPECT_EQ(message->key, c.key) << c.script;
    EXPECT_EQ(message->args_json, c.args) << c.script;
  }
}

TEST_F(PostedMessageTest, AStringThatDoesNotConvertWholeIsMalformed) {
  const char* const scripts[] = {
      // The conversion stops at an unpaired surrogate; what came before it
      // must not pass for the whole text.
      R"(["read_state\ud800xyz", "{}"])",
      R"(["read_state", "{\"request\":\"{}\"}\ud800junk"])",
      R"(["read_state\udc00", "{}"])",
      R"(["read_state", "{}\ud800"])",
      R"(["\ud800", "{}"])",
      R"(["read_state", "{}\ude00\ud83d"])",
      // Not two strings.
      R"(["read_state"])",
      R"(["read_state", "{}", "{}"])",
      R"(["read_state", {}])",
      R"([1, "{}"])",
      R"("read_state")",
      R"(({0: "read_state", 1: "{}", length: 2}))",
  };
  for (const char* script : scripts) {
    auto message = read(script);
    ASSERT_FALSE(message.ok()) << script;
    EXPECT_EQ(message.error(), kMalformedMessageText) << script;
  }
}

}  // namespace
}  // namespace orvane::shell::gtk
