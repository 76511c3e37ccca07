// A due reminder on its way to the real notification service: the reminder
// thread's tick, the desktop notifier and dbusmock's notification daemon on
// a private session bus, whose log shows every Notify call. A notification
// names the program's icon and desktop entry as the package installs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include "app/reminder_thread.h"
#include "private_bus.h"
#include "shell/gtk/session_bus_notifier.h"
#include "shell/headless/headless_shell.h"
#include "support/clocks.h"
#include "support/time_zones.h"

namespace orvane::app {
namespace {

using orvane::testing::PrivateBus;

// Just enough shell for the reminder thread: the test thread is the main
// thread, the notifier is the real one.
class NotifyingShell final : public shell::Shell {
 public:
  explicit NotifyingShell(shell::Notifier& notifier) : notifier_(notifier) {}
  shell::Window* main_window() override { return &window; }
  void post_to_main(std::function<void()> work) override {
    MutexLock lock(mutex_);
    posted_.push_back(std::move(work));
  }
  void run_on_worker(std::function<void()> work) override { work(); }
  void emit(std::string_view event, Json payload) override {
    MutexLock lock(mutex_);
    emitted.push_back({std::string(event), std::move(payload)});
  }
  void request_exit(int) override {}
  shell::Notifier& notifier() override { return notifier_; }
  shell::Opener& opener() override { std::abort(); }
  shell::Autostart& autostart() override { std::abort(); }
  shell::FileDialogs& file_dialogs() override { std::abort(); }

  void pump() {
    std::deque<std::function<void()>> work;
    {
      MutexLock lock(mutex_);
      work.swap(posted_);
    }
    for (auto& w : work) w();
  }

  shell::HeadlessWindow window;
  std::vector<shell::EmittedEvent> emitted;

 private:
  shell::Notifier& notifier_;
  Mutex mutex_;
  std::deque<std::function<void()>> posted_ ORVANE_GUARDED_BY(mutex_);
};

class ReminderNotificationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus();
    log_ = (bus_->dir() / "notifications.log").string();
    bus_->start_mock("notification_daemon", "org.freedesktop.Notifications", log_);
  }
  static void TearDownTestSuite() { delete bus_; }

  ReminderNotificationTest() {
    auto zone = system_zone_name();
    zone_ = zone ? *zone : "";
    state_.options.lock()->notifications = true;
  }

  // A plan whose one reminder fell due a moment ago, in a running plan.
  void plan_due(const std::string& id, clock::ReminderKind kind, bool audible) {
    const std::uint64_t now = now_ms();
    auto plan = state_.plan.lock();
    plan->zone = zone_;
    plan->items = {clock::Reminder{id, now - 10, audible, kind}};
    plan->last_tick_ms = now - 500;
  }

  // One tick on a thread of its own, the test thread answering as main.
  void tick() {
    ReminderThread thread(shell_, state_);
    tick(thread);
  }
  // One more tick of the same thread; what it left for the main thread runs too.
  void tick(ReminderThread& thread) {
    auto done = std::async(std::launch::async, [&] { thread.tick(); });
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) shell_.pump();
    shell_.pump();
  }

  static int notify_calls() {
    std::ifstream in(log_);
    std::string line;
    int calls = 0;
    while (std::getline(in, line)) calls += line.find(" Notify ") != std::string::npos;
    return calls;
  }
  static std::string log_text() {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The last Notify call as the daemon logged it, from the method's name on.
  static std::string last_notify() {
    const std::string log = log_text();
    const std::size_t call = log.rfind(" Notify ");
    if (call == std::string::npos) return "";
    const std::size_t end = log.find('\n', call);
    return log.substr(call + 1, end == std::string::npos ? std::string::npos : end - call - 1);
  }

  static PrivateBus* bus_;
  static std::string log_;
  shell::gtk::SessionBusNotifier notifier_{config::program_identity()};
  NotifyingShell shell_{notifier_};
  clock::State state_;
  std::string zone_;
};

PrivateBus* ReminderNotificationTest::bus_ = nullptr;
std::string ReminderNotificationTest::log_;

// The installed desktop entry's name (its file name without ".desktop") and
// the icon it names, which the package installs under the same name.
struct InstalledEntry {
  std::string name;
  std::string icon;
};

