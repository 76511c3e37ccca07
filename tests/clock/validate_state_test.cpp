// The settings document's check, one mutation of a valid document per row.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "clock/settings_document.h"
#include "clock/validate_state.h"
#include "fixtures.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;


// One table row holds a label for failure messages, an edit applied to a fresh value, and the
// verdict validate_state should give.
struct Mutation {
  const char* name;
  // In the first table it edits the whole document; in SessionRules it fills an empty Json with
  // the sessions array.
  std::function<void(Json&)> change;
  bool valid;
};

// Returns a reference, so a row's edit lands in the document itself.
Json& prefs(Json& d) { return d["preferences"]; }

// Each row changes one thing in valid_document, so a refusal is caused by that change alone.
// schemaVersion must be the integer 1, not 1.0, -0 or text. Unknown keys are refused at every
// level. schedule and lastKnownTimeZone may be null but must be present. Sessions are refused
// while history is off.
TEST(ValidateStateTest, MutationsOfAValidDocument) {
  const Mutation cases[] = {
      {"unchanged", [](Json&) {}, true},
      // Versions and number kinds.
      {"schemaVersion 2", [](Json& d) { d["schemaVersion"] = 2; }, false},
      {"schemaVersion 1.0", [](Json& d) { d["schemaVersion"] = 1.0; }, false},
      {"schemaVersion 256", [](Json& d) { d["schemaVersion"] = 256; }, false},
      {"schemaVersion \"1\"", [](Json& d) { d["schemaVersion"] = "1"; }, false},
      {"schemaVersion -0", [](Json& d) { d["schemaVersion"] = parse("-0"); }, false},
      {"preferences schemaVersion 2", [](Json& d) { prefs(d)["schemaVersion"] = 2; }, false},
      // Members: unknown anywhere, missing where required or nullable.
      {"extra top-level key", [](Json& d) { d["extra"] = 1; }, false},
      {"extra key in display", [](Json& d) { prefs(d)["display"]["x"] = 1; }, false},
      {"extra key in schedule", [](Json& d) { prefs(d)["schedule"]["x"] = 1; }, false},
      {"schedule missing", [](Json& d) { prefs(d).erase("schedule"); }, false},
      {"schedule null", [](Json& d) { prefs(d)["schedule"] = nullptr; }, true},
      {"lastKnownTimeZone missing", [](Json& d) { prefs(d).erase("lastKnownTimeZone"); }, false},
      {"lastKnownTimeZone null", [](Json& d) { prefs(d)["lastKnownTimeZone"] = nullptr; }, true},
      {"quietHours missing", [](Json& d) { prefs(d)["sound"].erase("quietHours"); }, false},
      {"sessions missing", [](Json& d) { d.erase("sessions"); }, false},
      {"document null", [](Json& d) { d = nullptr; }, false},
      {"document a number", [](Json& d) { d = 5; }, false},
      // Schedule and quiet-hours rules.
      {"eatingStart equals eatingEnd", [](Json& d) { prefs(d)["schedule"]["eatingEnd"] = "12:00"; }, false},
      {"window past midnight", [](Json& d) {
         // An end earlier than the start is accepted as a window crossing midnight. Only a start
         // equal to the end is refused.
         prefs(d)["schedule"]["eatingStart"] = "22:00";
         prefs(d)["schedule"]["eatingEnd"] = "06:00";
       }, true},
      {"policy other than follow-device", [](Json& d) { prefs(d)["schedule"]["timeZonePolicy"] = "fixed"; }, false},
      {"enabled as text", [](Json& d) { prefs(d)["schedule"]["enabled"] = "true"; }, false},
      {"quiet hours past midnight", [](Json& d) { prefs(d)["sound"]["quietHours"] = parse(R"({"start":"22:00","end":"07:00"})"); }, true},
      {"quiet hours equal", [](Json& d) { prefs(d)["sound"]["quietHours"] = parse(R"({"start":"22:00","end":"22:00"})"); }, false},
      // Clock times.
      {"time 7:00", [](Json& d) { prefs(d)["schedule"]["eatingStart"] = "7:00"; }, false},
      {"time 24:00", [](Json& d) { prefs(d)["schedule"]["eatingStart"] = "24:00"; }, false},
      {"time 12:60", [](Json& d) { prefs(d)["schedule"]["eatingStart"] = "12:60"; }, false},
      {"time 12-00", [](Json& d) { prefs(d)["schedule"]["eatingStart"] = "12-00"; }, false},
      {"time full-width digits", [](Json& d) { prefs(d)["schedule"]["eatingStart"] = "\xEF\xBC\x91\xEF\xBC\x92:00"; }, false},
      {"time 00:00 and 23:59", [](Json& d) {
         // Both ends of the clock range pass, so hours run 00 to 23 and minutes 00 to 59, always
         // as two ASCII digits each.
         prefs(d)["schedule"]["eatingStart"] = "00:00";
         prefs(d)["schedule"]["eatingEnd"] = "23:59";
       }, true},
      // Zones.
      {"zone UTC", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "UTC"; }, true},
      {"zone backward link", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "Asia/Calcutta"; }, true},
      {"zone lower case", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "europe/paris"; }, false},
      {"zone offset", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "+02:00"; }, false},
      {"zone empty", [](Json& d) { prefs(d)["lastKnownTimeZone"] = ""; }, false},
      {"zone localtime", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "localtime"; }, false},
      {"zone posix/UTC", [](Json& d) { prefs(d)["lastKnownTimeZone"] = "posix/UTC"; }, false},
      // Display and sound.
      {"theme unknown", [](Json& d) { prefs(d)["display"]["theme"] = "blue"; }, false},
      {"timeFormat 24-hour", [](Json& d) { prefs(d)["display"]["timeFormat"] = "24-hour"; }, true},
      {"volume 0", [](Json& d) { prefs(d)["sound"]["volume"] = 0; }, true},
      {"volume integer 1", [](Json& d) { prefs(d)["sound"]["volume"] = 1; }, true},
      {"volume -0.0", [](Json& d) { prefs(d)["sound"]["volume"] = -0.0; }, true},
      {"volume 1.0000001", [](Json& d) { prefs(d)["sound"]["volume"] = 1.0000001; }, false},
      {"volume -0.0000001", [](Json& d) { prefs(d)["sound"]["volume"] = -0.0000001; }, false},
      {"volume as text", [](Json& d) { prefs(d)["sound"]["volume"] = "0.5"; }, false},
      {"tone unknown", [](Json& d) { prefs(d)["sound"]["fastingStartTone"] = "beep"; }, false},
      // Choices.
      {"rememberSettings false", [](Json& d) { prefs(d)["storage"]["rememberSettings"] = false; }, false},
      {"historyEnabled true, no sessions", [](Json& d) { prefs(d)["storage"]["historyEnabled"] = true; }, true},
      {"sessions without history", [](Json& d) { d["sessions"] = Json::array({ended_session(1, 1000, 2000)}); }, false},
  };
  // A fresh copy for each row keeps one row's edit from leaking into the next.
  for (const Mutation& c : cases) {
    Json document = valid_document();
    c.change(document);
    // Only the sessions row involves times, so kNow matters to none of the other rows.
    EXPECT_EQ(validate_state(document, kNow), c.valid) << c.name;
  }
}

