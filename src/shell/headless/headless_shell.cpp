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
  // Focus takes hold only on a visible window; a hidden one stays unfocused, as hide() also clears
  // focus.
  focused = visible;
}

void HeadlessWindow::set_fullscreen(bool on) {
  calls.push_back(on ? "fullscreen:on" : "fullscreen:off");
  fullscreen = on;
}

Result<void> RecordingNotifier::show(const std::string& title, const std::string& body,
                                     bool audible) {
  // With the service down nothing is recorded, so a test can check that a failed notification left
  // no trace.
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
  // While works is false every call fails and enabled keeps its value.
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
  // An empty script answers nullopt, which the dialog's caller reads as cancelled.
  if (!answers.empty()) {
    path = std::move(answers.front());
    answers.pop_front();
  }
  // The answer goes through post_, the shell's main queue, so done runs only on a later pump and
  // never inside save() or open().
  post_([done = std::move(done), path = std::move(path)]() mutable { done(std::move(path)); });
}

// gate_ takes events_ and handlers_ by reference, and both are declared before gate_, so they are
// built by the time it is.
HeadlessShell::HeadlessShell(const config::AppConfig& config, AppHandlers handlers)
    : handlers_(std::move(handlers)),
      gate_(config.grants, events_, handlers_, *this, *this) {}

HeadlessShell::~HeadlessShell() {
  // The test is over: this is where the event loop would have ended.
  if (handlers_.loop_ended) handlers_.loop_ended(*this);
  // Held work is dropped unrun, as the pool drops what it has not started;
  // outside the lock, since a dropped responder posts its answer.
  std::vector<std::function<void()>> dropped;
  {
    MutexLock lock(mutex_);
    dropped.swap(held_work_);
  }
  // The dropped work is destroyed with the lock free: a responder inside it sends "failed" through
  // post_to_main, which takes mutex_ again.
  dropped.clear();
  // A worker may hand work on to another one while the others are joined.
  for (;;) {
    std::thread worker;
    {
      MutexLock lock(mutex_);
      if (workers_.empty()) break;
      worker = std::move(workers_.back());
      workers_.pop_back();
    }
    worker.join();
  }
}

void HeadlessShell::post_to_main(std::function<void()> work) {
  {
    MutexLock lock(mutex_);
    main_queue_.push_back(std::move(work));
  }
  // The wake-up lets a pump_until blocked on an empty queue run the new work.
  posted_.notify_all();
}

void HeadlessShell::run_on_worker(std::function<void()> work) {
  MutexLock lock(mutex_);
  // Held work stays unstarted; release_workers starts it in the order it arrived.
  if (workers_held_) return held_work_.push_back(std::move(work));
  // Each item gets a thread of its own, joined only by the destructor.
  workers_.emplace_back(std::move(work));
}

void HeadlessShell::hold_workers() {
  MutexLock lock(mutex_);
  workers_held_ = true;
}

void HeadlessShell::release_workers() {
  MutexLock lock(mutex_);
  workers_held_ = false;
  for (auto& work : held_work_) workers_.emplace_back(std::move(work));
  held_work_.clear();
}

void HeadlessShell::emit(std::string_view event, Json payload) {
  MutexLock lock(mutex_);
  emitted_.push_back(EmittedEvent{std::string(event), std::move(payload)});
}

void HeadlessShell::request_exit(int code) {
  MutexLock lock(mutex_);
  // Only the first exit request counts; later codes leave it unchanged.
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
      MutexLock lock(mutex_);
      // The queue is checked again each round, so work posted by the work just run also runs in
      // this call; the lock is released before running it so it may post more.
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
  // The callback holds the answer slot by shared handle, so the slot stays valid for however long
  // the gate keeps a copy of the callback.
  auto answer = std::make_shared<std::optional<Answer>>();
  std::string text(args_json);
  send_as(caller, std::move(key), std::move(text), [answer](Answer a) { *answer = std::move(a); });
  pump_until([&] { return answer->has_value(); });
  return std::move(**answer);
}

