#pragma once
// What the program asks of the window system, and what it gives it. This
// header knows no toolkit: the GTK/WebKit shell and the headless test shell
// both implement it, so everything above it runs the same in tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.h"
#include "support/json.h"
#include "support/result.h"

namespace orvane::config {
struct AppConfig;
}

namespace orvane::shell {

// Window "main". Every call belongs on the main thread; other threads reach
// it through Shell::post_to_main.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_minimised() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void set_fullscreen(bool on) = 0;
};

// Desktop notifications: the reminder thread shows each due reminder through
// show(); available() is whether a notification service answers, which the
// page reads as its notification permission.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual bool available() = 0;
  virtual Result<void> show(const std::string& title, const std::string& body, bool audible) = 0;
};

// Hands an https address to the user's browser.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<void> open_uri(const std::string& uri) = 0;
};

// Launch at sign-in.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Result<void> enable() = 0;
  virtual Result<void> disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// The system's open and save dialogs. Main thread only; `done` runs later on
// the main thread with the chosen path, or nothing when the user cancelled.
// `title` names the dialog's action: "Save encrypted backup".
struct FileFilter {
  std::string name;     // shown to the user: "Clock backup"
  std::string pattern;  // "*.json"
};

class FileDialogs {
 public:
  using Chosen = std::function<void(std::optional<std::string> path)>;
  virtual ~FileDialogs() = default;
  // Asks before replacing an existing file.
  virtual void save(const std::string& title, const FileFilter& filter, const std::string& proposed_name,
                    Chosen done) = 0;
  virtual void open(const std::string& title, const FileFilter& filter, Chosen done) = 0;
};

// What the shell reports about window "main".
enum class WindowEventKind { CloseRequested, Destroyed };

struct WindowEvent {
  WindowEventKind kind;
  // Set by a CloseRequested handler to keep the window (hidden or refused).
  bool prevent_close = false;
};

// The tray icon's menu: items in order, and what to do when one is chosen.
struct TrayItem {
  std::string id;     // what `chosen` receives: "show"
  std::string label;  // what the user reads: "Open clock"
};

struct TrayMenu {
  std::string title;  // "Orvane"
  std::vector<TrayItem> items;
  std::function<void(const std::string& id)> chosen;  // on the main thread
};

class Shell;

// The program's side: the handlers the shell calls, all on its main thread.
struct AppHandlers {
  // Answers an invocation (now, or later through a worker) and returns true,
  // or returns false for a name it does not know.
  std::function<bool(Invocation&)> dispatch;
  // The task commands: their argument text goes to `dispatch` unread, in
  // `Invocation::args_text`, and the command reads it on a worker.
  std::function<bool(std::string_view key)> reads_arguments_on_worker;
  // The commands whose argument text or answer may hold a secret: the
  // threads that copied it zero their vector registers afterwards. Unset,
  // every command counts as one.
  std::function<bool(std::string_view key)> holds_secrets;
  // Runs once after window "main" exists, before anything else is delivered.
  // An error ends the program.
  std::function<Result<void>(Shell&)> prepare;
  // Window "main" starts loading a page (at start and on every reload).
  std::function<void(Shell&)> page_load;
  std::function<void(Shell&, WindowEvent&)> window_event;
  // A second launch of the program was handed over to this one.
  std::function<void(Shell&)> second_instance;
  // The event loop has ended; the shell stays usable until this returns.
  // Threads that use the shell must be stopped here: it is gone afterwards.
  std::function<void(Shell&)> loop_ended;
  // The navigation guard: may window "main" load `url`? Also decides whether
  // a page counts as the app-local page for the permission check.
  std::function<bool(std::string_view url)> allow_navigation;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Window "main", or null once it is gone.
  virtual Window* main_window() = 0;

  // Runs `work` on the main thread soon. Safe from any thread.
  virtual void post_to_main(std::function<void()> work) = 0;
  // Runs `work` on the worker pool. Safe from any thread.
  virtual void run_on_worker(std::function<void()> work) = 0;
  // Sends an event to the page's listeners. Safe from any thread.
  virtual void emit(std::string_view event, Json payload) = 0;
  // Ends the event loop with `code`. Safe from any thread.
  virtual void request_exit(int code) = 0;

  virtual Notifier& notifier() = 0;
  virtual Opener& opener() = 0;
  virtual Autostart& autostart() = 0;
  virtual FileDialogs& file_dialogs() = 0;

  // The tray icon with `menu`, shown with the program's icon. Main thread.
  virtual Result<void> show_tray(const TrayMenu& menu) {
    (void)menu;
    return fail("no tray");
  }
  // Watches the user's session and the machine's power state; `changed` runs
  // on the main thread after our session was locked, logged off or
  // disconnected and before and after the machine sleeps. Setting the watch
  // up never waits on the main thread: `settled` runs there once, maybe
  // before this returns, with whether these can be watched. Main thread;
  // the watch ends with window "main" (unsettled, it then never settles).
  using SessionChanged = std::function<void(std::string_view what)>;
  using SessionWatchSettled = std::function<void(Result<void> watching)>;
  virtual void watch_session(SessionChanged changed, SessionWatchSettled settled) {
    (void)changed;
    settled(fail("session changes cannot be watched"));
  }
};

}  // namespace orvane::shell