// An ended session needs endedAtMs strictly after its start. A recording session must omit the key
// entirely. No time may lie after now. Sorted by start, sessions may touch but not overlap, and
// both starts and ids must be distinct.
TEST(ValidateStateTest, SessionRules) {
  // t lies 1,000,000 ms before kNow, so t + 20 is still well in the past.
  const std::uint64_t t = kNow - 1'000'000;
  // The lambdas capture t by reference; each one replaces the empty Json with a sessions array.
  const Mutation cases[] = {
      {"one ended session", [&](Json& s) { s = Json::array({ended_session(1, t, t + 10)}); }, true},
      {"recording without end key", [&](Json& s) { s = Json::array({recording_session(1, t)}); }, true},
      {"recording with endedAtMs null", [&](Json& s) {
         s = Json::array({recording_session(1, t)});
         // A null endedAtMs is refused even on a recording session; only an absent key means the
         // session is still running.
         s[0]["endedAtMs"] = nullptr;
       }, false},
      {"ended without endedAtMs", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0].erase("endedAtMs");
       }, false},
      {"ended with endedAtMs null", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["endedAtMs"] = nullptr;
       }, false},
      {"end equals start", [&](Json& s) { s = Json::array({ended_session(1, t, t)}); }, false},
      {"started exactly now", [&](Json& s) { s = Json::array({recording_session(1, kNow)}); }, true},
      {"started 1 ms after now", [&](Json& s) { s = Json::array({recording_session(1, kNow + 1)}); }, false},
      {"ended exactly now", [&](Json& s) { s = Json::array({ended_session(1, t, kNow)}); }, true},
      {"ended 1 ms after now", [&](Json& s) { s = Json::array({ended_session(1, t, kNow + 1)}); }, false},
      {"end equals next start", [&](Json& s) {
         // Touching sessions are allowed: the first ends at t + 10 and the next starts at t + 10.
         s = Json::array({ended_session(1, t, t + 10), ended_session(2, t + 10, t + 20)});
       }, true},
      {"end 1 ms after next start", [&](Json& s) {
         // Ending at t + 11 overlaps the next session, which starts at t + 10, by 1 ms.
         s = Json::array({ended_session(1, t, t + 11), ended_session(2, t + 10, t + 20)});
       }, false},
      {"array order does not matter", [&](Json& s) {
         // Overlap is judged in order of startedAtMs, not array position.
         s = Json::array({ended_session(2, t + 10, t + 20), ended_session(1, t, t + 10)});
       }, true},
      {"recording followed by another session", [&](Json& s) {
         // The recording session starts at t, before the ended one at t + 10, so it is not the
         // latest. Only the latest session may still be recording.
         s = Json::array({ended_session(2, t + 10, t + 20), recording_session(1, t)});
       }, false},
      {"recording last", [&](Json& s) {
         s = Json::array({recording_session(2, t + 10), ended_session(1, t, t + 10)});
       }, true},
      {"same start", [&](Json& s) {
         // Sessions with equal starts are refused even though neither one has zero length.
         s = Json::array({ended_session(1, t, t + 10), ended_session(2, t, t + 20)});
       }, false},
      {"same id", [&](Json& s) {
         // A repeated id is refused even though the two spans only touch.
         s = Json::array({ended_session(1, t, t + 10), ended_session(1, t + 10, t + 20)});
       }, false},
      {"ids differing in case are distinct", [&](Json& s) {
         // Ids are compared as exact text, so two ids that differ only in letter case count as
         // distinct. The fixture ids are overwritten here.
         s = Json::array({ended_session(0, t, t + 10), ended_session(0, t + 10, t + 20)});
         s[0]["id"] = "abcdef00-0000-4000-8000-000000000000";
         s[1]["id"] = "ABCDEF00-0000-4000-8000-000000000000";
       }, true},
      {"id 32 hex digits", [&](Json& s) {
         // Besides the hyphenated form, 32 bare hex digits, braces, and a urn:uuid prefix in
         // either case are accepted.
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["id"] = "0123456789abcdefABCDEF0123456789";
       }, true},
      {"id in braces", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["id"] = "{01234567-89ab-cdef-0123-456789abcdef}";
       }, true},
      {"id URN with upper-case prefix", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["id"] = "URN:UUID:01234567-89ab-cdef-0123-456789abcdef";
       }, true},
      {"id with a g", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["id"] = "01234567-89ab-cdef-0123-456789abcdeg";
       }, false},
      {"id hyphens misplaced", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         // Hyphens must split the digits into groups of 8, 4, 4, 4 and 12; here the first group
         // has 7.
         s[0]["id"] = "0123456-789ab-cdef-0123-456789abcdef";
       }, false},
      {"status unknown", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["status"] = "paused";
       }, false},
      {"snapshot with equal times", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["scheduleSnapshot"]["eatingEnd"] = "12:00";
       }, false},
      {"session zone unknown", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["timeZone"] = "Mars/Olympus";
       }, false},
      {"startedAtMs negative", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         // startedAtMs must be a non-negative integer. Both -1 and 1.5 are refused.
         s[0]["startedAtMs"] = -1;
       }, false},
      {"startedAtMs fraction", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["startedAtMs"] = 1.5;
       }, false},
      {"session extra key", [&](Json& s) {
         s = Json::array({ended_session(1, t, t + 10)});
         s[0]["note"] = "x";
       }, false},
  };
  for (const Mutation& c : cases) {
    Json sessions;
    c.change(sessions);
    // with_sessions puts the row's array into a fresh valid document.
    EXPECT_EQ(validate_state(with_sessions(valid_document(), sessions), kNow), c.valid) << c.name;
  }
}