namespace {

// A value sent as its text is read back, so a test sees the value the page
// would parse; a text that is not JSON is a fault in the program under test.
void read_back(Answer& answer) {
  if (!answer.text) return;
  // The text ends in the NUL that resolve_text requires, so the parsed view leaves out its last
  // byte.
  auto value = parse_json_strict(std::string_view(answer.text->data(), answer.text->size() - 1));
  if (!value) {
    std::fprintf(stderr, "headless shell: an answer's text is not JSON: %s\n", value.error().c_str());
    std::abort();
  }
  answer.value = std::move(*value);
}

}  // namespace

void HeadlessShell::send_as(const Caller& caller, std::string key, std::string args_json,
                            std::function<void(Answer)> answered, AnswerText text) {
  // Answers reach the page on the main thread, as in the desktop shell.
  Responder responder([this, answered = std::move(answered), text](Answer a) {
    post_to_main([answered, text, a = std::move(a)]() mutable {
      // With as_sent the answer keeps its text and a null value.
      if (text == AnswerText::read_back) read_back(a);
      answered(std::move(a));
    });
  });
  gate_.handle(caller, std::move(key), std::move(args_json), std::move(responder));
}

void HeadlessShell::pump_until(const std::function<bool()>& done) {
  constexpr auto kPatience = std::chrono::seconds(60);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    pump();
    if (done()) return;
    MutexLock lock(mutex_);
    // The deadline is fixed before the loop, so 60 s bounds the whole wait, not each round; the
    // wait returns false only when it passes with the queue still empty.
    if (!posted_.wait_until(mutex_, deadline, [this]() ORVANE_REQUIRES(mutex_) { return !main_queue_.empty(); })) {
      // A command that never answers is a fault in the program under test.
      std::fputs("headless shell: a command did not answer within 60 s\n", stderr);
      std::abort();
    }
  }
}

WindowEvent HeadlessShell::request_close() {
  WindowEvent event{WindowEventKind::CloseRequested};
  if (handlers_.window_event) handlers_.window_event(*this, event);
  // A window_event handler that sets prevent_close keeps the window.
  if (!event.prevent_close) destroy_window();
  return event;
}

void HeadlessShell::destroy_window() {
  if (!window_) return;
  session_changed_ = nullptr;  // the watch ends with the window, settled or not
  session_settled_ = nullptr;
  WindowEvent event{WindowEventKind::Destroyed};
  if (handlers_.window_event) handlers_.window_event(*this, event);
  // Once reset, main_window() returns null and a second destroy returns early, so Destroyed is
  // reported only once.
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
  // With session_watch_answers_later the settled callback is kept until the test calls
  // settle_session_watch.
  if (!session_watch_answers_later) settle_session_watch();
}

void HeadlessShell::settle_session_watch() {
  // The callback is taken out before it runs, so settling again does nothing, and a callback that
  // starts a new watch keeps the one it set.
  SessionWatchSettled settled = std::move(session_settled_);
  session_settled_ = nullptr;
  if (!settled) return;
  // It fails when watching is switched off or the window is gone; the change callback is dropped
  // then, so later session_change calls do nothing.
  if (!session_watch_works || !window_) {
    session_changed_ = nullptr;
    return settled(fail("session changes cannot be watched"));
  }
  settled({});
}

void HeadlessShell::choose_tray_item(const std::string& id) {
  // Without a tray or a chosen callback the choice is ignored.
  if (tray && tray->chosen) tray->chosen(id);
}

void HeadlessShell::session_change(std::string_view what) {
  if (session_changed_) session_changed_(what);
}

std::vector<EmittedEvent> HeadlessShell::emitted() {
  MutexLock lock(mutex_);
  // A copy taken under the lock, so a test can read it while workers still emit.
  return emitted_;
}

std::optional<int> HeadlessShell::exit_code() const {
  MutexLock lock(mutex_);
  return exit_code_;
}

}  // namespace orvane::shell
