#pragma once
// The thread that turns the reminder plan into desktop notifications and
// sends the page its "clock-heartbeat" once a second (while the window is
// hidden, only as often as the page's planning needs it: HeartbeatPacing).

#include <memory>
#include <string>
#include <thread>

#include "clock/heartbeat_pacing.h"
#include "clock/state.h"
#include "shell/shell.h"
#include "support/mutex.h"
#include "support/second_timer.h"

namespace orvane::app {

class ReminderThread {
 public:
  // Both must outlive the thread.
  ReminderThread(shell::Shell& shell, clock::State& state) : shell_(&shell), state_(&state) {}
  ~ReminderThread() { stop(); }
  ReminderThread(const ReminderThread&) = delete;
  ReminderThread& operator=(const ReminderThread&) = delete;

  // Ticks once a second until stop().
  void start();
  // Wakes and joins the thread; a window question still unanswered counts
  // as "not in front". Not from the thread itself.
  void stop();

  // One tick, as the thread runs it each second.
  void tick();

 private:
  struct Wakeup {
    Mutex mutex;
    ConditionVariable signal;
    bool stopping ORVANE_GUARDED_BY(mutex) = false;
  };

  void run();
  // This tick's heartbeat, unless the window is hidden and the page's
  // planning does not need it.
  void send_heartbeat(const std::string& zone, bool plan_empty);
  // Asks the main thread and waits for its answer.
  bool ask_main_window_in_front();

  shell::Shell* shell_;
  clock::State* state_;
  SecondTimer timer_;
  clock::HeartbeatPacing pacing_;
  std::shared_ptr<Wakeup> wakeup_ = std::make_shared<Wakeup>();
  std::thread thread_;
};

}  // namespace orvane::app