TEST(ValidateStateTest, TheClockMovingBackInvalidatesAndForwardRestores) {
  // The session ends exactly at kNow, the latest end still accepted.
  const Json document = with_sessions(valid_document(), Json::array({ended_session(1, kNow - 10, kNow)}));
  EXPECT_TRUE(validate_state(document, kNow));
  // Moving now back 1 ms puts endedAtMs in the future. Validity depends on the now passed in, so
  // the same stored document can turn invalid and become valid again.
  EXPECT_FALSE(validate_state(document, kNow - 1));
  EXPECT_TRUE(validate_state(document, kNow + 1));
}

TEST(ValidateStateTest, TimesBeyond2099AreRefusedWhateverNowSays) {
  // far_now lies past kLastMs, so now alone would accept these times. The kLastMs cap is a
  // separate rule: an end equal to kLastMs passes, and kLastMs + 1 does not.
  const std::uint64_t far_now = kLastMs + 1'000;
  EXPECT_TRUE(validate_state(with_sessions(valid_document(), Json::array({ended_session(1, kLastMs - 1, kLastMs)})), far_now));
  EXPECT_FALSE(validate_state(with_sessions(valid_document(), Json::array({ended_session(1, kLastMs, kLastMs + 1)})), far_now));
  // A start past kLastMs is refused too, not only an end.
  EXPECT_FALSE(validate_state(with_sessions(valid_document(), Json::array({recording_session(1, kLastMs + 1)})), far_now));
}

