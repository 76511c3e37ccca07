// The page's command message read from its bytes: two strings, taken whole.

#include <gtest/gtest.h>

#include <string>

#include "shell/page_message.h"

namespace orvane::shell {
namespace {

using namespace std::string_literals;

// Every case passes a count of 2 with both strings present, and the message must carry them back
// unchanged: a NUL and whatever follows it stay part of the string, so nothing is cut at a
// terminator, and empty strings are accepted as they are.
TEST(PageMessageTest, TwoStringsAreTakenByteForByte) {
  struct Case {
    const char* name;
    std::string key;
    std::string args;
  };
  const Case cases[] = {
      {"a command", "read_state", "{}"},
      {"a NUL and more after the key", "read_state\0xyz"s, "{}"},
      {"a NUL ending the key", "read_state\0"s, "{}"},
      {"a NUL and junk after the arguments", "commit_state",
       "{\"expected\":\"empty\",\"data\":null}\0 {\"this is\": not json"s},
      {"only NUL bytes", "\0\0"s, "\0"s},
      {"empty strings", "", ""},
      {"characters past ASCII", "r\xC3\xA9" "ad", "{\"\xE2\x82\xAC\":1}"},
  };
  for (const Case& c : cases) {
    auto message = read_page_message(2, c.key, c.args);
    ASSERT_TRUE(message.ok()) << c.name;
    EXPECT_EQ(message->key, c.key) << c.name;
    EXPECT_EQ(message->args_json, c.args) << c.name;
  }
}

// Each case breaks one condition: the count is not 2, a string is absent (std::nullopt), or a
// string is not valid UTF-8, including one cut inside a character. Every such input must yield
// exactly kMalformedMessageText, so all these failures read the same.
TEST(PageMessageTest, AnythingButTwoWellFormedStringsIsMalformed) {
  struct Case {
    const char* name;
    std::size_t count;
    PostedString key;
    PostedString args;
  };
  const Case cases[] = {
      {"empty array", 0, std::nullopt, std::nullopt},
      {"one item", 1, "read_state", std::nullopt},
      {"three items", 3, "read_state", "{}"},
      {"key not a string", 2, std::nullopt, "{}"},
      {"arguments not a string", 2, "read_state", std::nullopt},
      {"key not UTF-8", 2, "read_\xFF" "state", "{}"},
      {"arguments not UTF-8", 2, "read_state", "{\"\xED\xA0\x80\":1}"},
      {"key cut inside a character", 2, "read_\xE2\x82", "{}"},
  };
  for (const Case& c : cases) {
    auto message = read_page_message(c.count, c.key, c.args);
    ASSERT_FALSE(message.ok()) << c.name;
    EXPECT_EQ(message.error(), kMalformedMessageText) << c.name;
  }
}

// converted_whole compares the UTF-16 length reported for a conversion with the length the bytes
// stand for; "read_state" is 10 units, so only 10 counts as whole, while 9, 14, -1 or 10.5 do not.
// A four-byte character counts as 2 units, and bytes that are not UTF-8 never count as whole.
TEST(PageMessageTest, AConversionIsWholeWhenItsUtf16LengthIsTheStringsLength) {
  struct Case {
    std::string bytes;
    double units;
    bool whole;
  };
  const Case cases[] = {
      {"", 0, true},
      {"read_state", 10, true},
      {"read_state\0xyz"s, 14, true},
      {"r\xC3\xA9" "ad \xE2\x82\xAC", 6, true},  // two- and three-byte characters: one unit each
      {"\xF0\x9F\x98\x80", 2, true},            // beyond U+FFFF: a surrogate pair
      {"read_state", 14, false},                // "read_state" + U+D800 + "xyz", cut at the surrogate
      {"", 1, false},                           // a lone surrogate alone
      {"\xF0\x9F\x98\x80", 1, false},
      {"read_state", 9, false},
      {"read_state", -1, false},                // no length at all
      {"read_state", 10.5, false},
      {"\xED\xA0\x80", 1, false},               // a surrogate written as UTF-8 is not UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted_whole(c.bytes, c.units), c.whole) << '"' << c.bytes << "\" " << c.units;
  }
}

TEST(PageMessageTest, RejectionTextsKeepWhatFollowsANul) {
  struct Case {
    std::string text;
    std::string page_text;
  };
  const Case cases[] = {
      {"", ""},
      {"conflict", "conflict"},
      {"Command read_state\0xyz not allowed by ACL"s, "Command read_state\\u0000xyz not allowed by ACL"},
      {"\0"s, "\\u0000"},
      {"a\0\0b"s, "a\\u0000\\u0000b"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const std::string page_text = page_error_text(c.text);
    EXPECT_EQ(page_text, c.page_text);
    EXPECT_EQ(page_text.find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace orvane::shell
