// Window, tray, page-load and session events, the update status and the
// reminder plan through the program's real handlers and the headless shell.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../app/app_fixture.h"
#include "app/app_handlers.h"
#include "support/clocks.h"
#include "support/time_zones.h"

namespace orvane::app {
namespace {

using desktop_updates::Phase;

// The status of a freshly built state, as the page receives it through the update command.
constexpr char kIdleStatus[] =
    R"({"phase":"idle","currentVersion":"0.1.3","version":null,"notes":null,"token":null,)"
    R"("downloaded":0,"total":null,"error":null})";

using testing::vault_open;

class DesktopEventsTest : public testing::AppFixture {
 protected:
  // Builds the headless shell over the program's real handlers. The session-watch flags are set
  // before prepare(), and the result of prepare() is kept in `prepared_`.
  shell::HeadlessShell& start_program(bool session_watch_works = true, bool answers_later = false) {
    context_.config = &config_;
    shell_ = std::make_unique<shell::HeadlessShell>(config_, app_handlers(context_));
    shell_->session_watch_works = session_watch_works;
    shell_->session_watch_answers_later = answers_later;
    prepared_ = shell_->prepare();
    EXPECT_TRUE(prepared_.ok()) << prepared_.error();
    return *shell_;
  }

  int count(const std::string& event) {
    int n = 0;
    // Each event whose name matches adds 1, since a true comparison counts as 1.
    for (const auto& e : shell_->emitted()) n += e.event == event;
    return n;
  }
  // How many times the private log was reported as locked.
  int invalidations() { return count("logging-invalidated"); }

  void set_background(bool on) {
    // Sets only the background option as asked; notifications stay on and autostart stays off.
    auto answer = call("set_desktop_options",
                       Json::parse(std::string(R"({"options":{"background":)") +
                                   (on ? "true" : "false") + R"(,"notifications":true,"autostart":false}})"));
    ASSERT_TRUE(answer.ok) << answer.error;
  }

