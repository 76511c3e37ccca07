// Reading the page's reminder plan and the rules that guard its replacement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/reminder_plan.h"
#include "support/json.h"

namespace orvane::clock {
namespace {

using namespace std::string_literals;

// A fixed current time in milliseconds. The replace_plan cases set their due times as offsets from
// it, so the boundaries below are exact.
constexpr std::uint64_t kNow = 1'800'000'000'000;

// Parses strictly. Bad text records a test failure and yields a default-constructed Json, which
// read_reminders then has to handle on its own.
Json parse(std::string_view text) {
  auto value = parse_json_strict(text);
  EXPECT_TRUE(value.ok()) << text;
  return value ? *value : Json();
}

// The first item uses the object form with a string kind. The second uses the array form [id,
// atMs, audible, kind] with the kind as a one-key object whose value is null. An atMs of
// 18446744073709551615 is the uint64 maximum, so it proves the full unsigned range reads back
// unchanged.
TEST(ReadReminders, AcceptsBothFormsAndBothKindForms) {
  auto read = read_reminders(parse(
      R"([{"id":"x","atMs":5,"audible":true,"kind":"eating-ending"},)"
      R"(["y",18446744073709551615,false,{"fasting-start":null}]])"));
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].id, "x");
  EXPECT_EQ((*read)[0].at_ms, 5u);
  EXPECT_TRUE((*read)[0].audible);
  EXPECT_EQ((*read)[0].kind, ReminderKind::EatingEnding);
  EXPECT_EQ((*read)[1].at_ms, 18446744073709551615u);
  EXPECT_EQ((*read)[1].kind, ReminderKind::FastingStart);
}

// Each entry must be refused on its own. The cases cover a missing or extra key, a three- or
// five-element array, and a negative, fractional or exponent atMs. They also cover
// 18446744073709551616 (one past the uint64 maximum), wrongly typed fields, a wrong letter case,
// and a kind object that has a non-null value or two keys.
TEST(ReadReminders, RefusesMalformedItems) {
  const char* refused[] = {
      R"({"id":"x"})",  // not an array
      R"([{"id":"x","atMs":5,"audible":true}])",
      R"([{"id":"x","atMs":5,"audible":true,"kind":"eating-start","extra":1}])",
      R"([["x",5,true]])",
      R"([["x",5,true,"eating-start",1]])",
      R"([{"id":"x","atMs":-1,"audible":true,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":5.5,"audible":true,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":5e3,"audible":true,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":18446744073709551616,"audible":true,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":"5","audible":true,"kind":"eating-start"}])",
      R"([{"id":1,"atMs":5,"audible":true,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":5,"audible":1,"kind":"eating-start"}])",
      R"([{"id":"x","atMs":5,"audible":true,"kind":"Eating-start"}])",
      R"([{"id":"x","atMs":5,"audible":true,"kind":{"eating-start":1}}])",
      R"([{"id":"x","atMs":5,"audible":true,"kind":{"eating-start":null,"fasting-start":null}}])",
      R"([{"id":"x","atMs":5,"audible":true,"kind":0}])",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(read_reminders(parse(text)).ok()) << text;
  }
}

// The error for an unknown kind must list all three accepted names, whatever order it puts them
// in.
TEST(ReadReminders, AnUnknownKindNamesTheThreeValues) {
  auto read = read_reminder_kind(Json("lunch"));
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().find("eating-start"), std::string::npos);
  EXPECT_NE(read.error().find("eating-ending"), std::string::npos);
  EXPECT_NE(read.error().find("fasting-start"), std::string::npos);
}

// A silent EatingStart reminder. Only the id and the due time vary between cases.
Reminder item(std::string id, std::uint64_t at_ms) {
  return Reminder{std::move(id), at_ms, false, ReminderKind::EatingStart};
}

// The zone check handed to replace_plan accepts exactly these two names. "europe/paris" and
// "Mars/Olympus" fail it, and so does "Europe/Paris\0": as a string_view it holds 13 bytes and
// compares unequal.
bool known(std::string_view zone) { return zone == "Europe/Paris" || zone == "America/New_York"; }

// Makes ids r0, r1, … that are distinct and due at kNow+1+i, all in the future and within a week.
// The 32 and 33 cases therefore differ only in their count.
std::vector<Reminder> many(std::size_t count) {
  std::vector<Reminder> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back(item("r" + std::to_string(i), kNow + 1 + i));
  return items;
}

