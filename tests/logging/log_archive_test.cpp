// The archive against archives made outside the program, every byte flipped,
// every length cut, and its size limits.

#include <gtest/gtest.h>

#include <set>

#include "answers.h"
#include "fixture_file.h"
#include "log_documents.h"
#include "logging/log_archive.h"
#include "support/base64.h"
#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

using namespace testing;


// Finds a known-answer archive by its name. An unknown name returns a shared static null Json
// instead of failing here.
const Json& archive_answer(std::string_view name) {
  for (const Json& answer : known_answers()["archives"]) {
    if (answer["name"] == name) return answer;
  }
  static const Json none;
  return none;
}

// Decodes the "schema 3" known-answer archive. A failed read is recorded as a test failure and
// yields an empty vector.
std::vector<std::uint8_t> vector_a() {
  auto bytes = read_log_archive(archive_answer("schema 3")["text"].get<std::string>());
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::vector<std::uint8_t>();
}

// Archives share one salt, so one key opens them all.
const LogKey& archive_key() {
  // Derived once, on first use, from the passphrase and the 16 bytes at offsets 11 to 26 of vector
  // A. Every open_log_archive_with_key call then reuses this key and skips derivation.
  static const LogKey key = [] {
    const auto a = vector_a();
    auto derived = derive_log_key(kPassphrase, std::span(a).subspan<11, 16>());
    EXPECT_TRUE(derived.ok());
    return std::move(*derived);
  }();
  return key;
}

std::string canonical(const Json& value) { return to_canonical_json_text(value); }

TEST(LogArchiveTest, OpensArchivesMadeOutside) {
  for (const Json& answer : known_answers()["archives"]) {
    const std::string name = answer["name"].get<std::string>();
    auto bytes = read_log_archive(answer["text"].get<std::string>());
    ASSERT_TRUE(bytes.ok()) << name << ": " << logging_error_text(bytes.error());
    // answer_of turns a result into the same answer string the known-answer file stores, such as
    // "ok" or "authentication".
    auto opened = open_log_archive_with_key(*bytes, archive_key(), kNow);
    EXPECT_EQ(answer_of(opened), answer["answer"].get<std::string>()) << name;
    if (opened) {
      EXPECT_EQ(canonical(*opened), canonical(empty_document(3))) << name;  // schema 2 comes out migrated
    }
  }
}

TEST(LogArchiveTest, PassphraseOpensAndAWrongOneDoesNot) {
  const auto a = vector_a();
  EXPECT_EQ(answer_of(open_log_archive(a, kPassphrase, kNow)), "ok");
  // One trailing space makes a different passphrase, which fails authentication, while "short" is
  // refused as invalid data instead.
  EXPECT_EQ(answer_of(open_log_archive(a, std::string(kPassphrase) + " ", kNow)), "authentication");
  EXPECT_EQ(answer_of(open_log_archive(a, "short", kNow)), "invalid-data");
}

TEST(LogArchiveTest, EveryFlippedByte) {
  const auto a = vector_a();
  for (std::size_t at = 0; at < a.size(); ++at) {
    auto changed = a;
    changed[at] ^= 0xFF;
    // Which check catches a flipped byte depends on its place: bytes 0 to 7 give invalid data, 8
    // to 10 protected-version, and 11 onward only the authentication tag; e.g. flipping byte 9
    // turns 0x03 into 0xFC, an unknown version.
    const std::string expected = at < 8 ? "invalid-data" : at < 11 ? "protected-version" : "authentication";
    EXPECT_EQ(answer_of(open_log_archive_with_key(changed, archive_key(), kNow)), expected) << "byte " << at;
    auto read = read_log_archive(encode_base64(changed));
    // read_log_archive looks only at the first 11 bytes, so a flip past them still reads as "ok".
    EXPECT_EQ(read ? "ok" : std::string(logging_error_text(read.error())), at < 11 ? expected : "ok") << "byte " << at;
  }
  auto schema_two = a;
  schema_two[9] = 0x02;  // still a known header: only the tag notices
  EXPECT_EQ(answer_of(open_log_archive_with_key(schema_two, archive_key(), kNow)), "authentication");
}

