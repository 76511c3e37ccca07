#pragma once
// The Shell on GTK3 and WebKitGTK: the GtkApplication and its loop, window
// "main" with its web view and bridge, the worker pool and the plug-ins.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "config/app_config.h"
#include "shell/command_gate.h"
#include "shell/desktop.h"
#include "shell/event_hub.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/bench_probe.h"
#include "shell/gtk/color_scheme_portal.h"
#include "shell/gtk/file_dialogs.h"
#include "shell/gtk/main_queue.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/navigation_guard.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/session_bus_notifier.h"
#include "shell/gtk/session_events.h"
#include "shell/gtk/single_instance.h"
#include "shell/gtk/tray.h"
#include "shell/gtk/uri_opener.h"
#include "shell/gtk/worker_pool.h"
#include "shell/gtk/xdg_autostart.h"

namespace orvane::shell::gtk {

class GtkShell final : public Shell {
 public:
  // Main thread, after gtk_init. `runtime_folder` is the checked folder that
  // also holds the instance lock; the tray keeps its icon there.
  GtkShell(const config::AppConfig& config, AppHandlers handlers, const LaunchOptions& options,
           std::string runtime_folder, std::unique_ptr<PrimaryInstance> instance);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Runs the event loop; returns its exit code.
  int run();

  Window* main_window() override;
  void post_to_main(std::function<void()> work) override;
  void run_on_worker(std::function<void()> work) override;
  void emit(std::string_view event, Json payload) override;
  void request_exit(int code) override;
  Notifier& notifier() override { return notifier_; }
  Opener& opener() override { return opener_; }
  Autostart& autostart() override { return autostart_; }
  FileDialogs& file_dialogs() override { return file_dialogs_; }
  Result<void> show_tray(const TrayMenu& menu) override;
  void watch_session(SessionChanged changed, SessionWatchSettled settled) override;

 private:
  static void on_activate(GtkApplication*, gpointer self);
  void start();
  // The web context, the bridge and the view, and the page's load.
  void begin_page();
  // Window "main" around the view.
  void open_main_window();
  void shut_down();
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);

  const config::AppConfig& config_;
  AppHandlers handlers_;
  LaunchOptions options_;
  std::string runtime_folder_;
  std::unique_ptr<PrimaryInstance> instance_;
  std::shared_ptr<MainQueue> queue_;
  EventHub events_;
  SessionBusNotifier notifier_;
  UriOpener opener_;
  XdgAutostart autostart_;
  GtkFileDialogs file_dialogs_;
  CommandGate gate_;
  NavigationRule navigation_rule_;
  AutomationTarget automation_target_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<PageBridge> bridge_;
  std::unique_ptr<BenchProbe> bench_probe_;  // test build, --bench-report only
  WebKitWebView* page_view_ = nullptr;  // held from begin_page until the window takes it
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<ColorSchemePortal> color_scheme_;  // the window's, while it lives
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<SessionEvents> session_events_;
  WorkerPool workers_;
  std::atomic<int> exit_code_{0};
  std::atomic<bool> exit_requested_{false};
  bool started_ = false;
  bool shut_down_ = false;
  gint64 last_web_process_restart_ = 0;
};

}  // namespace orvane::shell::gtk