InstalledEntry installed_entry() {
  const std::filesystem::path file = ORVANE_DESKTOP_ENTRY_FILE;
  InstalledEntry entry{file.stem().string(), ""};
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Icon=")) entry.icon = line.substr(5);
  }
  return entry;
}

TEST_F(ReminderNotificationTest, ADueReminderIsNotifiedExactlyOnceWithItsTextsAndSound) {
  shell_.window.visible = false;  // in the tray
  const int before = notify_calls();
  plan_due("2027-01-01:eating-ending", clock::ReminderKind::EatingEnding, /*audible=*/true);
  tick();
  tick();
  EXPECT_EQ(notify_calls(), before + 1);
  // The program's name, its icon, the kind's texts, no actions, its desktop
  // entry and the freedesktop sound theme's plain alert standing for the
  // default sound, shown for the service's own time.
  const InstalledEntry entry = installed_entry();
  ASSERT_FALSE(entry.icon.empty()) << "the desktop entry names no icon";
  EXPECT_EQ(last_notify(), "Notify \"Orvane\" 0 \"" + entry.icon +
                               "\" \"Eating window ends in 1 hour\" \"Your scheduled eating window closes "
                               "in one hour.\" [] {\"desktop-entry\": \"" + entry.name +
                               "\", \"sound-name\": \"message-new-instant\"} -1");
  // Every tick tells the page the zone.
  ASSERT_EQ(shell_.emitted.size(), 2u);
  EXPECT_EQ(shell_.emitted[0].event, "clock-heartbeat");
  EXPECT_EQ(shell_.emitted[0].payload, Json(zone_));
}

TEST_F(ReminderNotificationTest, ASilentReminderAsksForNoSound) {
  shell_.window.minimised = true;
  const int before = notify_calls();
  plan_due("2027-01-01:fasting-start", clock::ReminderKind::FastingStart, /*audible=*/false);
  tick();
  EXPECT_EQ(notify_calls(), before + 1);
  const InstalledEntry entry = installed_entry();
  EXPECT_EQ(last_notify(), "Notify \"Orvane\" 0 \"" + entry.icon +
                               "\" \"Eating window has ended\" \"Your scheduled fasting window has "
                               "started.\" [] {\"desktop-entry\": \"" + entry.name +
                               "\", \"suppress-sound\": True} -1");
}

TEST_F(ReminderNotificationTest, NothingIsNotifiedWhileTheUserLooksAtTheWindow) {
  // visible, focused and not minimised
  const int before = notify_calls();
  plan_due("2027-01-01:eating-start", clock::ReminderKind::EatingStart, true);
  tick();
  EXPECT_EQ(notify_calls(), before);
  auto plan = state_.plan.lock();
  EXPECT_TRUE(plan->items.empty());
  EXPECT_EQ(plan->delivered_ids.count("2027-01-01:eating-start"), 1u);
}

TEST_F(ReminderNotificationTest, AHiddenWindowsPageHearsTheHeartbeatWhenItsPlanningNeedsIt) {
  {
    auto plan = state_.plan.lock();
    plan->zone = zone_;
    plan->items = {clock::Reminder{"far", now_ms() + 3'600'000, false, clock::ReminderKind::EatingStart}};
  }
  ReminderThread thread(shell_, state_);
  const auto heartbeats_after_tick = [&] {
    tick(thread);
    return shell_.emitted.size();
  };

  shell_.window.visible = false;
  EXPECT_EQ(heartbeats_after_tick(), 1u) << "the first tells the page the zone";
  EXPECT_EQ(heartbeats_after_tick(), 1u) << "hidden, planned, same zone: the page needs nothing";
  shell_.window.visible = true;
  EXPECT_EQ(heartbeats_after_tick(), 2u) << "a shown window's page hears every tick";
  shell_.window.minimised = true;
  EXPECT_EQ(heartbeats_after_tick(), 3u) << "so does a minimised one's";
  shell_.window.visible = false;
  EXPECT_EQ(heartbeats_after_tick(), 3u);
  state_.plan.lock()->clear_items();  // as the page's reset does
  EXPECT_EQ(heartbeats_after_tick(), 4u) << "an empty plan waits for the page to plan";
  for (const auto& e : shell_.emitted) {
    EXPECT_EQ(e.event, "clock-heartbeat");
    EXPECT_EQ(e.payload, Json(zone_));
  }
}

}  // namespace
}  // namespace orvane::app