TEST(LogArchiveTest, EveryTruncation) {
  const auto a = vector_a();
  const std::string text = encode_base64(a);
  for (std::size_t length = 0; length < a.size(); ++length) {
    const std::span<const std::uint8_t> cut(a.data(), length);
    // Cuts shorter than kMinArchiveBytes are refused on size alone; longer cuts pass that check
    // and fail only at the tag.
    EXPECT_EQ(answer_of(open_log_archive_with_key(cut, archive_key(), kNow)),
              length < kMinArchiveBytes ? "invalid-data" : "authentication")
        << length;
  }
  // A cut of the base64 text that reads at all must have a length that is a multiple of 4, and it
  // then fails authentication; every other cut fails as invalid data.
  for (std::size_t length = 0; length < text.size(); ++length) {
    auto read = read_log_archive(std::string_view(text).substr(0, length));
    if (!read) {
      EXPECT_EQ(read.error(), LoggingError::InvalidData) << length;
      continue;
    }
    EXPECT_EQ(length % 4, 0u);
    EXPECT_EQ(answer_of(open_log_archive_with_key(*read, archive_key(), kNow)), "authentication") << length;
  }
}

TEST(LogArchiveTest, HeaderAndTextChecks) {
  const std::string a = archive_answer("schema 3")["text"].get<std::string>();
  const auto a_bytes = *decode_base64(a);
  // Changes one decoded byte and encodes the bytes again, so only read_log_archive's header check
  // decides the result.
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto bytes = *decode_base64(a);
    bytes[at] = value;
    auto read = read_log_archive(encode_base64(bytes));
    return read ? std::string("ok") : std::string(logging_error_text(read.error()));
  };
  // Bytes 8 to 10 give protected-version and bytes 0 and 7 give invalid data, matching the
  // flipped-byte ranges; 0x04 at byte 9, one past schema 3, is refused as well.
  EXPECT_EQ(with(8, 0x02), "protected-version");
  EXPECT_EQ(with(9, 0x04), "protected-version");
  EXPECT_EQ(with(10, 0x02), "protected-version");
  EXPECT_EQ(with(7, 0x01), "invalid-data");
  EXPECT_EQ(with(0, 'o'), "invalid-data");
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"without its padding", a.substr(0, a.size() - 2)},
      {"with a line break", a.substr(0, 76) + "\n" + a.substr(76)},
      {"with a trailing line break", a + "\n"},
      {"with a NUL after it", a + std::string(1, '\0')},
      {"URL-safe", [&] { std::string t = a; std::replace(t.begin(), t.end(), '+', '-'); std::replace(t.begin(), t.end(), '/', '_'); return t; }()},
      {"66 bytes", encode_base64(std::span(a_bytes).first(66))},
      {"one character past the limit", std::string(kMaxArchiveTextBytes + 1, 'A')},
  };
  // Together the refused texts show that the reader accepts only padded base64 in the standard
  // alphabet, with no whitespace or trailing bytes, of an allowed decoded size and at most
  // kMaxArchiveTextBytes characters.
  for (const auto& c : refused) {
    auto read = read_log_archive(c.text);
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error(), LoggingError::InvalidData) << c.name;
  }
}