  // Writes the phase directly, under the update state's lock, without going through a command.
  void set_phase(Phase phase) {
    MutexLock lock(context_.updates->mutex);
    context_.updates->status.phase = phase;
  }
  std::string status_text() {
    // Reads the status through the same command the page uses, then turns it back into JSON text.
    auto answer = call("desktop_update", Json::parse(R"({"request":{"op":"status"}})"));
    EXPECT_TRUE(answer.ok) << answer.error;
    return to_json_text(answer.value);
  }
};

// With background off, a close ends the program with 0 and locks the log at least once.
TEST_F(DesktopEventsTest, CloseWithBackgroundOffLocksTheLogAndEndsWithZero) {
  auto& shell = start_program();
  const int before = invalidations();
  shell.request_close();
  EXPECT_EQ(shell.exit_code(), 0);
  EXPECT_GE(invalidations(), before + 1);
}

TEST_F(DesktopEventsTest, CloseWithBackgroundOnHidesAndTheTrayBringsTheWindowBack) {
  auto& shell = start_program();
  set_background(true);
  const int before = invalidations();
  // With background on, the close is prevented, the window is hidden, the program keeps running
  // and the log is locked exactly once.
  const shell::WindowEvent event = shell.request_close();
  EXPECT_TRUE(event.prevent_close);
  ASSERT_NE(shell.window(), nullptr);
  EXPECT_FALSE(shell.window()->visible);
  EXPECT_FALSE(shell.exit_code().has_value());
  EXPECT_EQ(invalidations(), before + 1);

  shell.window()->calls.clear();
  shell.choose_tray_item("show");
  // "show" shows the window and then focuses it, in that order.
  EXPECT_EQ(shell.window()->calls, (std::vector<std::string>{"show", "focus"}));
  EXPECT_TRUE(shell.window()->visible);
  shell.choose_tray_item("Show");  // ids compare exactly
  // Nothing is installing, so quit ends the program with 0.
  shell.choose_tray_item("quit");
  EXPECT_EQ(shell.exit_code(), 0);
}

TEST_F(DesktopEventsTest, TheTrayOffersOpenClockAndQuit) {
  auto& shell = start_program();
  ASSERT_TRUE(shell.tray.has_value());
  EXPECT_EQ(shell.tray->title, "Orvane");
  ASSERT_EQ(shell.tray->items.size(), 2u);
  EXPECT_EQ(shell.tray->items[0].id, "show");
  EXPECT_EQ(shell.tray->items[0].label, "Open clock");
  EXPECT_EQ(shell.tray->items[1].id, "quit");
  EXPECT_EQ(shell.tray->items[1].label, "Quit");
}

// While installing, the close, the tray's quit and quit_app are all held back. quit_app still
// answers ok with null, the window stays visible and the log is not locked.
TEST_F(DesktopEventsTest, WhileInstallingCloseAndQuitAreRefusedAndTheLogStaysAsItIs) {
  auto& shell = start_program();
  set_phase(Phase::Installing);
  const int before = invalidations();
  EXPECT_TRUE(shell.request_close().prevent_close);
  shell.choose_tray_item("quit");
  auto quit = call("quit_app");
  EXPECT_TRUE(quit.ok);
  EXPECT_TRUE(quit.value.is_null());
  EXPECT_FALSE(shell.exit_code().has_value());
  EXPECT_EQ(invalidations(), before);
  ASSERT_NE(shell.window(), nullptr);
  EXPECT_TRUE(shell.window()->visible);
}

TEST_F(DesktopEventsTest, QuitAppEndsTheProgramWithZero) {
  start_program();
  EXPECT_TRUE(call("quit_app").ok);
  EXPECT_EQ(shell().exit_code(), 0);
}

// A page load turns a Ready state back to idle and drops the pending release without telling the
// page. While Installing, the phase is kept, yet the log is still locked.
TEST_F(DesktopEventsTest, APageLoadResetsTheUpdateStateUnlessInstallingAndAlwaysLocks) {
  auto& shell = start_program();
  {
    MutexLock lock(context_.updates->mutex);
    context_.updates->status.phase = Phase::Ready;
    context_.updates->status.token = "t";
    context_.updates->pending = desktop_updates::PendingUpdate{"t", {}, std::string("package")};
  }
  const int before = invalidations();
  const int update_events = count("desktop-update-state");
  shell.load_page();
  EXPECT_EQ(status_text(), kIdleStatus);
  {
    MutexLock lock(context_.updates->mutex);
    EXPECT_FALSE(context_.updates->pending.has_value());
  }
  EXPECT_EQ(invalidations(), before + 1);
  EXPECT_EQ(count("desktop-update-state"), update_events);  // the reset is silent

  set_phase(Phase::Installing);
  shell.load_page();
  EXPECT_NE(status_text().find(R"("phase":"installing")"), std::string::npos);
  EXPECT_EQ(invalidations(), before + 2);
}

TEST_F(DesktopEventsTest, SessionChangesLockTheLog) {
  auto& shell = start_program();
  EXPECT_TRUE(context_.private_logging->lock_hooks_ready);
  const std::uint64_t generation = context_.private_logging->generation;
  const int before = invalidations();
  // Each session change locks the log once and moves the generation by one: two changes give +2.
  shell.session_change("lock");
  shell.session_change("suspend");
  EXPECT_EQ(invalidations(), before + 2);
  EXPECT_EQ(context_.private_logging->generation, generation + 2);
  // The watch ends with the window.
  shell.destroy_window();
  const int after_destroy = invalidations();
  shell.session_change("resume");
  EXPECT_EQ(invalidations(), after_destroy);
}

TEST_F(DesktopEventsTest, WithoutSessionWatchThePrivateLogIsSwitchedOff) {
  // When the session watch fails, the lock hooks are not ready, the vault is not open, and the log
  // is locked once, with generation 1.
  start_program(/*session_watch_works=*/false);
  EXPECT_FALSE(context_.private_logging->lock_hooks_ready);
  EXPECT_FALSE(vault_open(*context_.private_logging));
  EXPECT_EQ(invalidations(), 1);
  EXPECT_EQ(context_.private_logging->generation, 1u);
}

// logind answers after set-up: until then the hooks are not ready, so
// nothing that relies on them runs; then either they are, or the private log
// is switched off as if watching had failed at once.
class SessionWatchSettlingTest : public DesktopEventsTest,
                                 public ::testing::WithParamInterface<bool> {};

// Until the watch settles, clear_state is refused with "failed" and nothing locks the log. Once it
// settles, a working watch opens the vault with no lock; a failing one leaves it closed after one
// lock.
TEST_P(SessionWatchSettlingTest, AfterStart) {
  const bool works = GetParam();
  start_program(works, /*answers_later=*/true);
  logging::PrivateLogging& logging = *context_.private_logging;
  EXPECT_FALSE(logging.lock_hooks_ready);
  auto cleared = call("clear_state", Json::parse(R"({"expected":"reset-invalid-state"})"));
  EXPECT_FALSE(cleared.ok);
  EXPECT_EQ(cleared.error, "failed");
  EXPECT_EQ(invalidations(), 0);

  shell_->settle_session_watch();
  EXPECT_EQ(logging.lock_hooks_ready, works);
  EXPECT_EQ(vault_open(logging), works);
  EXPECT_EQ(invalidations(), works ? 0 : 1);
}

// Runs the settling test once with a watch that works and once with one that fails.
INSTANTIATE_TEST_SUITE_P(WatchWorks, SessionWatchSettlingTest, ::testing::Values(true, false));

TEST_F(DesktopEventsTest, UpdateStatusRightAfterStart) {
  start_program();
  EXPECT_EQ(status_text(), kIdleStatus);
}

// An unknown extra field is tolerated on status but not on install. A missing, wrongly cased or
// non-string op, a request that is not an object, and a download without a string token are
// refused by the command layer. Well-formed download and install requests with an unknown token
// give "stale-update".
TEST_F(DesktopEventsTest, UpdateRequestsAreDecodedStrictly) {
  start_program();
  struct Case {
    const char* args;
    bool ok;
    const char* error;  // a code, or "" for the command layer's own text
  } cases[] = {
      {R"({"request":{"op":"status","extra":1}})", true, nullptr},
      {R"({"request":{}})", false, ""},
      {R"({"request":{"op":"Status"}})", false, ""},
      {R"({"request":{"op":3}})", false, ""},
      {R"({"request":"status"})", false, ""},
      {R"({"request":{"op":"download"}})", false, ""},
      {R"({"request":{"op":"download","token":1}})", false, ""},
      {R"({"request":{"op":"install","token":"t","extra":1}})", false, ""},
      {R"({"request":{"op":"download","token":"t"}})", false, "stale-update"},
      {R"({"request":{"op":"install","token":"t"}})", false, "stale-update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto answer = call("desktop_update", Json::parse(c.args));
    EXPECT_EQ(answer.ok, c.ok) << answer.error;
    // A null code means only `ok` is checked for that case.
    if (c.ok || c.error == nullptr) continue;
    if (*c.error != '\0') {
      EXPECT_EQ(answer.error, c.error);
    } else {
      EXPECT_NE(answer.error.find("desktop_update"), std::string::npos) << answer.error;
    }
  }
  // None of the requests moved the state away from idle.
  EXPECT_EQ(status_text(), kIdleStatus);
}

// A cancel while idle answers the idle status and tells the page once. While installing it is
// refused as "busy" and the page is not told again.
TEST_F(DesktopEventsTest, CancelAnswersIdleAndTellsThePageUnlessInstalling) {
  start_program();
  auto answer = call("desktop_update", Json::parse(R"({"request":{"op":"cancel"}})"));
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(to_json_text(answer.value), kIdleStatus);
  ASSERT_EQ(count("desktop-update-state"), 1);

  set_phase(Phase::Installing);
  answer = call("desktop_update", Json::parse(R"({"request":{"op":"cancel"}})"));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "busy");
  EXPECT_EQ(count("desktop-update-state"), 1);
}

Json plan_args(std::uint64_t at_ms, const std::string& zone) {
  Json args = Json::object();
  // Each item is a positional array: id, due time in ms, audible flag, and kind.
  args["items"] = Json::array({Json::array({"r1", at_ms, true, "eating-start"})});
  args["zone"] = zone;
  return args;
}

TEST_F(DesktopEventsTest, ReplaceRemindersThroughTheCommandRoad) {
  start_program();
  // A tick in a zone other than the plan's empties it; this test reads the
  // plan itself, so the reminder thread must not tick.
  context_.reminders->stop();
  // A due time 60 s after now.
  const std::uint64_t soon = now_ms() + 60'000;
  auto accepted = call("replace_reminders", plan_args(soon, "Europe/Paris"));
  ASSERT_TRUE(accepted.ok) << accepted.error;
  EXPECT_TRUE(accepted.value.is_null());
  {
    auto plan = context_.state->plan.lock();
    ASSERT_EQ(plan->items.size(), 1u);
    EXPECT_EQ(plan->zone, "Europe/Paris");
  }

  // Zone names are matched with their case, so the lower-case spelling is refused as data.
  auto refused = call("replace_reminders", plan_args(soon, "europe/paris"));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "invalid-data");
  // A zone is compared whole: a known name followed by a NUL is not known.
  EXPECT_EQ(call("replace_reminders", plan_args(soon, std::string("Europe/Paris\0", 13))).error,
            "invalid-data");

