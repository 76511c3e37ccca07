// The strict reader refuses what a lenient one would quietly resolve.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/json.h"

namespace orvane {
namespace {

using namespace std::string_literals;

// Each row must be refused by parse_json_strict, although a lenient reader would take or resolve
// it; the name is printed only when a row is wrongly accepted.
TEST(StrictJsonTest, RefusesWhatALenientReaderWouldResolve) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The NUL rows use the s suffix so the string keeps the NUL and every byte after it; without it
  // the text would end at the first NUL and most rows would read as valid JSON. The nesting row
  // has 65 brackets, one more than the 64 accepted in the next test but one.
  const Case cases[] = {
      {"repeated member", R"({"a":1,"a":1})"},
      {"repeated member deep inside", R"({"a":[{"b":1,"c":2,"b":3}]})"},
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"trailing bytes", "{} {}"},
      {"comment", "{/*x*/}"},
      {"trailing comma", "[1,]"},
      {"invalid UTF-8 in a string", "\"\xFF\""},
      {"empty text", ""},
      {"nesting past the cap", std::string(65, '[') + std::string(65, ']')},
      {"NUL after an object", "{}\0"s},
      {"NUL then junk after an object", "{\"a\":1}\0{\"this is\": not json"s},
      {"NUL after white space", "[1] \0 x"s},
      {"NUL after a number", "1\0"s},
      {"NUL after a literal", "true\0false"s},
      {"NUL before the value", "\0{}"s},
      {"NUL alone", "\0"s},
      {"NUL between members", "{\"a\":1\0,\"b\":2}"s},
      {"raw NUL inside a string", "\"a\0b\""s},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_json_strict(c.text).ok()) << c.name;
  }
}

TEST(StrictJsonTest, AcceptsWhiteSpaceAroundTheValueAndAnEscapedNul) {
  for (const std::string& text : {" {} "s, "\t\r\n[1]\n"s, "\"a\\u0000b\""s}) {
    EXPECT_TRUE(parse_json_strict(text).ok()) << text;
  }
  auto escaped = parse_json_strict(R"("a\u0000b")");
  ASSERT_TRUE(escaped.ok());
  // The expected value is built with the s suffix so it is three bytes long; a plain "a\0b"
  // literal would compare against "a" alone.
  EXPECT_EQ(escaped->get<std::string>(), "a\0b"s);
}

TEST(StrictJsonTest, AcceptsNestingAtTheCapAndKeepsMemberOrder) {
  // 64 nested arrays are accepted while 65 are refused, which pins the cap at 64 levels.
  EXPECT_TRUE(parse_json_strict(std::string(64, '[') + std::string(64, ']')).ok());
  auto parsed = parse_json_strict(R"({"b":1,"a":{"d":[1,2.5,"x"],"c":null}})");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // The output keeps "b" before "a" and "d" before "c", so the tree holds members in reading
  // order, and to_json_text writes no spaces.
  EXPECT_EQ(to_json_text(*parsed), R"({"b":1,"a":{"d":[1,2.5,"x"],"c":null}})");
}

// The program writes compact text itself; it must be the library's own
// text byte for byte, and a value only the library can write goes to it.
TEST(JsonTextTest, WritesWhatTheLibraryWrites) {
  Json escapes = Json::object();
  // The length 12 is needed because of the embedded NUL: \b \f \n \r \t \x01 \x1f \x7f \0 and the
  // three letters of "end".
  escapes["\"quoted\" \\ /"] = std::string("\b\f\n\r\t\x01\x1f\x7f\0end", 12);
  // Two-, three- and four-byte UTF-8 sequences, to show they are written as raw bytes rather than
  // escaped.
  escapes["letters"] = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  // The lowest 64-bit integer is written as -9223372036854775807 - 1 because 9223372036854775808
  // does not fit a signed literal; the unsigned maximum, tiny, huge and whole doubles, NaN and
  // infinity test the number writer.
  const Json values[] = {
      Json(nullptr), Json(true), Json(false), Json(0), Json(-9223372036854775807 - 1),
      Json(18446744073709551615u), Json(0.1), Json(-2.5e-300), Json(1e300), Json(72.0),
      Json(std::numeric_limits<double>::quiet_NaN()), Json(std::numeric_limits<double>::infinity()),
      Json::object(), Json::array(), escapes,
      Json::array({Json::object({{"z", 1}, {"a", Json::array({1, "two", nullptr})}}), Json::array()}),
  };
  for (const Json& value : values) {
    // An indent of -1 gives compact text, false keeps non-ASCII bytes unescaped, and the strict
    // handler throws on invalid UTF-8.
    EXPECT_EQ(to_json_text(value), value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict));
  }
  // Text that is not UTF-8 is the library's to refuse, as it always was.
  EXPECT_ANY_THROW((void)to_json_text(Json::array({"ok", std::string("\xff")})));
  // A lone \xc3 lead byte with no continuation byte makes the key invalid UTF-8, so the library
  // throws.
  EXPECT_ANY_THROW((void)to_json_text(Json::object({{std::string("\xc3"), 1}})));
  // Binary values are the library's too.
  const Json binary = Json::binary({1, 2, 3});
  EXPECT_EQ(to_json_text(Json::array({binary})), Json::array({binary}).dump());
}

TEST(StrictJsonTest, KeepsNumberKinds) {
  auto parsed = parse_json_strict(R"([1,-1,1.5,18446744073709551615])");
  ASSERT_TRUE(parsed.ok());
  // The non-negative 1 comes back as unsigned and -1 as signed, so the kind the reader chose
  // survives.
  EXPECT_TRUE((*parsed)[0].is_number_unsigned());
  EXPECT_TRUE((*parsed)[1].is_number_integer());
  EXPECT_TRUE((*parsed)[2].is_number_float());
  // 2^64-1 stays exact as a uint64 instead of becoming a double.
  EXPECT_EQ((*parsed)[3].get<std::uint64_t>(), 18446744073709551615u);
}

}  // namespace
}  // namespace orvane
