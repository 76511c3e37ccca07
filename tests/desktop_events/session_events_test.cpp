// Session and power changes as logind reports them, on a private bus with
// dbusmock's logind: which ones lock the private log, and when watching is
// impossible.

#include "shell/gtk/session_events.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "private_bus.h"

namespace orvane::shell::gtk {
namespace {

using orvane::testing::PrivateBus;

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kOurSession[] = "/org/freedesktop/login1/session/c1";

class SessionEventsTest : public ::testing::Test {
 protected:
  // Clears any inherited session id, so a test finds its session only through the mock, or by
  // setting the id itself.
  SessionEventsTest() { ::unsetenv("XDG_SESSION_ID"); }

  void start_logind_with_our_session(bool answers_by_pid = true) {
    // Starts dbusmock's logind template under the logind name and adds two sessions on seat0: c1,
    // which is ours, and c2, which belongs to another user.
    bus_.start_mock("logind", kLogind);
    unref(bus_.mock(kLogind, kManagerPath, "AddSession",
                    g_variant_new("(ssusb)", "c1", "seat0", 1000u, "someone", TRUE)));
    unref(bus_.mock(kLogind, kManagerPath, "AddSession",
                    g_variant_new("(ssusb)", "c2", "seat0", 1001u, "other", TRUE)));
    // Only then is GetSessionByPID added to answer c1's path; without it the session has to be
    // found some other way.
    if (answers_by_pid) {
      unref(bus_.mock(kLogind, kManagerPath, "AddMethod",
                      g_variant_new("(sssss)", kManager, "GetSessionByPID", "u", "o",
                                    "ret = '/org/freedesktop/login1/session/c1'")));
    }
  }

  // Starts a watch; its answer lands in `settled_`.
  std::unique_ptr<SessionEvents> start_watch() {
    // The first callback appends each reported event name to `seen_`; the second stores the
    // watch's outcome once.
    return SessionEvents::watch([this](std::string_view what) { seen_.emplace_back(what); },
                                [this](Result<void> watching) { settled_.emplace(std::move(watching)); });
  }
  // A watch that is in place, or null.
  std::unique_ptr<SessionEvents> watch() {
    auto events = start_watch();
    // Pumps the loop until the watch settles. It returns the watch only on success, so a failing
    // test stops at its ASSERT_NE instead of using a watch that is not in place.
    EXPECT_TRUE(PrivateBus::pump_until([&] { return settled_.has_value(); }));
    EXPECT_TRUE(settled_ && settled_->ok()) << (settled_ ? settled_->error() : "unsettled");
    return settled_ && settled_->ok() ? std::move(events) : nullptr;
  }
  // Whether watching fails, as it is settled.
  bool watching_fails() {
    auto events = start_watch();
    EXPECT_TRUE(PrivateBus::pump_until([&] { return settled_.has_value(); }));
    // True only when the watch settled with an error; a watch that never settles also gives false.
    return settled_ && !settled_->ok();
  }

  // logind's GetSessionByPID answers our session, but only once the test
  // lets it: it says when it was asked and then waits.
  void make_logind_answer_when_released() {
    // Unlike start_logind_with_our_session, this adds only c1, and its GetSessionByPID answer
    // hangs.
    bus_.start_mock("logind", kLogind);
    unref(bus_.mock(kLogind, kManagerPath, "AddSession",
                    g_variant_new("(ssusb)", "c1", "seat0", 1000u, "someone", TRUE)));
    // The mock's code creates `asked_` when the call arrives and answers c1's path once `release_`
    // exists.
    const std::string code =
        PrivateBus::hanging_method(asked_, release_, "'/org/freedesktop/login1/session/c1'");
    unref(bus_.mock(kLogind, kManagerPath, "AddMethod",
                    g_variant_new("(sssss)", kManager, "GetSessionByPID", "u", "o", code.c_str())));
  }