  Json extra = plan_args(soon, "Europe/Paris");
  // A fifth element in an item is a shape error that names "items", not "invalid-data".
  extra["items"][0].push_back(1);
  auto malformed = call("replace_reminders", extra);
  EXPECT_FALSE(malformed.ok);
  EXPECT_NE(malformed.error, "invalid-data");
  EXPECT_NE(malformed.error.find("items"), std::string::npos) << malformed.error;

  Json wrong_zone_kind = plan_args(soon, "Europe/Paris");
  // A zone that is not a string is likewise refused as a shape error.
  wrong_zone_kind["zone"] = 1;
  EXPECT_NE(call("replace_reminders", wrong_zone_kind).error, "invalid-data");

  // The refused calls leave the first accepted plan in place.
  EXPECT_EQ(context_.state->plan.lock()->items.size(), 1u);
}

TEST_F(DesktopEventsTest, TheHeartbeatCarriesTheSystemZone) {
  start_program();
  auto zone = system_zone_name();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls every 50 ms for up to 5 s until a heartbeat has been emitted.
  while (count("clock-heartbeat") == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const auto& e : shell().emitted()) {
    if (e.event != "clock-heartbeat") continue;
    // The payload is the system zone's name, or an empty string when the zone cannot be read.
    EXPECT_EQ(e.payload, Json(zone ? *zone : ""));
    // Only the first heartbeat is checked.
    return;
  }
  FAIL() << "no heartbeat within 5 s";
}

}  // namespace
}  // namespace orvane::app
