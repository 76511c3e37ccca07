// What a session remembers of the row it wrote: only the very same bytes
// count as known, and only while the log would still read at the instant.

#include <gtest/gtest.h>

#include "log_documents.h"
#include "logging/known_row.h"
#include "logging/log_document.h"

namespace orvane::logging {
namespace {

using namespace testing;

constexpr std::uint64_t kNow = 1'717'149'600'000;  // 2024-05-31 10:00 UTC
constexpr std::uint64_t kHour = 3'600'000;
constexpr char kRevision[] = "11111111-1111-4111-8111-111111111111";

VaultHeader header_of(const VaultPayload& payload, std::string revision = kRevision) {
  return VaultHeader{std::move(revision), "22222222-2222-4222-8222-222222222222", payload};
}

VaultPayload payload() {
  return VaultPayload{std::vector<std::uint8_t>(64, 0x5a), std::vector<std::uint8_t>(16, 0x01),
                      std::vector<std::uint8_t>(24, 0x02)};
}

KnownRow remembered(const Json& document, std::uint64_t at = kNow) {
  auto known = remember_row(kRevision, payload(), document, at);
  EXPECT_TRUE(known.has_value());
  return known ? std::move(*known) : KnownRow{};
}

TEST(KnownRow, OnlyTheSameBytesAreKnown) {
  const KnownRow known = remembered(empty_document(3));
  EXPECT_TRUE(known_to_read(known, header_of(payload()), kNow));

  const struct {
    const char* name;
    void (*change)(VaultPayload&);
  } changes[] = {
      {"ciphertext", [](VaultPayload& p) { p.ciphertext[40] ^= 1; }},
      {"ciphertext longer", [](VaultPayload& p) { p.ciphertext.push_back(0); }},
      {"salt", [](VaultPayload& p) { p.salt[0] ^= 1; }},
      {"nonce", [](VaultPayload& p) { p.nonce[23] ^= 1; }},
  };
  for (const auto& c : changes) {
    VaultPayload changed = payload();
    c.change(changed);
    EXPECT_FALSE(known_to_read(known, header_of(changed), kNow)) << c.name;
  }
  EXPECT_FALSE(known_to_read(known, header_of(payload(), "33333333-3333-4333-8333-333333333333"), kNow));
  EXPECT_FALSE(known_to_read(known, VaultHeader{kRevision, "e", std::nullopt}, kNow));
}

TEST(KnownRow, OnlyFromTheInstantItReadAtOn) {
  const KnownRow known = remembered(empty_document(3));
  EXPECT_TRUE(known_to_read(known, header_of(payload()), kNow + 90 * 24 * kHour));
  EXPECT_FALSE(known_to_read(known, header_of(payload()), kNow - 1));
  EXPECT_FALSE(known_to_read(known, header_of(payload()), kEndOfTimeMs));
}

// A daily log is valid only up to its zone's today; a clock that shows an
// earlier date again (here: an instant before the date began) asks again.
TEST(KnownRow, ADailyLogDatedAfterTheZonesTodayIsAskedAgain) {
  Json document = empty_document(3);
  document["dailyLogs"].push_back(daily_log(id_of(1), "2024-05-31", "Pacific/Kiritimati"));
  document["dailyLogs"].push_back(daily_log(id_of(2), "2024-05-30", "Pacific/Kiritimati"));
  document["dailyLogs"].push_back(daily_log(id_of(3), "2024-06-01", "Pacific/Kiritimati"));
  document["dailyLogs"].push_back(daily_log(id_of(4), "2024-05-31", "UTC"));
  // Remembered at an instant this document was not valid at, to show the check.
  const KnownRow known = remembered(document, kNow);
  // 2024-06-01 begins in Kiritimati (UTC+14) at 2024-05-31 10:00 UTC.
  EXPECT_TRUE(known_to_read(known, header_of(payload()), kNow));
  EXPECT_FALSE(known_to_read(known, header_of(payload()), kNow - 1));

  Json utc_ahead = empty_document(3);
  utc_ahead["dailyLogs"].push_back(daily_log(id_of(1), "2024-06-01", "UTC"));
  const KnownRow early = remembered(utc_ahead, kNow);
  EXPECT_FALSE(known_to_read(early, header_of(payload()), kNow + 13 * kHour));
  EXPECT_TRUE(known_to_read(early, header_of(payload()), kNow + 14 * kHour));
}

TEST(KnownRow, NothingIsRememberedOfWhatIsNoLog) {
  EXPECT_FALSE(remember_row(kRevision, payload(), Json::array(), kNow));
  EXPECT_FALSE(remember_row(kRevision, payload(), empty_document(2), kNow));
  Json bad_date = empty_document(3);
  bad_date["dailyLogs"].push_back(daily_log(id_of(1), "2024-5-31"));
  EXPECT_FALSE(remember_row(kRevision, payload(), bad_date, kNow));
}

}  // namespace
}  // namespace orvane::logging
