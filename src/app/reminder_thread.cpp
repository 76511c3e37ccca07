/*
 * Runs a timer-driven thread that takes due reminders from the shared plan, hands them to the
 * notifier and emits a clock heartbeat. Questions about the main window are posted to the main
 * thread. The tick blocks on a shared wakeup until that thread answers or stop() sets stopping.
 */
#include "app/reminder_thread.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window_in_front.h"
#include "clock/reminder_plan.h"
#include "clock/reminder_tick.h"
#include "support/clocks.h"
#include "support/time_zones.h"

namespace orvane::app {

void ReminderThread::start() {
  thread_ = std::thread([this] { run(); });
}

void ReminderThread::stop() {
  {
    // stopping is set under the mutex before notifying, so a tick blocked in
    // ask_main_window_in_front wakes and returns false. Stopping the timer then ends run's loop
    // before the join.
    MutexLock lock(wakeup_->mutex);
    wakeup_->stopping = true;
  }
  wakeup_->signal.notify_all();
  timer_.stop();
  if (thread_.joinable()) thread_.join();
}

void ReminderThread::run() {
  while (timer_.wait()) tick();
}

void ReminderThread::tick() {
  auto system_zone = system_zone_name();
  // Without a system zone name, the empty string goes to both the plan and the heartbeat.
  const std::string zone = system_zone ? *system_zone : std::string();

  std::vector<clock::Reminder> due;
  bool plan_empty;
  {
    auto plan = state_->plan.lock();
    // The plan lock covers only taking the due reminders and the emptiness check, not delivery,
    // which may wait on the main thread.
    due = clock::take_due_reminders(*plan, zone, now_ms());
    plan_empty = plan->items.empty();
  }
  const bool notifications_on = state_->options.lock()->notifications;

  clock::Delivery delivery;
  delivery.notifications_on = notifications_on;
  delivery.main_window_in_front = [this] { return ask_main_window_in_front(); };
  delivery.notify = [this](const clock::Reminder& reminder) {
    // A notification that cannot be shown is not retried: the reminder is
    // spent either way.
    [[maybe_unused]] auto shown =
        shell_->notifier().show(std::string(clock::reminder_title(reminder.kind)),
                                std::string(clock::reminder_body(reminder.kind)), reminder.audible);
  };
  clock::deliver_reminders(due, delivery);

  send_heartbeat(zone, plan_empty);
}

void ReminderThread::send_heartbeat(const std::string& zone, bool plan_empty) {
  const auto monotonic = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // When send_anyway says yes, the heartbeat goes out from this thread. Otherwise the main thread
  // first checks that the window is visible.
  if (pacing_.send_anyway(zone, plan_empty, static_cast<std::uint64_t>(monotonic.count()))) {
    shell_->emit("clock-heartbeat", zone);
    return;
  }
  // Whether the window is shown is the main thread's to ask.
  shell::Shell* shell = shell_;
  shell_->post_to_main([shell, zone] {
    const shell::Window* window = shell->main_window();
    if (window != nullptr && window->is_visible()) shell->emit("clock-heartbeat", zone);
  });
}

// Asked on the main thread, which owns the window, and waited for. The
// answer slot is shared with the posted work, which may outlive a stopped
// thread.
bool ReminderThread::ask_main_window_in_front() {
  auto answer = std::make_shared<std::optional<bool>>();
  std::shared_ptr<Wakeup> wakeup = wakeup_;
  shell::Shell* shell = shell_;
  shell_->post_to_main([shell, wakeup, answer] {
    const bool in_front = app::main_window_in_front(*shell);
    {
      MutexLock lock(wakeup->mutex);
      *answer = in_front;
    }
    wakeup->signal.notify_all();
  });
  MutexLock lock(wakeup->mutex);
  wakeup->signal.wait(wakeup->mutex,
                      [&]() ORVANE_REQUIRES(wakeup->mutex) { return answer->has_value() || wakeup->stopping; });
  // No answer happens only when stopping, and it counts as not in front.
  return answer->value_or(false);
}

}  // namespace orvane::app