TEST(LogArchiveTest, WritesFreshSaltAndNonceAndOpensItsOwn) {
  Json document = empty_document(3);
  document["entries"].push_back(weight(id_of(1), 1'000, 80));
  std::set<std::vector<std::uint8_t>> prefixes;
  // Three writes of the same document must each give a new 40-byte run from offset 11, which
  // starts with the salt archive_key reads, and each must open back to the same canonical
  // document.
  for (int i = 0; i < 3; ++i) {
    auto text = write_log_archive(document, kPassphrase);
    ASSERT_TRUE(text.ok()) << logging_error_text(text.error());
    auto bytes = read_log_archive(*text);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ((*bytes)[9], 0x03);
    // insert returns false as its second value for a duplicate, so a salt-and-nonce run that
    // repeats fails here.
    EXPECT_TRUE(prefixes.insert({bytes->begin() + 11, bytes->begin() + 51}).second);
    auto opened = open_log_archive(*bytes, kPassphrase, kNow);
    ASSERT_TRUE(opened.ok()) << logging_error_text(opened.error());
    EXPECT_EQ(canonical(*opened), canonical(document));
  }
  auto schema_two = write_log_archive(empty_document(2), kPassphrase);
  ASSERT_TRUE(schema_two.ok());
  // A schema-2 document is written with 0x02 at byte 9, so the header follows the document's
  // schemaVersion.
  EXPECT_EQ((*read_log_archive(*schema_two))[9], 0x02);
}

TEST(LogArchiveTest, WriteFailures) {
  // A random source that always reports failure makes the write return Unavailable.
  const auto no_random = [](std::span<std::uint8_t>) { return false; };
  auto unavailable = write_log_archive(empty_document(3), kPassphrase, no_random);
  ASSERT_FALSE(unavailable.ok());
  EXPECT_EQ(unavailable.error(), LoggingError::Unavailable);
  auto refused = write_log_archive(empty_document(3), "too short");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), LoggingError::InvalidData);
  Json not_json = empty_document(3);
  // A lone 0xFF byte is not valid UTF-8, so the document cannot be serialized, and the write
  // reports InvalidData.
  not_json["entries"] = std::string("\xFF");
  EXPECT_EQ(write_log_archive(not_json, kPassphrase).error(), LoggingError::InvalidData);
}

TEST(LogArchiveTest, LargestArchive) {
  // {"p":"…"} is 8 bytes around its text.
  Json largest = Json::object();
  // Subtracting the 8 wrapper bytes makes the serialized document exactly
  // kMaxArchivePlaintextBytes long, which must give exactly kMaxArchiveTextBytes of text and
  // kMaxArchiveBytes once decoded.
  largest["p"] = std::string(kMaxArchivePlaintextBytes - 8, 'x');
  auto text = write_log_archive(largest, kPassphrase);
  ASSERT_TRUE(text.ok()) << logging_error_text(text.error());
  EXPECT_EQ(text->size(), kMaxArchiveTextBytes);
  auto bytes = read_log_archive(*text);
  ASSERT_TRUE(bytes.ok()) << logging_error_text(bytes.error());
  EXPECT_EQ(bytes->size(), kMaxArchiveBytes);
  // One more character puts the plaintext one byte over the limit, and the write is refused.
  largest["p"] = std::string(kMaxArchivePlaintextBytes - 7, 'x');
  auto too_large = write_log_archive(largest, kPassphrase);
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error(), LoggingError::InvalidData);
}

TEST(Base64Test, StrictReading) {
  // Covers the three padding forms: three bytes with no "=", two bytes with one, and one byte with
  // two.
  EXPECT_EQ(decode_base64("QUJD"), std::vector<std::uint8_t>({'A', 'B', 'C'}));
  EXPECT_EQ(decode_base64("QUI="), std::vector<std::uint8_t>({'A', 'B'}));
  EXPECT_EQ(decode_base64("QQ=="), std::vector<std::uint8_t>({'A'}));
  EXPECT_EQ(decode_base64(""), std::vector<std::uint8_t>());
  // The refused inputs cover a missing pad, non-zero leftover bits before a pad, whitespace inside
  // or after the text, a second group after padding, the URL-safe alphabet, too many or leading
  // pads, and non-ASCII bytes.
  for (const char* refused : {"QUI", "QUJ=", "QR==", "QU I=", "QUI=\n", "QUI=QUI=", "-_8=", "Q===", "=QUI",
                              "QUI\x9A", "\xC9QI=", "QU\xFFI"}) {
    EXPECT_FALSE(decode_base64(refused).has_value()) << refused;
  }
  const std::vector<std::uint8_t> all = [] {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < 256; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
  }();
  // The lengths 0, 37, 74, 111, 148, 185 and 222 leave remainders 0, 1, 2, 0, 1, 2, 0 modulo 3, so
  // every padding form must round-trip.
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    const std::span<const std::uint8_t> part(all.data(), n);
    EXPECT_EQ(decode_base64(encode_base64(part)), std::vector<std::uint8_t>(part.begin(), part.end()));
  }
}

}  // namespace
}  // namespace orvane::logging
