// The record reader and the canonical writer every stored record relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "support/json.h"
#include "support/json_canonical.h"
#include "support/json_record.h"

namespace orvane {
namespace {

Json parse(const std::string& text) {
  auto parsed = parse_json_strict(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? *parsed : Json();
}

TEST(NumberKindsTest, UnsignedIntegersAreNeverConverted) {
  struct Case {
    const char* text;
    bool u64_ok;
    bool u8_ok;
  };
  const Case cases[] = {
      {"0", true, true},
      {"255", true, true},
      {"256", true, false},
      {"18446744073709551615", true, false},
      {"18446744073709551616", false, false},  // past u64: the parser makes it a float
      {"1.5", false, false},
      {"1.0", false, false},
      {"1e3", false, false},
      {"1E0", false, false},
      {"-1", false, false},
      {"-0", false, false},
      {"\"5\"", false, false},
      {"true", false, false},
      {"null", false, false},
  };
  for (const Case& c : cases) {
    const Json value = parse(c.text);
    EXPECT_EQ(read_u64(value).ok(), c.u64_ok) << c.text;
    EXPECT_EQ(read_u8(value).ok(), c.u8_ok) << c.text;
  }
  EXPECT_EQ(*read_u64(parse("18446744073709551615")), 18446744073709551615u);
  EXPECT_TRUE(read_number(parse("1")).ok());
  EXPECT_TRUE(read_number(parse("-0.5")).ok());
  EXPECT_FALSE(read_number(parse("\"1\"")).ok());
}

Result<void> read_pair(const Json& value, RecordReader::Form form = RecordReader::Form::Object) {
  RecordReader record(value, {"count", "label"}, form);
  (void)record.u64("count");
  (void)record.text("label");
  return record.finish();
}

TEST(RecordReaderTest, TakesExactlyTheDeclaredMembers) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({"count":1,"label":"a"})", true},
      {R"({"label":"a","count":1})", true},
      {R"({"count":1})", false},                          // missing
      {R"({"count":1,"label":"a","extra":0})", false},    // unknown
      {R"({"count":1,"label":null})", false},             // null is not a string
      {R"({"count":"1","label":"a"})", false},            // no coercion
      {R"({"count":1.0,"label":"a"})", false},
      {R"([1,"a"])", false},                              // array form not allowed here
      {R"("text")", false},
  };
  for (const Case& c : cases) {
    auto result = read_pair(parse(c.text));
    EXPECT_EQ(result.ok(), c.ok) << c.text << (result.ok() ? "" : " → " + result.error());
  }
}

TEST(RecordReaderTest, ArrayFormNeedsEveryValueInOrder) {
  const auto form = RecordReader::Form::ObjectOrArray;
  EXPECT_TRUE(read_pair(parse(R"([1,"a"])"), form).ok());
  EXPECT_TRUE(read_pair(parse(R"({"count":1,"label":"a"})"), form).ok());
  EXPECT_FALSE(read_pair(parse(R"(["a",1])"), form).ok());
  EXPECT_FALSE(read_pair(parse(R"([1])"), form).ok());
  EXPECT_FALSE(read_pair(parse(R"([1,"a",true])"), form).ok());
}

TEST(RecordReaderTest, PresenceRules) {
  auto read = [](const std::string& text) {
    const Json value = parse(text);
    RecordReader record(value, {"nullable", "optional"});
    (void)record.nullable_text("nullable");
    (void)record.optional_u64("optional");
    return record.finish().ok();
  };
  EXPECT_TRUE(read(R"({"nullable":null})"));
  EXPECT_TRUE(read(R"({"nullable":"x","optional":null})"));
  EXPECT_TRUE(read(R"({"nullable":"x","optional":3})"));
  EXPECT_FALSE(read(R"({"optional":3})"));                // nullable must be present
  EXPECT_FALSE(read(R"({"nullable":1})"));
  EXPECT_FALSE(read(R"({"nullable":null,"optional":-3})"));
}

TEST(RecordReaderTest, TheFirstProblemIsTheOneReported) {
  const Json value = parse(R"({"count":"x"})");
  RecordReader record(value, {"count", "label"});
  (void)record.u64("count");
  (void)record.text("label");
  ASSERT_FALSE(record.finish().ok());
  EXPECT_NE(record.finish().error().find("count"), std::string::npos);
}

// The declared names are held in the reader; a declaration longer than it
// holds is a fault of the program, found the first time it runs.
TEST(RecordReaderTest, SixteenMembersAreHeldAndMoreEndTheProcess) {
  const Json value = parse(R"({"p":1})");
  RecordReader sixteen(value, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"});
  EXPECT_EQ(sixteen.u64("p"), 1u);
  EXPECT_TRUE(sixteen.finish().ok());
  EXPECT_DEATH(RecordReader(value, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                    "m", "n", "o", "p", "q"}),
               "more members");
}

TEST(CanonicalJsonTest, SortsMembersByBytesAndKeepsArrays) {
  const Json value = parse(R"({"b":1,"a":{"é":[3,1,2],"Z":null,"z":true},"A":"x"})");
  EXPECT_EQ(to_canonical_json_text(value), R"({"A":"x","a":{"Z":null,"z":true,"é":[3,1,2]},"b":1})");
}

TEST(CanonicalJsonTest, EscapesOnlyWhatJsonRequires) {
  const Json value = parse(R"(["q\"b\\s\/\u0001\u001f\b\f\n\r\t\u007f\u2028ä"])");
  EXPECT_EQ(to_canonical_json_text(value),
            "[\"q\\\"b\\\\s/\\u0001\\u001f\\b\\f\\n\\r\\t\x7f\xE2\x80\xA8\xC3\xA4\"]");
  // The same spelling as the library's own compact writer.
  EXPECT_EQ(to_canonical_json_text(value), value.dump());
}