TEST(ValidateStateTest, SessionCountLimit) {
  auto sessions_of = [](int count) {
    Json sessions = Json::array();
    for (int i = 0; i < count; ++i) {
      // Session i runs from 1000 + 10i to 1005 + 10i; for example, i = 2 spans 1020 to 1025. The 5
      // ms gaps keep the spans apart, so only the count can fail.
      sessions.push_back(ended_session(i, 1000 + 10 * static_cast<std::uint64_t>(i), 1005 + 10 * static_cast<std::uint64_t>(i)));
    }
    return sessions;
  };
  // 1000 sessions pass and 1001 are refused.
  EXPECT_TRUE(validate_state(with_sessions(valid_document(), sessions_of(1000)), kNow));
  EXPECT_FALSE(validate_state(with_sessions(valid_document(), sessions_of(1001)), kNow));
}

// No valid document can reach the 1 MiB limit (every text member is bounded),
// so what is tested here is the other half of the rule: the size is that of
// the compact form, and white space the page sent does not count.
TEST(ValidateStateTest, WhiteSpaceInTheSentTextDoesNotCount) {
  // dump() with no indent gives the compact form whose size the rule measures.
  const std::string compact = valid_document().dump();
  std::string padded;
  for (char c : compact) {
    padded.push_back(c);
    // 60000 spaces after each comma or brace push the text well past kMaxDocumentBytes, which the
    // next line confirms.
    if (c == ',' || c == '{') padded.append(60000, ' ');  // never inside a string here
  }
  ASSERT_GT(padded.size(), kMaxDocumentBytes);
  // Strict parsing still accepts white space between tokens.
  auto document = parse_json_strict(padded);
  ASSERT_TRUE(document.ok());
  // It passes because the size is measured on the compact form, not on the padded text.
  EXPECT_TRUE(validate_state(*document, kNow));
}

}  // namespace
}  // namespace orvane::clock