  // Has the mock object at `path` emit the signal; `args` is an `av` array, so each argument
  // arrives wrapped as a variant.
  void emit(const char* path, const char* interface, const char* member, const char* signature,
            GVariant* args) {
    unref(bus_.mock(kLogind, path, "EmitSignal",
                    g_variant_new("(sss@av)", interface, member, signature, args)));
  }
  // Changes properties of the Session interface on the mock object, which also lets a watcher see
  // the new values.
  void set_session_properties(const char* path, GVariant* properties) {
    unref(bus_.mock(kLogind, path, "UpdateProperties",
                    g_variant_new("(s@a{sv})", "org.freedesktop.login1.Session", properties)));
  }
  // Wraps each item as a variant in one `av` array, the form `emit` takes.
  static GVariant* values(std::initializer_list<GVariant*> items) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
    for (GVariant* item : items) g_variant_builder_add(&builder, "v", item);
    return g_variant_builder_end(&builder);
  }
  // A one-entry `a{sv}` dictionary for `set_session_properties`.
  static GVariant* property(const char* name, GVariant* value) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", name, value);
    return g_variant_builder_end(&builder);
  }
  // Replies from the bus may be null, so only a real variant is released.
  static void unref(GVariant* v) {
    if (v != nullptr) g_variant_unref(v);
  }

  PrivateBus bus_;
  std::vector<std::string> seen_;
  std::optional<Result<void>> settled_;
  // Both paths use `bus_.dir()`, so they must stay declared after `bus_`, which is built first.
  std::filesystem::path asked_ = bus_.dir() / "asked";
  std::filesystem::path release_ = bus_.dir() / "release";
};

// Each action maps to one event. PrepareForSleep true gives suspend and false gives resume; Lock
// gives lock and Unlock gives nothing. LockedHint true gives lock and false gives nothing. Active
// false gives disconnect and Active true gives nothing. Removing c1 gives log-off, and nothing
// about c2 counts.
TEST_F(SessionEventsTest, LockLogOffDisconnectSuspendAndResumeAreReportedUnlockIsNot) {
  start_logind_with_our_session();
  auto events = watch();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->session_path(), kOurSession);

  emit(kManagerPath, kManager, "PrepareForSleep", "b", values({g_variant_new_boolean(TRUE)}));
  emit(kManagerPath, kManager, "PrepareForSleep", "b", values({g_variant_new_boolean(FALSE)}));
  unref(bus_.call(kLogind, kOurSession, "org.freedesktop.login1.Session", "Lock", nullptr));
  unref(bus_.call(kLogind, kOurSession, "org.freedesktop.login1.Session", "Unlock", nullptr));
  set_session_properties(kOurSession, property("LockedHint", g_variant_new_boolean(TRUE)));
  set_session_properties(kOurSession, property("LockedHint", g_variant_new_boolean(FALSE)));
  set_session_properties(kOurSession, property("Active", g_variant_new_boolean(FALSE)));
  set_session_properties(kOurSession, property("Active", g_variant_new_boolean(TRUE)));
  // Another user's session changing means nothing to us.
  unref(bus_.call(kLogind, "/org/freedesktop/login1/session/c2", "org.freedesktop.login1.Session",
                  "Lock", nullptr));
  emit(kManagerPath, kManager, "SessionRemoved", "so",
       values({g_variant_new_string("c2"),
               g_variant_new_object_path("/org/freedesktop/login1/session/c2")}));
  emit(kManagerPath, kManager, "SessionRemoved", "so",
       values({g_variant_new_string("c1"), g_variant_new_object_path(kOurSession)}));

  const std::vector<std::string> expected{"suspend", "resume", "lock", "lock", "disconnect",
                                          "log-off"};
  // Waiting for the expected count alone would miss extra events that arrive later.
  EXPECT_TRUE(PrivateBus::pump_until([&] { return seen_.size() >= expected.size(); }));
  // A last, known signal: everything before it has been delivered.
  emit(kManagerPath, kManager, "PrepareForSleep", "b", values({g_variant_new_boolean(FALSE)}));
  EXPECT_TRUE(PrivateBus::pump_until([&] { return seen_.size() > expected.size(); }));
  // Drops the sentinel's "resume", so only the events before it are compared.
  seen_.pop_back();
  EXPECT_EQ(seen_, expected);
}

TEST_F(SessionEventsTest, NothingIsReportedOnceTheWatchEnds) {
  start_logind_with_our_session();
  auto events = watch();
  ASSERT_NE(events, nullptr);
  // Ends the watch before the signal is sent.
  events.reset();
  emit(kManagerPath, kManager, "PrepareForSleep", "b", values({g_variant_new_boolean(TRUE)}));
  // The condition never holds, so the loop runs until pump_until's own time limit.
  PrivateBus::pump_until([] { return false; });  // a few seconds of delivery
  EXPECT_TRUE(seen_.empty());
}

TEST_F(SessionEventsTest, FindsOurSessionByItsIdWhenNotByProcess) {
  // Without GetSessionByPID the process cannot be matched, so the session id set below is the only
  // way to find c1.
  start_logind_with_our_session(/*answers_by_pid=*/false);
  ::setenv("XDG_SESSION_ID", "c1", 1);
  auto events = watch();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->session_path(), kOurSession);
}