// The writers skip plain bytes eight at a time: each byte they must escape,
// and UTF-8 they keep, is written as the library writes it at every place
// of a string longer than two such words, and counted as written.
TEST(CanonicalJsonTest, EscapesWhateverPlaceTheByteHasInALongString) {
  for (const std::string kind : {"\"", "\\", "\x01", "\n", "\x1f", "\x7f", "\xC3\xA9", "/"}) {
    for (std::size_t at = 0; at <= 18; ++at) {
      const Json value = Json::array({std::string(at, 'a') + kind + std::string(18 - at, 'b')});
      const std::string expected = value.dump();
      EXPECT_EQ(to_canonical_json_text(value), expected) << at;
      EXPECT_EQ(to_json_text(value), expected) << at;
      EXPECT_EQ(compact_json_size(value, SIZE_MAX), expected.size()) << at;
      auto wiped = to_json_text_secret(value);
      ASSERT_TRUE(wiped.has_value());
      EXPECT_EQ(std::string_view(wiped->data(), wiped->size() - 1), expected) << at;
    }
  }
}

TEST(CanonicalJsonTest, NumbersKeepTheirKind) {
  const Json value = parse(R"([0,-0,-5,18446744073709551615,0.5,1e-7,-0.0,1.0])");
  EXPECT_EQ(to_canonical_json_text(value), value.dump());
}

TEST(CanonicalJsonTest, SizeCountingMatchesAndStopsEarly) {
  const Json value = parse(R"({"b":[1,2,{"c":"dé"}],"a":null})");
  const std::size_t size = to_canonical_json_text(value).size();
  EXPECT_EQ(compact_json_size(value, 1000), size);
  EXPECT_EQ(compact_json_size(value, size), size);
  EXPECT_EQ(compact_json_size(value, size - 1), size);  // limit + 1
}

TEST(CanonicalJsonTest, WritingWithALimitGivesTheTextOrRefuses) {
  const Json value = parse(R"({"b":[1,2,{"c":"d\u00e9"}],"a":null})");
  const std::string text = to_canonical_json_text(value);
  std::string out = "left over from before";
  EXPECT_TRUE(write_canonical_json_text(value, text.size(), out));
  EXPECT_EQ(out, text);
  EXPECT_TRUE(write_canonical_json_text(value, SIZE_MAX, out));
  EXPECT_EQ(out, text);
  EXPECT_FALSE(write_canonical_json_text(value, text.size() - 1, out));
  EXPECT_FALSE(write_canonical_json_text(value, 0, out));
}

