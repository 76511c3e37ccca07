// The strict reader refuses what a lenient one would quietly resolve.

#include <gtest/gtest.h>

#include <string>

#include "support/json.h"

namespace orvane {
namespace {

TEST(StrictJsonTest, RefusesWhatALenientReaderWouldResolve) {
  struct Case {
    const char* name;
    std::string text;
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_json_strict(c.text).ok()) << c.name;
  }
}

TEST(StrictJsonTest, AcceptsNestingAtTheCapAndKeepsMemberOrder) {
  EXPECT_TRUE(parse_json_strict(std::string(64, '[') + std::string(64, ']')).ok());
  auto parsed = parse_json_strict(R"({"b":1,"a":{"d":[1,2.5,"x"],"c":null}})");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(to_json_text(*parsed), R"({"b":1,"a":{"d":[1,2.5,"x"],"c":null}})");
}

TEST(StrictJsonTest, KeepsNumberKinds) {
  auto parsed = parse_json_strict(R"([1,-1,1.5,18446744073709551615])");
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE((*parsed)[0].is_number_unsigned());
  EXPECT_TRUE((*parsed)[1].is_number_integer());
  EXPECT_TRUE((*parsed)[2].is_number_float());
  EXPECT_EQ((*parsed)[3].get<std::uint64_t>(), 18446744073709551615u);
}

}  // namespace
}  // namespace orvane
