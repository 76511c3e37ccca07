// The passphrase rule and Argon2id key against answers made outside the program.

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_file.h"
#include "logging/log_key.h"

namespace orvane::logging {
namespace {

using namespace testing;

// Concatenates n copies of unit, so a multi-byte sequence repeated n times gives n characters of
// that many bytes each.
std::string times(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// The lower bound counts characters: twelve four-byte characters pass and eleven fail. The upper
// bound counts bytes: 256 four-byte characters make 1024 bytes and pass, one byte more fails. Text
// made only of spaces, next-line or ideographic-space characters fails, byte-order marks and an
// embedded NUL count as ordinary characters, and a truncated UTF-8 sequence fails.
TEST(PassphraseRuleTest, Limits) {
  const struct {
    const char* name;
    std::string text;
    bool acceptable;
  } cases[] = {
      {"eleven letters", std::string(11, 'a'), false},
      {"twelve letters", std::string(12, 'a'), true},
      {"twelve spaces", std::string(12, ' '), false},
      {"eleven spaces and a letter", std::string(11, ' ') + "a", true},
      {"twelve astral characters", times("\xF0\x9F\x94\x91", 12), true},
      {"eleven astral characters", times("\xF0\x9F\x94\x91", 11), false},
      {"1024 bytes", times("\xF0\x9F\x94\x91", 256), true},
      {"1025 bytes", times("\xF0\x9F\x94\x91", 256) + "a", false},
      {"twelve next-line characters", times("\xC2\x85", 12), false},
      {"twelve ideographic spaces", times("\xE3\x80\x80", 12), false},
      {"twelve byte-order marks", times("\xEF\xBB\xBF", 12), true},
      {"a NUL among twelve", std::string("abcdef\0ghijk", 12), true},
      {"ill-formed UTF-8", std::string(11, 'a') + "\xC3", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(passphrase_acceptable(c.text), c.acceptable) << c.name;
}

TEST(LogKeyTest, KnownAnswers) {
  const Json& keys = known_answers()["keys"];
  // Guards against an empty or truncated answer file, which would otherwise let the loop pass
  // without checking anything.
  ASSERT_GE(keys.size(), 4u);
  for (const Json& answer : keys) {
    const auto salt = from_hex(answer["salt"].get<std::string>());
    ASSERT_EQ(salt.size(), kLogSaltBytes);
    auto key = derive_log_key(answer["passphrase"].get<std::string>(),
                              std::span<const std::uint8_t, kLogSaltBytes>(salt.data(), kLogSaltBytes));
    ASSERT_TRUE(key.ok()) << logging_error_text(key.error());
    EXPECT_EQ(to_hex(key->bytes()), answer["key"].get<std::string>()) << answer["passphrase"];
  }
}

TEST(LogKeyTest, RefusedPassphraseDerivesNothing) {
  const LogSalt salt{};
  // The passphrase is refused before any derivation, so the answer is InvalidData and no key is
  // produced.
  auto key = derive_log_key("short", salt);
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), LoggingError::InvalidData);
}

TEST(LogKeyTest, MovedFromKeyIsWiped) {
  LogKey key;
  std::fill(key.data(), key.data() + key.size(), 0xAB);
  LogKey taken = std::move(key);
  // Reads the moved-from key on purpose: a move must leave zeros behind, not a second copy of the
  // bytes.
  EXPECT_TRUE(std::all_of(key.data(), key.data() + key.size(), [](auto b) { return b == 0; }));
  EXPECT_EQ(taken.data()[0], 0xAB);
  taken.wipe();
  EXPECT_TRUE(std::all_of(taken.data(), taken.data() + taken.size(), [](auto b) { return b == 0; }));
}

}  // namespace
}  // namespace orvane::logging
