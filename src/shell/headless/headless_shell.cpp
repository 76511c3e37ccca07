#include "shell/headless/headless_shell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvane::shell {

void HeadlessWindow::show() {
  calls.push_back("show");
  visible = true;
}

void HeadlessWindow::hide() {
  calls.push_back("hide");
  visible = false;
  focused = false;
}

void HeadlessWindow::focus() {
  calls.push_back("focus");
  focused = visible;
}

void HeadlessWindow::set_fullscreen(bool on) {
  calls.push_back(on ? "fullscreen:on" : "fullscreen:off");
  fullscreen = on;
}

Result<void> RecordingNotifier::show(const std::string& title, const std::string& body,
                                     bool audible) {
  if (!service_up) return fail("notification service unavailable");
  shown.push_back(Shown{title, body, audible});
  return {};
}

Result<void> RecordingOpener::open_uri(const std::string& uri) {
  if (!works) return fail("no handler for the address");
  opened.push_back(uri);
  return {};
}

Result<void> MemoryAutostart::enable() {
  if (!works) return fail("autostart entry could not be written");
  enabled = true;
  return {};
}

Result<void> MemoryAutostart::disable() {
  if (!works) return fail("autostart entry could not be removed");
  enabled = false;
  return {};
}

Result<bool> MemoryAutostart::is_enabled() {
  if (!works) return fail("autostart entry could not be read");
  return enabled;
}

void ScriptedFileDialogs::save(const std::string& title, const FileFilter& filter,
                               const std::string& proposed_name, Chosen done) {
  shown.push_back(Shown{"save", title, filter, proposed_name});
  answer(std::move(done));
}

void ScriptedFileDialogs::open(const std::string& title, const FileFilter& filter, Chosen done) {
  shown.push_back(Shown{"open", title, filter, {}});
  answer(std::move(done));
}

void ScriptedFileDialogs::answer(Chosen done) {
  std::optional<std::string> path;
  if (!answers.empty()) {
    path = std::move(answers.front());
    answers.pop_front();
  }
  post_([done = std::move(done), path = std::move(path)]() mutable { done(std::move(path)); });
}

HeadlessShell::HeadlessShell(const config::AppConfig& config, AppHandlers handlers)
    : handlers_(std::move(handlers)),
      gate_(config.grants, events_, handlers_, *this, *this) {}

HeadlessShell::~HeadlessShell() {
  // The test is over: this is where the event loop would have ended.
  if (handlers_.loop_ended) handlers_.loop_ended(*this);
  for (std::thread& worker : workers_) worker.join();
}

void HeadlessShell::post_to_main(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    main_queue_.push_back(std::move(work));
  }
  posted_.notify_all();
}

void HeadlessShell::run_on_worker(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  workers_.emplace_back(std::move(work));
}

void HeadlessShell::emit(std::string_view event, Json payload) {
  std::lock_guard lock(mutex_);
  emitted_.push_back(EmittedEvent{std::string(event), std::move(payload)});
}

void HeadlessShell::request_exit(int code) {
  std::lock_guard lock(mutex_);
  if (!exit_code_) exit_code_ = code;
}

Result<void> HeadlessShell::prepare() {
  if (!handlers_.prepare) return {};
  return handlers_.prepare(*this);
}

void HeadlessShell::pump() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (main_queue_.empty()) return;
      work = std::move(main_queue_.front());
      main_queue_.pop_front();
    }
    work();
  }
}

Answer HeadlessShell::call(std::string key, const Json& args) {
  return call_as(Caller{"main", std::string(kPageUri)}, std::move(key), to_json_text(args));
}

Answer HeadlessShell::call_as(const Caller& caller, std::string key, std::string_view args_json) {
  auto answer = std::make_shared<std::optional<Answer>>();
  // Answers reach the page on the main thread, as in the desktop shell.
  Responder responder([this, answer](Answer a) {
    post_to_main([answer, a = std::move(a)]() mutable { *answer = std::move(a); });
  });
  gate_.handle(caller, std::move(key), args_json, std::move(responder));

  constexpr auto kPatience = std::chrono::seconds(60);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    pump();
    if (answer->has_value()) return std::move(**answer);
    std::unique_lock lock(mutex_);
    if (!posted_.wait_until(lock, deadline, [this] { return !main_queue_.empty(); })) {
      // A command that never answers is a fault in the program under test.
      std::fputs("headless shell: a command did not answer within 60 s\n", stderr);
      std::abort();
    }
  }
}

WindowEvent HeadlessShell::request_close() {
  WindowEvent event{WindowEventKind::CloseRequested};
  if (handlers_.window_event) handlers_.window_event(*this, event);
  if (!event.prevent_close) destroy_window();
  return event;
}

void HeadlessShell::destroy_window() {
  if (!window_) return;
  session_changed_ = nullptr;  // the watch ends with the window, settled or not
  session_settled_ = nullptr;
  WindowEvent event{WindowEventKind::Destroyed};
  if (handlers_.window_event) handlers_.window_event(*this, event);
  window_.reset();
}

void HeadlessShell::load_page() {
  events_.clear();
  if (handlers_.page_load) handlers_.page_load(*this);
}

void HeadlessShell::second_launch() {
  if (handlers_.second_instance) handlers_.second_instance(*this);
}

Result<void> HeadlessShell::show_tray(const TrayMenu& menu) {
  tray = menu;
  return {};
}

void HeadlessShell::watch_session(SessionChanged changed, SessionWatchSettled settled) {
  session_changed_ = std::move(changed);
  session_settled_ = std::move(settled);
  if (!session_watch_answers_later) settle_session_watch();
}

void HeadlessShell::settle_session_watch() {
  SessionWatchSettled settled = std::move(session_settled_);
  session_settled_ = nullptr;
  if (!settled) return;
  if (!session_watch_works || !window_) {
    session_changed_ = nullptr;
    return settled(fail("session changes cannot be watched"));
  }
  settled({});
}

void HeadlessShell::choose_tray_item(const std::string& id) {
  if (tray && tray->chosen) tray->chosen(id);
}

void HeadlessShell::session_change(std::string_view what) {
  if (session_changed_) session_changed_(what);
}

std::vector<EmittedEvent> HeadlessShell::emitted() {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::optional<int> HeadlessShell::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

}  // namespace orvane::shell