// Started outside the session's scope, without a session id: logind's
// "auto" session stands for the user's graphical session, whose real path
// carries the signals.
TEST_F(SessionEventsTest, FindsTheGraphicalSessionThroughLogindsAutoSession) {
  start_logind_with_our_session(/*answers_by_pid=*/false);
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "Id", g_variant_new_string("c1"));
  // A mock object at the "auto" path whose Id property names c1; it is given no methods.
  unref(bus_.mock(kLogind, kManagerPath, "AddObject",
                  g_variant_new("(ssa{sv}@a(ssss))", "/org/freedesktop/login1/session/auto",
                                "org.freedesktop.login1.Session", &properties,
                                g_variant_new_array(G_VARIANT_TYPE("(ssss)"), nullptr, 0))));
  auto events = watch();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->session_path(), kOurSession);
  // The lock is reported from c1's real path, not from the "auto" object.
  unref(bus_.call(kLogind, kOurSession, "org.freedesktop.login1.Session", "Lock", nullptr));
  EXPECT_TRUE(PrivateBus::pump_until([&] { return !seen_.empty(); }));
  EXPECT_EQ(seen_, std::vector<std::string>{"lock"});
}

TEST_F(SessionEventsTest, WatchingFailsWhenOurSessionIsUnknown) {
  // logind up, but it knows nothing of this process and no session id is set
  bus_.start_mock("logind", kLogind);
  EXPECT_TRUE(watching_fails());
}

// No mock is started, so nothing owns the logind name on the bus.
TEST_F(SessionEventsTest, WatchingFailsWithoutLogind) { EXPECT_TRUE(watching_fails()); }

TEST_F(SessionEventsTest, WatchingFailsWithoutASystemBus) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus", 1);
  // The system bus address points to a socket path that does not exist.
  EXPECT_TRUE(watching_fails());
}

TEST_F(SessionEventsTest, ASlowLogindHoldsUpNothingAndIsWatchedOnceItAnswers) {
  make_logind_answer_when_released();
  auto events = start_watch();
  // Waits until the mock has received GetSessionByPID.
  ASSERT_TRUE(PrivateBus::pump_until([&] { return std::filesystem::exists(asked_); }));
  // logind sits on the question; the loop goes on and nothing is settled.
  EXPECT_TRUE(PrivateBus::loop_keeps_running(3));
  EXPECT_FALSE(settled_.has_value());

  // Creating the file lets the mock send its answer.
  std::ofstream{release_};
  ASSERT_TRUE(PrivateBus::pump_until([&] { return settled_.has_value(); }));
  ASSERT_TRUE(settled_->ok()) << settled_->error();
  EXPECT_EQ(events->session_path(), kOurSession);
  // Once settled, signals from the manager reach the watch.
  emit(kManagerPath, kManager, "PrepareForSleep", "b", values({g_variant_new_boolean(TRUE)}));
  EXPECT_TRUE(PrivateBus::pump_until([&] { return !seen_.empty(); }));
  EXPECT_EQ(seen_, std::vector<std::string>{"suspend"});
}

TEST_F(SessionEventsTest, ALogindThatNeverAnswersMeansWatchingFails) {
  make_logind_answer_when_released();  // and never released
  auto events = start_watch();
  ASSERT_TRUE(PrivateBus::pump_until([&] { return std::filesystem::exists(asked_); }));
  // The call is never answered; the loop still runs, and the test then allows up to 30 s for the
  // call's time-out.
  EXPECT_TRUE(PrivateBus::loop_keeps_running(3));
  // The question's time-out ends the wait.
  EXPECT_TRUE(PrivateBus::pump_until([&] { return settled_.has_value(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(settled_ && !settled_->ok());
}

TEST_F(SessionEventsTest, AWatchEndedBeforeLogindAnswersNeverSettles) {
  make_logind_answer_when_released();
  auto events = start_watch();
  ASSERT_TRUE(PrivateBus::pump_until([&] { return std::filesystem::exists(asked_); }));
  // The watch ends while its question to logind is still unanswered.
  events.reset();
  std::ofstream{release_};
  // Even after logind answers, the settle callback is never called for the ended watch.
  EXPECT_TRUE(PrivateBus::loop_keeps_running(20));
  EXPECT_FALSE(settled_.has_value());
}

}  // namespace
}  // namespace orvane::shell::gtk
