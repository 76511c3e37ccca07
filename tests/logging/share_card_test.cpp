// The share card: its selection read strictly, its texts, and its bytes
// against hashes computed from the card's description without this code.

#include "logging/share_card.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "fixture_file.h"

namespace orvane::logging {
namespace {

// Hashes the text's bytes with libsodium's SHA-256 and returns the 32-byte digest as lowercase hex
// through testing::to_hex, so a whole rendered card can be pinned by one short string.
std::string sha256(const std::string& text) {
  std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return testing::to_hex(digest);
}

// Each case fixes one card by byte length and digest. A one-character change anywhere fails the
// digest, and the size shows how far the text moved. The sizes grow by two bytes for each
// character of the duration text: "0h 0m" gives 938, and "1139567h 59m", seven characters longer,
// gives 952. This fits the duration appearing both in the aria-label and in the card's text.
TEST(ShareCard, BytesMatchTheKnownCards) {
  struct Case {
    std::optional<std::uint64_t> duration;
    std::size_t size;
    const char* sha256;
  };
  const Case cases[] = {
      {std::nullopt, 844, "8372f3f306f4e77735f6a66f4053472d80bfeffe4b80d2f412a80c0c5944305c"},
      {0, 938, "b37f38cf067c4c30f23f606a39ca05ebd1a9a9a9a27d0f06812bcd9fce5ca412"},
      {3'599'999, 940, "c5a1597668b1113b7c2fe3e6f57456414f9dbc3b3ab46de7229612dc35ec92cb"},
      {3'600'000, 938, "668abb50922d1a30d22e5952dbd139777a3e0698c8036300c184d8cedd5b84be"},
      {90'061'000, 940, "800f28980a0cf45bc03e1817f47189f24f16d5cf351f59d8f2117f83b53cb938"},
      {kMaxShareDurationMs, 952, "e821320ae7089970d7ac317e89490bb201209dd79c8a58cc4157724567ffe52e"},
  };
  for (const Case& c : cases) {
    const std::string card = render_share_card(Selection{c.duration});
    // value_or(-1) converts -1 to the optional's std::uint64_t, so the case with no duration is
    // labelled 18446744073709551615 in the failure message.
    EXPECT_EQ(card.size(), c.size) << c.duration.value_or(-1);
    // The whole card is printed on a mismatch, so the differing text can be read from the test
    // output.
    EXPECT_EQ(sha256(card), c.sha256) << card;
  }
}

TEST(ShareCard, Texts) {
  // duration_text splits milliseconds into whole hours and the whole minutes left over, and drops
  // the seconds. So 3,599,999 ms, which is 59 min 59.999 s, reads "0h 59m". Likewise 90,061,000
  // ms, which is 25 h 1 min 1 s, reads "25h 1m". Hours are not wrapped at 24.
  EXPECT_EQ(duration_text(0), "Recorded duration: 0h 0m.");
  EXPECT_EQ(duration_text(3'599'999), "Recorded duration: 0h 59m.");
  EXPECT_EQ(duration_text(3'600'000), "Recorded duration: 1h 0m.");
  EXPECT_EQ(duration_text(90'061'000), "Recorded duration: 25h 1m.");
  EXPECT_EQ(duration_text(kMaxShareDurationMs), "Recorded duration: 1139567h 59m.");

  const std::string with = render_share_card(Selection{90'061'000});
  EXPECT_NE(with.find(R"(aria-label="A moment for my well-being. Recorded duration: 25h 1m. Self-reported timing.")"),
            std::string::npos);
  // The card's lines end in CRLF, and that includes the line after the closing svg tag.
  EXPECT_NE(with.find(">Self-reported timing.</text>\r\n</svg>\r\n"), std::string::npos);
  const std::string without = render_share_card(Selection{});
  EXPECT_NE(without.find(R"(aria-label="A moment for my well-being.")"), std::string::npos);
  // Without a duration, both text elements (sizes 30 and 26) stay in the card but hold no text.
  EXPECT_NE(without.find(R"(font-size="30" fill="#f5f0e7"></text>)"), std::string::npos);
  EXPECT_NE(without.find(R"(font-size="26" fill="#f5f0e7"></text>)"), std::string::npos);
  // Nine '\n' bytes, so nine CRLF-terminated lines.
  EXPECT_EQ(std::count(with.begin(), with.end(), '\n'), 9);
}

// The five characters &, <, >, " and ' become entities. Everything else passes unchanged,
// including a NUL. The NUL string is built with an explicit length of 3 so it is not cut at the
// NUL.
TEST(ShareCard, EscapesEveryCharacterWithAMeaningInXml) {
  EXPECT_EQ(escape_xml(R"(<a href="x">Tom & 'Jerry'</a>)"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; &apos;Jerry&apos;&lt;/a&gt;");
  EXPECT_EQ(escape_xml("plain 25h 1m."), "plain 25h 1m.");
  EXPECT_EQ(escape_xml(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Only an object is accepted, and its one allowed member is "durationMs", matched with exact case.
// The value must be null or a whole number from 0 to 2^64-1. The upper limit of the card itself is
// not applied here.
TEST(ReadSelection, StrictObjectWithOneOptionalMember) {
  struct Case {
    const char* json;
    std::optional<std::uint64_t> duration;  // when accepted
    const char* error;                      // null when accepted
  };
  const Case cases[] = {
      {R"({})", std::nullopt, nullptr},
      {R"({"durationMs":null})", std::nullopt, nullptr},
      {R"({"durationMs":0})", 0, nullptr},
      {R"({"durationMs":4102444800000})", 4'102'444'800'000, nullptr},  // refused later, as invalid-data
      {R"({"durationMs":18446744073709551615})", 18'446'744'073'709'551'615u, nullptr},
      {R"({"durationMs":-1})", {}, "`durationMs` must be a whole number from 0 to 2^64-1, not a negative number"},
      {R"({"durationMs":1.5})", {}, "`durationMs` must be a whole number from 0 to 2^64-1, not a number with a fraction or exponent"},
      {R"({"durationMs":1e3})", {}, "`durationMs` must be a whole number from 0 to 2^64-1, not a number with a fraction or exponent"},
      {R"({"durationMs":"5"})", {}, "`durationMs` must be a whole number from 0 to 2^64-1, not a string"},
      {R"({"durationMs":5,"extra":1})", {}, "unexpected member `extra`"},
      {R"({"DurationMs":5})", {}, "unexpected member `DurationMs`"},
      {R"([5])", {}, "must be an object, not an array"},
      {R"(null)", {}, "must be an object, not null"},
      {R"("x")", {}, "must be an object, not a string"},
  };
  // Every input must be valid strict JSON, so each refusal below comes from read_selection alone.
  for (const Case& c : cases) {
    auto value = parse_json_strict(c.json);
    ASSERT_TRUE(value.ok()) << c.json;
    auto selection = read_selection(*value);
    if (c.error == nullptr) {
      ASSERT_TRUE(selection.ok()) << c.json << ": " << selection.error();
      EXPECT_EQ(selection->duration_ms, c.duration) << c.json;
    } else {
      ASSERT_FALSE(selection.ok()) << c.json;
      EXPECT_EQ(selection.error(), c.error) << c.json;
    }
  }
}

}  // namespace
}  // namespace orvane::logging