// The limits tested are at most 32 items, a due time strictly after now and at most 604,800,000 ms
// (seven days) ahead, and ids of 1 to 250 bytes. Ids may not repeat, and ids are compared over all
// their bytes, NULs included.
TEST(ReplacePlan, GuardsEveryRuleAndLeavesThePlanOnRefusal) {
  const std::string three_byte_char = "\xE2\x82\xAC";  // one character, three bytes
  std::string id_252;
  // 84 characters of three bytes each make 252 bytes. The id is refused because the limit counts
  // bytes, not characters.
  for (int i = 0; i < 84; ++i) id_252 += three_byte_char;
  struct Case {
    const char* name;
    std::vector<Reminder> items;
    std::string zone;
    bool accepted;
  } cases[] = {
      {"32 items", many(32), "Europe/Paris", true},
      {"33 items", many(33), "Europe/Paris", false},
      {"empty plan", {}, "Europe/Paris", true},
      {"empty plan without a zone", {}, "", false},
      {"zone in the wrong letter case", {}, "europe/paris", false},
      {"unknown zone", {}, "Mars/Olympus", false},
      {"due now", {item("a", kNow)}, "Europe/Paris", false},
      {"due in the past", {item("a", kNow - 1)}, "Europe/Paris", false},
      {"due in seven days", {item("a", kNow + 604'800'000)}, "Europe/Paris", true},
      {"due in seven days and 1 ms", {item("a", kNow + 604'800'001)}, "Europe/Paris", false},
      {"id of 250 bytes", {item(std::string(250, 'i'), kNow + 1)}, "Europe/Paris", true},
      {"id of 251 bytes", {item(std::string(251, 'i'), kNow + 1)}, "Europe/Paris", false},
      {"id of 84 characters and 252 bytes", {item(id_252, kNow + 1)}, "Europe/Paris", false},
      {"empty id", {item("", kNow + 1)}, "Europe/Paris", false},
      {"repeated id", {item("a", kNow + 1), item("a", kNow + 2)}, "Europe/Paris", false},
      {"ids that differ only after a NUL", {item("a\0x"s, kNow + 1), item("a\0y"s, kNow + 2)}, "Europe/Paris", true},
      {"an id and the same id with a NUL after it", {item("a", kNow + 1), item("a\0"s, kNow + 2)}, "Europe/Paris", true},
      {"repeated id holding a NUL", {item("a\0x"s, kNow + 1), item("a\0x"s, kNow + 2)}, "Europe/Paris", false},
      {"known zone followed by a NUL", {}, "Europe/Paris\0"s, false},
  };
  // Each case starts from a plan with an "old" item, a zone and a last tick of 7. A refusal must
  // leave all three untouched.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReminderPlan plan;
    plan.items = {item("old", kNow + 5)};
    plan.zone = "America/New_York";
    plan.last_tick_ms = 7;
    // The size is taken before the move, because c.items is moved from in the call.
    const std::size_t count = c.items.size();
    auto replaced = replace_plan(plan, std::move(c.items), c.zone, kNow, known);
    EXPECT_EQ(replaced.ok(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(plan.items.size(), count);
      EXPECT_EQ(plan.zone, c.zone);
      // On acceptance, the last tick is set to the `now` passed in.
      EXPECT_EQ(plan.last_tick_ms, kNow);
    } else {
      // Every refusal reports the same error text, whichever rule it broke.
      EXPECT_EQ(replaced.error(), "invalid-data");
      ASSERT_EQ(plan.items.size(), 1u);
      EXPECT_EQ(plan.items[0].id, "old");
      EXPECT_EQ(plan.zone, "America/New_York");
      EXPECT_EQ(plan.last_tick_ms, 7u);
    }
  }
}

// b1 and b2 share a due time and must keep their input order, so the sort must be stable.
TEST(ReplacePlan, SortsByDueTimeKeepingTheOrderOfEqualTimes) {
  ReminderPlan plan;
  ASSERT_TRUE(replace_plan(plan, {item("c", kNow + 30), item("b1", kNow + 20), item("a", kNow + 10),
                                  item("b2", kNow + 20)},
                           "Europe/Paris", kNow, known));
  std::vector<std::string> order;
  for (const Reminder& r : plan.items) order.push_back(r.id);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b1", "b2", "c"}));
}

// At 64 delivered ids the set is kept whole. At 65 it is emptied entirely rather than trimmed.
TEST(ReplacePlan, ForgetsDeliveredIdsOnlyBeyondSixtyFour) {
  for (std::size_t delivered : {64u, 65u}) {
    SCOPED_TRACE(delivered);
    ReminderPlan plan;
    for (std::size_t i = 0; i < delivered; ++i) plan.delivered_ids.insert("d" + std::to_string(i));
    ASSERT_TRUE(replace_plan(plan, {}, "Europe/Paris", kNow, known));
    EXPECT_EQ(plan.delivered_ids.size(), delivered == 64 ? 64u : 0u);
  }
}

// The FastingStart title really does read "Eating window has ended". Its body names the fasting
// window instead.
TEST(ReminderTexts, EachKindHasItsTitleAndBody) {
  EXPECT_EQ(reminder_title(ReminderKind::EatingStart), "Eating window is open");
  EXPECT_EQ(reminder_body(ReminderKind::EatingStart), "Your scheduled eating window has started.");
  EXPECT_EQ(reminder_title(ReminderKind::EatingEnding), "Eating window ends in 1 hour");
  EXPECT_EQ(reminder_body(ReminderKind::EatingEnding), "Your scheduled eating window closes in one hour.");
  EXPECT_EQ(reminder_title(ReminderKind::FastingStart), "Eating window has ended");
  EXPECT_EQ(reminder_body(ReminderKind::FastingStart), "Your scheduled fasting window has started.");
}

}  // namespace
}  // namespace orvane::clock
