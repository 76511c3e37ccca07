#pragma once
// The shell without a display, for tests. It runs the real permission gate
// and the program's handlers; window calls, emitted events, notifications and
// exit requests are recorded so tests can observe them. The test's own thread
// plays the main thread: work posted to it runs when the test pumps.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/app_config.h"
#include "shell/command_gate.h"
#include "shell/event_hub.h"
#include "shell/shell.h"

namespace orvane::shell {

class HeadlessWindow final : public Window {
 public:
  std::string label() const override { return "main"; }
  void show() override;
  void hide() override;
  void focus() override;
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return focused; }
  bool is_minimised() const override { return minimised; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_fullscreen(bool on) override;

  bool visible = true;
  bool focused = true;
  bool minimised = false;
  bool fullscreen = false;
  std::vector<std::string> calls;  // "show", "hide", "focus", "fullscreen:on" …
};

class RecordingNotifier final : public Notifier {
 public:
  struct Shown {
    std::string title, body;
    bool audible;
  };
  bool available() override { return service_up; }
  Result<void> show(const std::string& title, const std::string& body, bool audible) override;

  bool service_up = true;
  std::vector<Shown> shown;
};

class RecordingOpener final : public Opener {
 public:
  Result<void> open_uri(const std::string& uri) override;
  bool works = true;
  std::vector<std::string> opened;
};

class MemoryAutostart final : public Autostart {
 public:
  Result<void> enable() override;
  Result<void> disable() override;
  Result<bool> is_enabled() override;
  bool works = true;
  bool enabled = false;
};

// File dialogs that answer from a script: each dialog takes the next answer
// (a path, or nothing for "cancelled") and delivers it through the main
// queue, as a real dialog would after the user chose.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  struct Shown {
    std::string kind;  // "save" or "open"
    std::string title;
    FileFilter filter;
    std::string proposed_name;
  };
  explicit ScriptedFileDialogs(std::function<void(std::function<void()>)> post)
      : post_(std::move(post)) {}
  void save(const std::string& title, const FileFilter& filter, const std::string& proposed_name,
            Chosen done) override;
  void open(const std::string& title, const FileFilter& filter, Chosen done) override;

  // Answers for the coming dialogs, in order; none left answers "cancelled".
  std::deque<std::optional<std::string>> answers;
  std::vector<Shown> shown;

 private:
  void answer(Chosen done);
  std::function<void(std::function<void()>)> post_;
};

struct EmittedEvent {
  std::string event;
  Json payload;
};

class HeadlessShell final : public Shell, private NotificationPermission {
 public:
  // The page's address in tests unless a caller says otherwise.
  static constexpr std::string_view kPageUri = "clock://localhost/index.html";

  HeadlessShell(const config::AppConfig& config, AppHandlers handlers);
  ~HeadlessShell() override;

  Window* main_window() override { return window_ ? window_.get() : nullptr; }
  void post_to_main(std::function<void()> work) override;
  void run_on_worker(std::function<void()> work) override;
  void emit(std::string_view event, Json payload) override;
  void request_exit(int code) override;
  Notifier& notifier() override { return notifier_; }
  Opener& opener() override { return opener_; }
  Autostart& autostart() override { return autostart_; }
  FileDialogs& file_dialogs() override { return dialogs_; }
  Result<void> show_tray(const TrayMenu& menu) override;
  void watch_session(SessionChanged changed, SessionWatchSettled settled) override;

  // Runs the set-up hook, as the desktop shell does once window "main" exists.
  Result<void> prepare();
  // Sends a command through the gate as the page would and waits for its
  // answer, running posted main-thread work meanwhile.
  Answer call(std::string key, const Json& args = Json::object());
  Answer call_as(const Caller& caller, std::string key, std::string_view args_json);
  // Sends a command without waiting: `answered` runs on the test's thread,
  // during a pump, when its answer arrives. An answer sent as its text is
  // read back into its value first, unless it is wanted as sent.
  enum class AnswerText { read_back, as_sent };
  void send_as(const Caller& caller, std::string key, std::string args_json,
               std::function<void(Answer)> answered, AnswerText text = AnswerText::read_back);
  // Runs posted main-thread work until `done` says so (60 s at most).
  void pump_until(const std::function<bool()>& done);
  // Runs the main-thread work posted so far.
  void pump();
  // Work for the pool waits until released, so a test can see what the
  // main thread answers alone; released, it starts at once again.
  void hold_workers();
  void release_workers();

  // What the window system would report.
  WindowEvent request_close();
  void destroy_window();
  void load_page();
  void second_launch();
  // The user picks a tray item; a session or power change as logind tells it.
  void choose_tray_item(const std::string& id);
  void session_change(std::string_view what);
  // Answers a session watch held back by `session_watch_answers_later`.
  void settle_session_watch();

  HeadlessWindow* window() { return window_.get(); }
  RecordingNotifier& notifications() { return notifier_; }
  RecordingOpener& opened() { return opener_; }
  MemoryAutostart& sign_in() { return autostart_; }
  ScriptedFileDialogs& dialogs() { return dialogs_; }
  std::vector<EmittedEvent> emitted();
  std::optional<int> exit_code() const;
  EventHub& events() { return events_; }
  const CommandGate& gate() const { return gate_; }

  // The notification plug-in's permission as the gate sees it.
  bool notification_permission = true;
  // Whether the session can be watched (a reachable logind), and the tray
  // the program asked for.
  bool session_watch_works = true;
  // Whether that answer waits for settle_session_watch(), as logind's does.
  bool session_watch_answers_later = false;
  std::optional<TrayMenu> tray;

 private:
  bool is_granted() override { return notification_permission; }
  std::string request() override { return notification_permission ? "granted" : "denied"; }

  AppHandlers handlers_;
  SessionChanged session_changed_;
  SessionWatchSettled session_settled_;
  EventHub events_;
  CommandGate gate_;
  std::unique_ptr<HeadlessWindow> window_ = std::make_unique<HeadlessWindow>();
  RecordingNotifier notifier_;
  RecordingOpener opener_;
  MemoryAutostart autostart_;
  ScriptedFileDialogs dialogs_{[this](std::function<void()> work) { post_to_main(std::move(work)); }};

  mutable Mutex mutex_;
  ConditionVariable posted_;
  std::deque<std::function<void()>> main_queue_ ORVANE_GUARDED_BY(mutex_);
  std::vector<EmittedEvent> emitted_ ORVANE_GUARDED_BY(mutex_);
  std::optional<int> exit_code_ ORVANE_GUARDED_BY(mutex_);
  std::vector<std::thread> workers_ ORVANE_GUARDED_BY(mutex_);
  bool workers_held_ ORVANE_GUARDED_BY(mutex_) = false;
  std::vector<std::function<void()>> held_work_ ORVANE_GUARDED_BY(mutex_);
};

}  // namespace orvane::shell
