// Zone names come from the tz database's own list, never from file lookups.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/time_zones.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(ZoneNamesTest, ParsesZoneAndLinkLines) {
  // Only Z and L lines add names; the comment, the rule line (R) and the continuation line add
  // none, and fields may be split by tabs.
  const ZoneNames names = ZoneNames::from_tzdata_zi(
      "# version 2025b\n"
      "R Z 1 2 - Ja 1 0 0 -\n"
      "Z Europe/Paris 0:9:21 - LMT 1891 Mar 16\n"
      "0 c E%sT\n"
      "Z\tEtc/UTC\t0\t-\tUTC\n"
      "L Etc/UTC UTC\n"
      "L Asia/Kolkata Asia/Calcutta\n");
  // Four names: Europe/Paris, Etc/UTC, and the link names UTC and Asia/Calcutta.
  EXPECT_EQ(names.size(), 4u);
  for (const char* known : {"Europe/Paris", "Etc/UTC", "UTC", "Asia/Calcutta"}) {
    EXPECT_TRUE(names.contains(known)) << known;
  }
  // An L line adds only its last field, so Asia/Kolkata (a link target with no Z line) is unknown;
  // matching is case-sensitive, and the keyword "Z" and field "1" are not names.
  for (const char* unknown : {"Asia/Kolkata", "Z", "1", "europe/paris", ""}) {
    EXPECT_FALSE(names.contains(unknown)) << unknown;
  }
}

TEST(ZoneNamesTest, TheSystemDatabaseKnowsStableNamesExactly) {
  for (const char* known : {"UTC", "Etc/UTC", "Europe/Paris", "America/New_York", "US/Pacific",
                            "Asia/Calcutta"}) {
    EXPECT_TRUE(is_known_zone(known)) << known;
  }
  // posix/UTC, right/UTC, posixrules and zone.tab are refused as names although a lookup by file
  // under zoneinfo could find them; a trailing space is not trimmed.
  for (const char* unknown : {"utc", "europe/paris", "+02:00", "", "localtime", "posix/UTC",
                              "right/UTC", "posixrules", "zone.tab", "../zoneinfo/UTC",
                              "Europe/Paris "}) {
    EXPECT_FALSE(is_known_zone(unknown)) << unknown;
  }
  // A 101-character name is refused.
  EXPECT_FALSE(is_known_zone(std::string(101, 'A')));
}

struct ZoneFixture : ::testing::Test {
  fs::path dir;
  // The link line comes before the zone it points at, yet UTC still counts as a name.
  ZoneNames names = ZoneNames::from_tzdata_zi("Z Europe/Paris 0\nZ America/New_York 0\nL Etc/UTC UTC\nZ Etc/UTC 0\n");
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-zone-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir); }
  // Both files are removed first because one fixture directory serves every row in a test; an
  // empty link_target or timezone_text leaves that source missing.
  ZoneSources sources(std::optional<std::string> tz, const std::string& link_target,
                      const std::string& timezone_text) {
    ZoneSources s;
    s.tz = std::move(tz);
    s.localtime_link = (dir / "localtime").string();
    s.timezone_file = (dir / "timezone").string();
    fs::remove(s.localtime_link);
    fs::remove(s.timezone_file);
    // create_symlink does not need the target to exist, so links into /usr/share/zoneinfo work on
    // any machine.
    if (!link_target.empty()) fs::create_symlink(link_target, s.localtime_link);
    if (!timezone_text.empty()) std::ofstream(s.timezone_file) << timezone_text;
    return s;
  }
};

TEST_F(ZoneFixture, ReadsTzThenTheLinkThenTheFile) {
  struct Case {
    std::optional<std::string> tz;
    std::string link;
    std::string file;
    std::string expected;  // empty: unavailable
  };
  // TZ wins over the link and the file. A leading ':' is dropped, and a zoneinfo path keeps only
  // the part after it. "CET-1CEST" is not a known name, so the link is used. The posix/ and right/
  // folders are skipped. An unknown link target falls through to the file, whose trailing \r\n is
  // trimmed. An empty TZ, or an unknown or lowercase name with nothing after it, leaves no zone.
  const Case cases[] = {
      {"Europe/Paris", "/usr/share/zoneinfo/America/New_York", "UTC\n", "Europe/Paris"},
      {":Europe/Paris", "", "", "Europe/Paris"},
      {":/usr/share/zoneinfo/Europe/Paris", "", "", "Europe/Paris"},
      {"CET-1CEST", "/usr/share/zoneinfo/America/New_York", "", "America/New_York"},
      {std::nullopt, "../usr/share/zoneinfo/posix/Europe/Paris", "", "Europe/Paris"},
      {std::nullopt, "/usr/share/zoneinfo/right/UTC", "", "UTC"},
      {std::nullopt, "/usr/share/zoneinfo/Nowhere/Else", "Etc/UTC\n", "Etc/UTC"},
      {std::nullopt, "", "America/New_York\r\n", "America/New_York"},
      {std::nullopt, "", "america/new_york\n", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    auto name = system_zone_name(sources(c.tz, c.link, c.file), names);
    if (c.expected.empty()) {
      EXPECT_FALSE(name.ok()) << c.tz.value_or("-") << " " << c.link;
      if (!name.ok()) {
        // Every unusable source ends in the same error text, "unavailable".
        EXPECT_EQ(name.error(), "unavailable");
      }
    } else {
      ASSERT_TRUE(name.ok()) << c.tz.value_or("-") << " " << c.link;
      EXPECT_EQ(*name, c.expected);
    }
  }
}

}  // namespace
}  // namespace orvane
