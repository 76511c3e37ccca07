// The strict reader's quick path: it takes the ordinary texts itself, as
// the same tree the library-lexer reader builds, and leaves every refused
// text (and the few numbers it does not convert) to that reader, so the
// answer and its refusal text never depend on which path ran.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json_same_tree.h"
#include "support/json.h"
#include "support/json_canonical.h"
#include "support/json_quick_reader.h"

namespace orvane {
namespace {

using namespace std::string_literals;
using testing::same_tree;

TEST(QuickJsonReaderTest, TakesOrdinaryTextsAsTheFullReaderReadsThem) {
  const std::string many_members = [] {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
  }();
  const std::string texts[] = {
      R"({"b":1,"a":{"d":[1,2.5,"x"],"c":null},"e":true,"f":false})",
      " \t\r\n[ 1 , { \"a\" : [ ] } , { } ] \n",
      R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20AC","\ud83d\ude00","a\u0000b"])",
      "[\"é€😀\",\"\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"]",
      R"([0,-0,-0.0,1.5,-1,1e5,1E-5,2.5e+3,18446744073709551615,-9223372036854775808,1e308])",
      many_members,
      std::string(64, '[') + std::string(64, ']'),
      R"("a lone string")",
      "17",
      "null",
  };
  for (const std::string& text : texts) {
    auto quick = read_json_quickly(text, kMaxJsonDepth);
    auto full = parse_json_strict_fully(text);
    ASSERT_TRUE(full.ok()) << text << ": " << full.error();
    ASSERT_TRUE(quick.has_value()) << text;
    EXPECT_TRUE(same_tree(*quick, *full)) << text;
  }
  auto minus_zero = read_json_quickly("-0", kMaxJsonDepth);
  ASSERT_TRUE(minus_zero.has_value());
  EXPECT_TRUE(minus_zero->is_number_float());
  EXPECT_TRUE(std::signbit(minus_zero->get<double>()));
}

// Strings are scanned eight bytes at a time: every kind of byte that ends a
// plain run, at every place of a string longer than two such words, is
// found there, taken as the full reader takes it or left to it.
TEST(QuickJsonReaderTest, FindsEveryByteThatEndsAPlainRunWhereverItIs) {
  struct Kind {
    std::string bytes;
    bool accepted;
  };
  const Kind kinds[] = {{"\\\"", true},  {"\\u00e9", true}, {"\\ud83d\\ude00", true}, {"\xC3\xA9", true},
                        {"\x7f", true},  {" ", true},        {"\x1f", false},           {"\"", false},
                        {"\xff", false}, {"\xC3", false}};
  for (const Kind& kind : kinds) {
    for (std::size_t at = 0; at <= 18; ++at) {
      const std::string text = "[\"" + std::string(at, 'a') + kind.bytes + std::string(18 - at, 'b') + "\"]";
      auto quick = read_json_quickly(text, kMaxJsonDepth);
      auto full = parse_json_strict_fully(text);
      ASSERT_EQ(full.ok(), kind.accepted) << at << ": " << text;
      ASSERT_EQ(quick.has_value(), kind.accepted) << at << ": " << text;
      if (kind.accepted) {
        EXPECT_TRUE(same_tree(*quick, *full)) << at << ": " << text;
      }
    }
  }
}

// Escapes are decoded by copying eight bytes at a time up to the next
// backslash: escapes any distance apart, up to the string's end, decode as
// the full reader decodes them, and the bytes of the decoder's buffer past
// the decoded text hold nothing of it (a wipe of its length would not
// reach them).
TEST(QuickJsonReaderTest, DecodesEscapesAnyDistanceApartAndLeavesNothingPastTheText) {
  const std::string escapes[] = {"\\\"", "\\\\", "\\n", "\\u00e9", "\\ud83d\\ude00", "\\/"};
  for (const std::string& first : escapes) {
    for (const std::string& second : escapes) {
      for (std::size_t gap = 0; gap <= 17; ++gap) {
        for (std::size_t tail = 0; tail <= 9; tail += 3) {
          const std::string text =
              "[\"" + first + std::string(gap, 'p') + second + std::string(tail, 'q') + "\"]";
          auto quick = read_json_quickly(text, kMaxJsonDepth);
          auto full = parse_json_strict_fully(text);
          ASSERT_TRUE(full.ok()) << text;
          ASSERT_TRUE(quick.has_value()) << text;
          ASSERT_TRUE(same_tree(*quick, *full)) << text;
          const std::string& decoded = (*quick)[0].get_ref<const std::string&>();
          // The decoder works in a buffer as long as the escaped form.
          const std::size_t escaped_size = text.size() - 4;
          for (std::size_t i = decoded.size(); i < escaped_size; ++i) {
            ASSERT_EQ(decoded.data()[i], '\0') << text << " at " << i;
          }
        }
      }
    }
  }
}

TEST(QuickJsonReaderTest, LeavesRefusalsAndRareNumbersToTheFullReader) {
  struct Case {
    const char* name;
    std::string text;
    bool full_reader_accepts;
  };
  const Case cases[] = {
      {"repeated member", R"({"a":1,"a":2})", false},
      {"repeated member spelled with an escape", R"({"a":1,"\u0061":2})", false},
      {"repeated member in a large object",
       R"({"a0":0,"a1":1,"a2":2,"a3":3,"a4":4,"a5":5,"a6":6,"a7":7,"a8":8,"a9":9,"b0":0,"b1":1,"b2":2,"b3":3,"b4":4,"b5":5,"b6":6,"a3":3})",
       false},
      {"nesting past the cap", std::string(65, '[') + std::string(65, ']'), false},
      {"trailing bytes", "{} x", false},
      {"trailing comma", "[1,]", false},
      {"missing value", R"({"a":})", false},
      {"unclosed", R"({"a":[1,2)", false},
      {"empty text", "", false},
      {"white space only", " \n", false},
      {"leading zero", "01", false},
      {"bare fraction", ".5", false},
      {"fraction without digits", "1.", false},
      {"exponent without digits", "1e+", false},
      {"plus sign", "+1", false},
      {"number too large for a double", "1e400", false},
      {"cut literal", "tru", false},
      {"raw control character", "\"a\tb\"", false},
      {"unknown escape", R"("\x")", false},
      {"short \\u escape", R"("\u12")", false},
      {"lone low surrogate", R"("\udc00")", false},
      {"high surrogate without its low", R"("\ud800x")", false},
      {"high surrogate before a non-surrogate", R"("\ud800\u0041")", false},
      {"overlong UTF-8", "\"\xC0\x80\"", false},
      {"UTF-8 surrogate", "\"\xED\xA0\x80\"", false},
      {"UTF-8 past U+10FFFF", "\"\xF4\x90\x80\x80\"", false},
      {"cut UTF-8", "\"\xE2\x82\"", false},
      {"invalid byte", "\"\xFF\"", false},
      {"member name written with an escape", R"({"\u0061":1,"b":2})", true},
      {"unsigned integer past 64 bits", "18446744073709551616", true},
      {"negative integer past 64 bits", "-9223372036854775809", true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_json_quickly(c.text, kMaxJsonDepth).has_value()) << c.name;
    auto full = parse_json_strict_fully(c.text);
    EXPECT_EQ(full.ok(), c.full_reader_accepts) << c.name;
    auto answered = parse_json_strict(c.text);
    ASSERT_EQ(answered.ok(), full.ok()) << c.name;
    if (full.ok()) {
      EXPECT_TRUE(same_tree(*answered, *full)) << c.name;
    } else {
      EXPECT_EQ(answered.error(), full.error()) << c.name;
    }
  }
}

// A text said to be canonical is kept in place of the canonical text it
// stands for: the verdict must be true exactly when the canonical writer
// would write the same bytes.
TEST(QuickJsonReaderTest, TellsWhetherATextIsItsValuesCanonicalText) {
  struct Case {
    const char* name;
    std::string text;
    bool canonical;
  };
  const Case cases[] = {
      {"names in byte order, nested", R"({"A":[1,{"a":null,"b":"x"}],"a":true,"b":false})", true},
      {"scalars", R"([0,-1,18446744073709551615,-9223372036854775808,"",null])", true},
      {"a name that is a prefix of the next", R"({"a":1,"ab":2})", true},
      {"names by byte, not by letter", "{\"Z\":1,\"a\":2,\"\xC3\xA9\":3}", true},
      {"more names than a scan takes",
       R"({"a0":0,"a1":1,"a2":2,"a3":3,"a4":4,"a5":5,"a6":6,"a7":7,"a8":8,"a9":9,"b0":0,"b1":1,"b2":2,"b3":3,"b4":4,"b5":5,"b6":6,"b7":7})",
       true},
      {"names out of order", R"({"b":1,"a":2})", false},
      {"names out of order in a large object",
       R"({"a0":0,"a1":1,"a2":2,"a3":3,"a4":4,"a5":5,"a6":6,"a7":7,"a8":8,"a9":9,"b0":0,"b1":1,"b2":2,"b3":3,"b4":4,"b5":5,"b7":7,"b6":6})",
       false},
      {"names out of order deep inside", R"([{"a":{"d":1,"c":2}}])", false},
      {"white space before", " {}", false},
      {"white space after", "{}\n", false},
      {"white space inside", R"({"a": 1})", false},
      {"white space in an array", "[1,\t2]", false},
      {"UTF-8 as it is", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7f\"", true},
      {"the writer's escapes", R"("\"\\\b\f\n\r\t\u0000\u001f\u000b")", true},
      {"an escaped solidus", R"("a\/b")", false},
      {"a letter escaped", R"("\u0041")", false},
      {"a short escape spelled long", R"("\u000a")", false},
      {"upper-case hex digits", R"("\u001F")", false},
      {"a character past ASCII escaped", R"("\u00e9")", false},
      {"a surrogate pair", R"("\ud83d\ude00")", false},
      {"minus zero", "-0", false},
      {"a double written shortest", "[72.5,-1.5,0.1,1.0,1e+20]", true},
      {"a double with an exponent it need not have", "1e5", false},
      {"a fraction with a trailing zero", "72.50", false},
      {"an upper-case exponent", "1E+20", false},
  };
  for (const Case& c : cases) {
    auto quick = read_json_quickly_noting_form(c.text, kMaxJsonDepth);
    ASSERT_TRUE(quick.has_value()) << c.name;
    EXPECT_EQ(quick->canonical, c.canonical) << c.name;
    EXPECT_EQ(to_canonical_json_text(quick->value) == c.text, c.canonical) << c.name;
    auto strict = parse_json_strict_noting_form(c.text);
    ASSERT_TRUE(strict.ok()) << c.name;
    EXPECT_EQ(strict->canonical, c.canonical) << c.name;
  }
  // What only the full reader reads is never called canonical.
  auto escaped_name = parse_json_strict_noting_form(R"({"\u0061":1})");
  ASSERT_TRUE(escaped_name.ok());
  EXPECT_FALSE(escaped_name->canonical);
}

TEST(QuickJsonReaderTest, AnswersTheCallersNestingCap) {
  EXPECT_TRUE(read_json_quickly("[[1]]", 2).has_value());
  EXPECT_FALSE(read_json_quickly("[[[1]]]", 2).has_value());
  EXPECT_FALSE(parse_json_strict("[[[1]]]", 2).ok());
}

}  // namespace
}  // namespace orvane
