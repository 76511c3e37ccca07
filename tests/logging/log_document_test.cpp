// The log document's rules, each at its limit.

#include <gtest/gtest.h>

#include <functional>

#include "log_documents.h"
#include "logging/log_dates.h"
#include "logging/log_document.h"

namespace orvane::logging {
namespace {

using namespace testing;


// One validation case. change edits a fresh empty document, and valid is what
// validate_log_document must return at now for the given schema version; now and version default
// to kNow and 3.
struct Case {
  const char* name;
  std::function<void(Json&)> change;  // applied to an empty schema-3 document
  bool valid;
  std::uint64_t now = kNow;
  unsigned version = 3;
};

// These accessors return references, so the cases edit the document's lists in place.
Json& daily(Json& d) { return d["dailySessions"]; }
// Fasting sessions must carry no scheduleSnapshot and daily ones must carry one. A snapshot needs
// different start and end times, hours below 24, schemaVersion 1 and no extra keys, and it passes
// even when disabled. Session numbers must be non-negative integers, not 1000.0, and time zones
// must match case, so "utc" is refused.
Json& fasting(Json& d) { return d["fastingSessions"]; }
Json& entries(Json& d) { return d["entries"]; }
Json& logs(Json& d) { return d["dailyLogs"]; }

// Adds the daily sessions first, then the fasting ones, with ids from 0 upward. Starts step by 10
// from 1,000 and each session lasts 10 ms, so each ends where the next starts; e.g. 400 and 600
// give ids 0 to 999 spanning 1,000 to 11,000 ms, and the 1,000-session limit counts both lists
// together.
void sessions(Json& d, std::size_t daily_count, std::size_t fasting_count) {
  std::uint64_t start = 1'000;
  for (std::size_t i = 0; i < daily_count + fasting_count; ++i, start += 10) {
    const bool is_daily = i < daily_count;
    (is_daily ? daily(d) : fasting(d)).push_back(session(is_daily, id_of(static_cast<int>(i)), start, start + 10));
  }
}

// Adds notes recorded at 5,000 ms with ids from 0 upward, the same ids sessions() uses. An entry
// may share an id with a session, but not with another entry or with a daily log. Session ids
// differing only in case count as distinct, while one id in both session lists is refused.
void notes(Json& d, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) entries(d).push_back(note(id_of(static_cast<int>(i)), 5'000));
}

// Builds the astral-character notes. 2,000 'a' and 1,000 astral characters both pass while one
// more of either fails, so each astral character counts as two units. Leading spaces, a trailing
// no-break, narrow no-break or byte-order-mark character, text of ideographic spaces only, and
// empty text are all refused, but a trailing next-line passes.
std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// The ended daily session most cases build on. Sessions may touch but not overlap by even 1 ms or
// share a start. At most one may still be recording, and it must be the latest by start, whichever
// list holds it. An end must come after its start and not after now, and a start may equal now. A
// recording session has no endedAtMs key, since null is refused, and an ended one needs it.
Json ended_daily() { return session(true, id_of(1), 1'000, 2'000); }

// Document-level limits: a document validates only as the schema version it declares,
// schemaVersion must be an integer, extra keys and a null or non-array list are refused, and now
// must be below kEndOfTimeMs. Entries and daily logs share one 10,000-record limit.
const Case kCases[] = {
    {"empty schema 3", [](Json&) {}, true},
    {"empty schema 3 read as 2", [](Json&) {}, false, kNow, 2},
    {"empty schema 2 as 2", [](Json& d) { d = empty_document(2); }, true, kNow, 2},
    {"schema 2 as 3", [](Json& d) { d = empty_document(2); }, false},
    {"now at the end of 2099", [](Json&) {}, true, kEndOfTimeMs - 1},
    {"now in 2100", [](Json&) {}, false, kEndOfTimeMs},
    {"schemaVersion 3.0", [](Json& d) { d = parse(R"({"schemaVersion":3.0,"dailySessions":[],"fastingSessions":[],"entries":[],"dailyLogs":[]})"); }, false},
    {"an extra key", [](Json& d) { d["extra"] = 1; }, false},
    {"entries not an array", [](Json& d) { d["entries"] = Json::object(); }, false},
    {"dailyLogs null", [](Json& d) { d["dailyLogs"] = nullptr; }, false},
    {"not an object", [](Json& d) { d = Json::array(); }, false},

    {"1000 sessions, all daily", [](Json& d) { sessions(d, 1000, 0); }, true},
    {"1000 sessions split", [](Json& d) { sessions(d, 400, 600); }, true},
    {"1001 sessions", [](Json& d) { sessions(d, 500, 501); }, false},
    {"10000 entries", [](Json& d) { notes(d, 10000); }, true},
    {"10001 entries", [](Json& d) { notes(d, 10001); }, false},
    {"9999 entries and 2 daily logs",
     [](Json& d) {
       // 9,999 notes plus 2 daily logs make 10,001 records, one over the shared limit.
       notes(d, 9999);
       logs(d).push_back(daily_log(id_of(20000), "2024-05-01"));
       // The two logs have different dates, so the count is the only rule that can fail.
       logs(d).push_back(daily_log(id_of(20001), "2024-05-02"));
     },
     false},
    {"9998 entries and 2 daily logs",
     [](Json& d) {
       // 9,998 notes plus 2 daily logs make exactly 10,000 records, which is accepted.
       notes(d, 9998);
       logs(d).push_back(daily_log(id_of(20000), "2024-05-01"));
       logs(d).push_back(daily_log(id_of(20001), "2024-05-02"));
     },
     true},

    {"touching sessions", [](Json& d) { daily(d).push_back(ended_daily()); fasting(d).push_back(session(false, id_of(2), 2'000, std::nullopt)); }, true},
    {"overlapping sessions", [](Json& d) { daily(d).push_back(ended_daily()); fasting(d).push_back(session(false, id_of(2), 1'999, 3'000)); }, false},
    {"sessions with the same start", [](Json& d) { daily(d).push_back(ended_daily()); daily(d).push_back(session(true, id_of(2), 1'000, 2'000)); }, false},
    {"two recording sessions", [](Json& d) { daily(d).push_back(session(true, id_of(1), 1'000, std::nullopt)); fasting(d).push_back(session(false, id_of(2), 2'000, std::nullopt)); }, false},
    {"recording then a later session", [](Json& d) { daily(d).push_back(session(true, id_of(1), 1'000, std::nullopt)); fasting(d).push_back(session(false, id_of(2), 5'000, 6'000)); }, false},
    {"sessions sorted by start, not list order", [](Json& d) { daily(d).push_back(session(true, id_of(1), 5'000, std::nullopt)); fasting(d).push_back(session(false, id_of(2), 1'000, 2'000)); }, true},
    {"ended at its start", [](Json& d) { daily(d).push_back(session(true, id_of(1), 1'000, 1'000)); }, false},
    {"ended now", [](Json& d) { daily(d).push_back(session(true, id_of(1), 1'000, kNow)); }, true},
    {"ended after now", [](Json& d) { daily(d).push_back(session(true, id_of(1), 1'000, kNow + 1)); }, false},
    {"started now", [](Json& d) { daily(d).push_back(session(true, id_of(1), kNow, std::nullopt)); }, true},
    {"started after now", [](Json& d) { daily(d).push_back(session(true, id_of(1), kNow + 1, std::nullopt)); }, false},
    {"recording with endedAtMs null", [](Json& d) { auto s = session(true, id_of(1), 1'000, std::nullopt); s["endedAtMs"] = nullptr; daily(d).push_back(s); }, false},
    {"ended without endedAtMs", [](Json& d) { auto s = ended_daily(); s.erase("endedAtMs"); daily(d).push_back(s); }, false},
    {"status paused", [](Json& d) { auto s = session(true, id_of(1), 1'000, std::nullopt); s["status"] = "paused"; daily(d).push_back(s); }, false},
    {"session schemaVersion 1.0", [](Json& d) { auto s = ended_daily(); s["schemaVersion"] = 1.0; daily(d).push_back(s); }, false},
    {"startedAtMs negative", [](Json& d) { auto s = ended_daily(); s["startedAtMs"] = -1; daily(d).push_back(s); }, false},
    {"startedAtMs 1000.0", [](Json& d) { auto s = ended_daily(); s["startedAtMs"] = 1000.0; daily(d).push_back(s); }, false},
    {"fasting session with a snapshot", [](Json& d) { auto s = session(false, id_of(1), 1'000, 2'000); s["scheduleSnapshot"] = snapshot(); fasting(d).push_back(s); }, false},
    {"daily session without a snapshot", [](Json& d) { auto s = ended_daily(); s.erase("scheduleSnapshot"); daily(d).push_back(s); }, false},
    {"snapshot start equals end", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["eatingEnd"] = "12:00"; daily(d).push_back(s); }, false},
    {"snapshot policy fixed", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["timeZonePolicy"] = "fixed"; daily(d).push_back(s); }, false},
    {"snapshot schemaVersion 2", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["schemaVersion"] = 2; daily(d).push_back(s); }, false},
    {"snapshot disabled", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["enabled"] = false; daily(d).push_back(s); }, true},
    {"snapshot hour 24", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["eatingStart"] = "24:00"; daily(d).push_back(s); }, false},
    {"snapshot with an extra key", [](Json& d) { auto s = ended_daily(); s["scheduleSnapshot"]["x"] = 1; daily(d).push_back(s); }, false},
    {"session zone in lower case", [](Json& d) { auto s = ended_daily(); s["timeZone"] = "utc"; daily(d).push_back(s); }, false},
    {"session ids differing in case", [](Json& d) { daily(d).push_back(session(true, "aaaaaaaa-0000-4000-8000-000000000000", 1'000, 2'000)); fasting(d).push_back(session(false, "AAAAAAAA-0000-4000-8000-000000000000", 3'000, 4'000)); }, true},
    {"session ids repeated across lists", [](Json& d) { daily(d).push_back(ended_daily()); fasting(d).push_back(session(false, id_of(1), 3'000, 4'000)); }, false},

    {"entry at its session's start and end",
     [](Json& d) {
       // Entry times are checked against the linked session inclusively: 1,000 and 2,000 pass, 999
       // and 2,001 fail. A recording session's range runs up to now.
       daily(d).push_back(ended_daily());
       // A link must have the same kind as the entry's mode and must name a session in the list of
       // that kind. A link to a missing session, or one with an extra key, is refused.
       entries(d).push_back(note(id_of(7), 1'000, "x", "daily-window", link("daily-window", id_of(1))));
       // Unlinked entries need only a time not after now, a known mode and kind, schemaVersion 2
       // or above, and no value on a note.
       entries(d).push_back(note(id_of(8), 2'000, "x", "daily-window", link("daily-window", id_of(1))));
     },
     true},
    {"entry a millisecond before its session", [](Json& d) { daily(d).push_back(ended_daily()); entries(d).push_back(note(id_of(7), 999, "x", "daily-window", link("daily-window", id_of(1)))); }, false},
    {"entry a millisecond after its session", [](Json& d) { daily(d).push_back(ended_daily()); entries(d).push_back(note(id_of(7), 2'001, "x", "daily-window", link("daily-window", id_of(1)))); }, false},
    {"entry of a recording session at now", [](Json& d) { fasting(d).push_back(session(false, id_of(1), 1'000, std::nullopt)); entries(d).push_back(note(id_of(7), kNow, "x", "fasting-session", link("fasting-session", id_of(1)))); }, true},
    {"entry linked into the other list", [](Json& d) { daily(d).push_back(ended_daily()); entries(d).push_back(note(id_of(7), 1'500, "x", "fasting-session", link("fasting-session", id_of(1)))); }, false},
    {"link kind differs from mode", [](Json& d) { daily(d).push_back(ended_daily()); entries(d).push_back(note(id_of(7), 1'500, "x", "daily-window", link("fasting-session", id_of(1)))); }, false},
    {"link to no session", [](Json& d) { entries(d).push_back(note(id_of(7), 1'500, "x", "daily-window", link("daily-window", id_of(1)))); }, false},
    {"link with an extra key", [](Json& d) { daily(d).push_back(ended_daily()); auto l = link("daily-window", id_of(1)); l["x"] = 1; entries(d).push_back(note(id_of(7), 1'500, "x", "daily-window", l)); }, false},
    {"entry recorded after now", [](Json& d) { entries(d).push_back(note(id_of(7), kNow + 1)); }, false},
    {"entry mode unknown", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "x", "other")); }, false},
    {"entry kind unknown", [](Json& d) { auto e = note(id_of(7), 1'000); e["kind"] = "photo"; entries(d).push_back(e); }, false},
    {"entry without kind", [](Json& d) { auto e = note(id_of(7), 1'000); e.erase("kind"); e.erase("text"); entries(d).push_back(e); }, false},
    {"note with a value", [](Json& d) { auto e = note(id_of(7), 1'000); e["value"] = 1; entries(d).push_back(e); }, false},
    {"entry schemaVersion 1", [](Json& d) { auto e = note(id_of(7), 1'000); e["schemaVersion"] = 1; entries(d).push_back(e); }, false},
    {"two entries with one id", [](Json& d) { notes(d, 1); entries(d).push_back(note(id_of(0), 6'000)); }, false},
    {"entry and daily log with one id", [](Json& d) { notes(d, 1); logs(d).push_back(daily_log(id_of(0), "2024-05-01")); }, false},
    {"session and entry with one id", [](Json& d) { daily(d).push_back(ended_daily()); entries(d).push_back(note(id_of(1), 5'000)); }, true},

    {"note of 2000 units", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, std::string(2000, 'a'))); }, true},
    {"note of 2001 units", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, std::string(2001, 'a'))); }, false},
    {"note of 1000 astral characters", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, repeated("\xF0\x9F\x98\x80", 1000))); }, true},
    {"note of 1001 astral characters", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, repeated("\xF0\x9F\x98\x80", 1001))); }, false},
    {"note with a leading space", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, " a")); }, false},
    {"note with a trailing no-break space", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "a\xC2\xA0")); }, false},
    {"note with a trailing byte-order mark", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "a\xEF\xBB\xBF")); }, false},
    {"note with a trailing next-line", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "a\xC2\x85")); }, true},
    {"note with a trailing narrow no-break space", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "a\xE2\x80\xAF")); }, false},
    {"note of ideographic spaces only", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "\xE3\x80\x80\xE3\x80\x80")); }, false},
    {"empty note", [](Json& d) { entries(d).push_back(note(id_of(7), 1'000, "")); }, false},
    {"note not a string", [](Json& d) { auto e = note(id_of(7), 1'000); e["text"] = 5; entries(d).push_back(e); }, false},

    {"weight 1000 kg", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 1000)); }, true},
    {"weight 2205 lb", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 2205, "lb")); }, true},
    {"weight 80.25 kg", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 80.25)); }, true},
    {"weight 1000.5 kg", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 1000.5)); }, false},
    {"weight 2205.5 lb", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 2205.5, "lb")); }, false},
    {"weight 1001 kg", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 1001)); }, false},
    {"weight 0", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 0)); }, false},
    {"weight negative", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, -3.5)); }, false},
    {"weight in KG", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, 80, "KG")); }, false},
    {"weight as text", [](Json& d) { entries(d).push_back(weight(id_of(7), 1'000, "80")); }, false},

    {"daily log followedPlan false only", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", nullptr, false)); }, true},
    {"daily log with a weight only", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", parse(R"({"value":70,"unit":"kg"})"), nullptr)); }, true},
    {"daily log with nothing", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", nullptr, nullptr)); }, false},
    {"daily log weight with an extra key", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", parse(R"({"value":70,"unit":"kg","x":1})"))); }, false},
    {"daily log weight too heavy", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", parse(R"({"value":2206,"unit":"lb"})"))); }, false},
    {"daily log followedPlan a text", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "UTC", nullptr, "yes")); }, false},
    {"daily log dated today", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-31")); }, true},
    {"daily log dated tomorrow", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-06-01")); }, false},
    {"daily log dated today in its zone, tomorrow in UTC", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-06-01", "Pacific/Kiritimati")); }, true},
    {"daily log dated tomorrow in its zone, today in UTC", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-31", "Pacific/Pago_Pago")); }, false, 1'717'113'600'000},
    {"29 February of a leap year", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-02-29")); }, true},
    {"29 February of another year", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2023-02-29")); }, false},
    {"date before 1970", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "1969-12-31")); }, false},
    {"date with a one-digit month", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-3-01")); }, false},
    {"two logs of one date in different zones",
     [](Json& d) {
       // A daily log needs a weight or a boolean followedPlan, and its date may not be later than
       // the local date at now in its own zone. At kNow, Pacific/Kiritimati is already on the next
       // date, and at 1,717,113,600,000, a UTC midnight, Pacific/Pago_Pago is still on the
       // previous date.
       logs(d).push_back(daily_log(id_of(1), "2024-05-01"));
       // Only one log is allowed per date, so the same date in a second zone is still a duplicate.
       logs(d).push_back(daily_log(id_of(2), "2024-05-01", "Europe/Paris"));
     },
     false},
    {"daily log in an unknown zone", [](Json& d) { logs(d).push_back(daily_log(id_of(1), "2024-05-01", "Mars/Olympus")); }, false},
    {"daily log with an extra key", [](Json& d) { auto l = daily_log(id_of(1), "2024-05-01"); l["note"] = "x"; logs(d).push_back(l); }, false},
};

// Weights must be positive numbers, at most 1,000 kg or 2,205 lb, with fractions allowed below
// those limits and units in lower case. The same limit applies to a daily log's weight, where
// 2,206 lb is refused.
TEST(LogDocumentTest, Rules) {
  for (const Case& c : kCases) {
    Json document = empty_document();
    c.change(document);
    // Each case starts from its own empty document, so no change carries over, and the case name
    // is printed on failure.
    EXPECT_EQ(validate_log_document(document, c.now, c.version), c.valid) << c.name;
  }
}

TEST(LogDocumentTest, ValidationChangesNothing) {
  Json document = empty_document();
  entries(document).push_back(weight(id_of(7), 1'000, 80));
  // The dump before and after validation must match, and the integer weight must stay an integer,
  // so validation reads the document without normalizing its numbers.
  const std::string before = document.dump();
  ASSERT_TRUE(validate_log_document(document, kNow, 3));
  EXPECT_EQ(document.dump(), before);
  EXPECT_TRUE(document["entries"][0]["value"].is_number_integer());
}

TEST(LogDocumentTest, RecordIdentifiers) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"00000000-0000-0000-0000-000000000000", true},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", true},
      {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true},
      {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"3f2504e0-4f89-81d3-bfff-0305e82c3301", true},
      {"3f2504e0-4f89-01d3-9a0c-0305e82c3301", false},
      {"3f2504e0-4f89-91d3-9a0c-0305e82c3301", false},
      {"3f2504e0-4f89-41d3-ca0c-0305e82c3301", false},
      {"3f2504e0-4f89-41d3-7a0c-0305e82c3301", false},
      {"3f2504e04f8941d39a0c0305e82c3301", false},
      {"{3f2504e0-4f89-41d3-9a0c-0305e82c330}", false},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c330g", false},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c33011", false},
      {"3f2504e0+4f89-41d3-9a0c-0305e82c3301", false},
      {"00000000-0000-0000-0000-00000000000f", false},
      {"fFfFfFfF-ffff-FFFF-ffff-ffffffffffff", true},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c-301", false},
      {"3f2504e0-4f89-41d3-9a0c-0305e82c\xC3\xA9\x30", false},
  };
  // Accepted ids are hyphenated 8-4-4-4-12 hex in upper, lower or mixed case, with version digit
  // 1, 4 or 8 and variant digit 9 or b among those tried, plus the all-zero and all-f ids. Version
  // 0 or 9 and variant c or 7 are refused, and changing the last all-zero digit to f loses that
  // exception.
  for (const auto& c : cases) EXPECT_EQ(is_canonical_uuid(c.text), c.valid) << c.text;
}

TEST(LogDocumentTest, ZoneNames) {
  // Zone names must match the database exactly: case matters, link names such as
  // America/Argentina/ComodRivadavia count, and a "posix/" prefix, an empty name or a
  // 101-character name do not.
  EXPECT_TRUE(time_zone_known("UTC"));
  EXPECT_TRUE(time_zone_known("Etc/UTC"));
  EXPECT_TRUE(time_zone_known("America/Argentina/ComodRivadavia"));
  EXPECT_FALSE(time_zone_known("utc"));
  EXPECT_FALSE(time_zone_known("Etc/utc"));
  EXPECT_FALSE(time_zone_known(""));
  EXPECT_FALSE(time_zone_known("posix/UTC"));
  EXPECT_FALSE(time_zone_known(std::string(101, 'A')));
}

TEST(LogDatesTest, DatesAndLocalDates) {
  using std::chrono::sys_days;
  using namespace std::chrono;
  // Both ends of the accepted range parse. Each bad text fails one rule: a year past the range, an
  // impossible day or month, a zero field, a sign, wrong separators or width, extra characters, or
  // emptiness.
  EXPECT_EQ(parse_log_date_text("2099-12-31"), sys_days(year(2099) / 12 / 31));
  EXPECT_EQ(parse_log_date_text("1970-01-01"), sys_days(year(1970) / 1 / 1));
  for (const char* bad : {"2100-01-01", "2024-02-30", "2024-13-01", "2024-00-10", "2024-01-00",
                          "+024-01-01", "2024-01-1 ", "2024/01/01", "20240101", "2024-01-011", ""}) {
    EXPECT_FALSE(parse_log_date_text(bad).has_value()) << bad;
  }
  // A JSON number is refused even when its digits spell a valid date, so dates are read only from
  // strings.
  EXPECT_FALSE(parse_log_date(Json(20240101)).has_value());
  // kNow falls on one date in UTC and already on the next in Pacific/Kiritimati, which the
  // daily-log zone cases above rely on.
  EXPECT_EQ(local_date_in_zone(kNow, "UTC"), sys_days(year(2024) / 5 / 31));
  EXPECT_EQ(local_date_in_zone(kNow, "Pacific/Kiritimati"), sys_days(year(2024) / 6 / 1));
  // 23:59:59.999 keeps its whole second: still the same day.
  EXPECT_EQ(local_date_in_zone(1'717'199'999'999, "UTC"), sys_days(year(2024) / 5 / 31));
  // One millisecond later starts the next UTC day.
  EXPECT_EQ(local_date_in_zone(1'717'200'000'000, "UTC"), sys_days(year(2024) / 6 / 1));
  // Daylight-saving time: 2024-03-31T00:30Z is 01:30 in Paris, 2024-03-30T23:30Z is 00:30.
  EXPECT_EQ(local_date_in_zone(1'711'845'000'000, "Europe/Paris"), sys_days(year(2024) / 3 / 31));
  // An unknown zone yields no date rather than one in UTC.
  EXPECT_FALSE(local_date_in_zone(kNow, "Mars/Olympus").has_value());
}

TEST(LogDatesTest, ZonesAndLinksConvert) {
  // The name table and the conversion read the same tz database.
  std::size_t converted = 0;
  // The links US/Pacific, Etc/UTC and America/Argentina/ComodRivadavia must convert as well as be
  // known names.
  for (const char* zone : {"UTC", "Etc/UTC", "Europe/Paris", "US/Pacific", "America/Argentina/ComodRivadavia"}) {
    converted += local_date_in_zone(kNow, zone).has_value();
  }
  // If any one zone failed to convert, the count would be 4.
  EXPECT_EQ(converted, 5u);
}

}  // namespace
}  // namespace orvane::logging