// A reply's text in wiping memory is the library's own compact text, in
// the value's member order, and refuses what the library's strict writer
// refuses.
TEST(CanonicalJsonTest, TheWipedTextIsTheLibrarysTextInHeldOrder) {
  for (const char* text : {R"({"state":"unlocked","revision":"r","records":{"b":1,"a":[]},"lease":null})",
                           R"(["q\"b\\s\/\u0001\u001f\b\f\n\r\t\u007f\u2028ä"])",
                           R"([0,-0,-5,18446744073709551615,0.5,1e-7,-0.0,1.0,true,false,null])", "{}", "[]",
                           R"("")", "17"}) {
    const Json value = parse(text);
    auto wiped = to_json_text_secret(value);
    ASSERT_TRUE(wiped.has_value()) << text;
    ASSERT_FALSE(wiped->empty());
    EXPECT_EQ(wiped->back(), '\0') << text;
    EXPECT_EQ(std::string_view(wiped->data(), wiped->size() - 1), to_json_text(value)) << text;
    EXPECT_EQ(wiped->capacity(), wiped->size()) << "written once, at its final size: " << text;
  }
  for (const Json& bad : {Json(std::string("\xff")), Json{{std::string("\xc3"), 1}},
                          Json::array({1, Json::object({{"a", std::string("ok\xe2\x82")}})})}) {
    EXPECT_FALSE(to_json_text_secret(bad).has_value()) << to_canonical_json_text(bad);
    EXPECT_ANY_THROW((void)to_json_text(bad));
  }
}

// The size of a text and the check of what it may hold come from one walk:
// the count is compact_json_size's, and a malformed byte is found at every
// place of a long string and in a name. A stored document refuses numbers
// that are not finite and binary values as well; a reply writes them as
// null, as the library does.
TEST(CanonicalJsonTest, WritableSizeIsTheCountOrARefusalByTheRule) {
  const auto both = [](const Json& value) {
    return std::pair{writable_json_size(value, SIZE_MAX - 1, WritableJson::Utf8),
                     writable_json_size(value, SIZE_MAX - 1, WritableJson::Stored)};
  };
  const Json fine = parse(R"({"b":[1,2.5,{"c":"dé😀\n"}],"a":null,"e":true})");
  const auto [utf8, stored] = both(fine);
  EXPECT_EQ(utf8, compact_json_size(fine, SIZE_MAX));
  EXPECT_EQ(stored, compact_json_size(fine, SIZE_MAX));

  for (const std::string bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
    for (std::size_t at = 0; at <= 18; ++at) {
      const std::string text = std::string(at, 'a') + "\xc3\xa9" + bad + std::string(18 - at, 'b');
      const Json in_string = Json::array({"ok", text});
      EXPECT_EQ(both(in_string), std::pair(std::optional<std::size_t>{}, std::optional<std::size_t>{})) << at;
      const Json in_name = Json{{"ok", 1}, {text, 2}};
      EXPECT_EQ(both(in_name), std::pair(std::optional<std::size_t>{}, std::optional<std::size_t>{})) << at;
    }
  }

  for (const Json& odd : {Json(std::nan("")), Json(HUGE_VAL), Json::binary({1, 2})}) {
    const Json value = Json::array({1, odd});
    const auto [as_reply, as_stored] = both(value);
    EXPECT_EQ(as_reply, std::optional<std::size_t>(std::string_view("[1,null]").size()));
    EXPECT_FALSE(as_stored.has_value());
  }

  // Counting stops past the limit, before it reaches what lies beyond.
  const Json long_then_bad = Json::array({std::string(100, 'x'), std::string("\xff")});
  EXPECT_EQ(writable_json_size(long_then_bad, 50, WritableJson::Stored), std::optional<std::size_t>(51));
}

// A record's few members are ordered without the heap; an object with more
// members than that takes the other road, and both give the same order.
TEST(CanonicalJsonTest, ObjectsOfEverySizeAreSorted) {
  for (int count : {0, 1, 2, 15, 16, 17, 40}) {
    Json object = Json::object();
    std::string expected = "{";
    for (int i = count - 1; i >= 0; --i) object["m" + std::to_string(100 + i)] = i;
    for (int i = 0; i < count; ++i) {
      if (i > 0) expected += ",";
      expected += "\"m" + std::to_string(100 + i) + "\":" + std::to_string(i);
    }
    expected += "}";
    EXPECT_EQ(to_canonical_json_text(object), expected) << count;
    EXPECT_EQ(compact_json_size(object, SIZE_MAX), expected.size()) << count;
  }
}

TEST(StrictJsonTest, ManyMembersStayLinearAndRepeatsAreStillFound) {
  std::string text = "{";
  for (int i = 0; i < 100000; ++i) text += "\"k" + std::to_string(i) + "\":0,";
  std::string repeated = text + "\"k99999\":1}";
  text.back() = '}';
  auto parsed = parse_json_strict(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->size(), 100000u);
  EXPECT_FALSE(parse_json_strict(repeated).ok());
  EXPECT_FALSE(parse_json_strict(R"({"a":1,"b":2,"a":3})").ok());
}

}  // namespace
}  // namespace orvane
