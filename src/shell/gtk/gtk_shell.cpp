#include "shell/gtk/gtk_shell.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "shell/gtk/web_context.h"
#include "shell/gtk/web_view.h"

namespace orvane::shell::gtk {
namespace {

// A web process that keeps dying is not restarted in a tight loop.
constexpr gint64 kWebProcessRestartPause = 10 * G_TIME_SPAN_SECOND;

[[noreturn]] void fail_start(const std::string& why) {
  std::fprintf(stderr, "orvane: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

GtkShell::GtkShell(const config::AppConfig& config, AppHandlers handlers,
                   const LaunchOptions& options, std::string runtime_folder,
                   std::unique_ptr<PrimaryInstance> instance)
    : config_(config),
      handlers_(std::move(handlers)),
      options_(options),
      runtime_folder_(std::move(runtime_folder)),
      instance_(std::move(instance)),
      queue_(MainQueue::create()),
      notifier_(config.identity),
      opener_(queue_),
      autostart_(XdgAutostart::entry_path_for(config.identity.identifier),
                 config.identity.product_name, XdgAutostart::running_executable),
      file_dialogs_([this]() -> GtkWindow* {
        if (!window_ || !window_->alive()) return nullptr;
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(window_->view()));
        return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
      }),
      gate_(config.grants, events_, handlers_, *this, notifier_),
      navigation_rule_(handlers_.allow_navigation) {
  // Uniqueness is ours (single_instance): it must work without a session bus.
  app_ = gtk_application_new(config.identity.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
}

GtkShell::~GtkShell() {
  shut_down();
  g_clear_object(&app_);
}

int GtkShell::run() {
  // The page's web process is the slowest part of the start by far, so the
  // page starts loading first and the application registers (a few calls
  // on the session bus) and builds window "main" around the view meanwhile.
  //
  // Nothing may run GLib code on another thread while the web context and
  // view are built: WebKit's class set-up holds GObject's class lock while
  // it waits for GIO's socket-address types, and a bus connecting on a GLib
  // worker thread registers those same types and waits for that lock, so
  // the start hangs for good. Every bus is touched only after this.
  begin_page();
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  // Ended without ever activating: the application could not register.
  if (!started_ && !exit_requested_) std::fputs("application could not start\n", stderr);
  shut_down();
  return exit_requested_ ? exit_code_.load() : status;
}

void GtkShell::on_activate(GtkApplication*, gpointer self) {
  static_cast<GtkShell*>(self)->start();
}

void GtkShell::start() {
  if (started_) return;
  started_ = true;
  notifier_.follow_service();
  if (instance_) {
    instance_->listen([this] {
      if (handlers_.second_instance) handlers_.second_instance(*this);
    });
  }
  open_main_window();
  if (handlers_.prepare) {
    if (auto prepared = handlers_.prepare(*this); !prepared) fail_start(prepared.error());
  }
}

// Nothing the page sends (its first request, its load events, a command) is
// handled before the loop runs, so none of it can come before window "main"
// and the set-up hook.
void GtkShell::begin_page() {
  auto data_dir = web_view_data_dir(config_.identity.identifier);
  if (!data_dir) fail_start("web view data folder: " + data_dir.error());
  context_ = create_web_context(config_, *data_dir, options_.automation);
  if (options_.automation) {
    automation_target_ = AutomationTarget{config_.identity.product_name, config_.package.major,
                                          config_.package.minor, config_.package.patch,
                                          [this]() -> WebKitWebView* {
                                            return window_ && window_->alive() ? window_->view()
                                                                               : nullptr;
                                          }};
    accept_automation(context_, automation_target_);
  }

  bridge_ = std::make_unique<PageBridge>(config_.window.label, gate_, queue_);
  if (options_.bench_report) bench_probe_ = std::make_unique<BenchProbe>(bridge_->content_manager());
  WebViewOptions view_options;
  view_options.automation = options_.automation;
  view_options.javascript = !config_.window.javascript_disabled;
  view_options.webkit_default_acceleration = options_.webkit_default_acceleration;
  view_options.notifications = &notifier_;
  WebKitWebView* view = create_web_view(context_, bridge_->content_manager(), view_options);
  page_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));  // until the window holds it
  guard_navigation(view, navigation_rule_);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  bridge_->attach(view);
  // Under automation the WebDriver client navigates.
  if (!options_.automation) {
    const std::string uri = std::string(config::kAppOrigin) + "/" + config_.window.url;
    webkit_web_view_load_uri(view, uri.c_str());
  }
}

void GtkShell::open_main_window() {
  WindowCallbacks callbacks;
  callbacks.close_requested = [this] {
    WindowEvent event{WindowEventKind::CloseRequested};
    if (handlers_.window_event) handlers_.window_event(*this, event);
    return event.prevent_close;
  };
  callbacks.destroyed = [this] {
    session_events_.reset();  // the watch belongs to the window
    color_scheme_.reset();
    WindowEvent event{WindowEventKind::Destroyed};
    if (handlers_.window_event) handlers_.window_event(*this, event);
  };
  window_ = std::make_unique<MainWindow>(app_, config_.window, config_.default_icon, page_view_,
                                         std::move(callbacks));
  g_clear_object(&page_view_);
  // Before the first answer the page sees GTK's own theme setting.
  color_scheme_ = std::make_unique<ColorSchemePortal>([this](ColorScheme scheme) {
    if (window_) window_->prefer_color_scheme(scheme);
  });
  window_->present_as_defined();
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_STARTED) return;
  auto* shell = static_cast<GtkShell*>(self);
  shell->events_.clear();  // the old page's listeners went with it
  if (shell->handlers_.page_load) shell->handlers_.page_load(*shell);
}

void GtkShell::on_web_process_terminated(WebKitWebView* view,
                                         WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  shell->events_.clear();
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // A blank window helps nobody: load the page again, once in a while.
  const gint64 now = g_get_monotonic_time();
  std::fputs("orvane: the page's web process ended unexpectedly\n", stderr);
  if (shell->last_web_process_restart_ != 0 &&
      now - shell->last_web_process_restart_ < kWebProcessRestartPause) {
    return;
  }
  shell->last_web_process_restart_ = now;
  webkit_web_view_reload(view);
}

void GtkShell::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  tray_.reset();
  window_.reset();  // reports Destroyed while the handlers can still act
  g_clear_object(&page_view_);  // a view no window took
  if (handlers_.loop_ended) handlers_.loop_ended(*this);
  workers_.stop();
  bench_probe_.reset();
  bridge_.reset();
  g_clear_object(&context_);
  queue_->close();
  instance_.reset();  // last: a new launch may become the running instance
}

Result<void> GtkShell::show_tray(const TrayMenu& menu) {
  if (!config_.default_icon) return fail("missing icon");
  auto tray =
      Tray::create(runtime_folder_, config_.identity.identifier, menu, *config_.default_icon);
  if (!tray) return Error{tray.error()};
  tray_ = std::move(*tray);
  return {};
}

void GtkShell::watch_session(SessionChanged changed, SessionWatchSettled settled) {
  if (!window_ || !window_->alive()) return settled(fail("no window"));
  session_events_ = SessionEvents::watch(std::move(changed), std::move(settled));
}

Window* GtkShell::main_window() {
  return window_ && window_->alive() ? window_.get() : nullptr;
}

void GtkShell::post_to_main(std::function<void()> work) { queue_->post(std::move(work)); }

void GtkShell::run_on_worker(std::function<void()> work) { workers_.run(std::move(work)); }

void GtkShell::emit(std::string_view event, Json payload) {
  std::string payload_json;
  try {
    payload_json = to_json_text(payload);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane: event %.*s not sent: %s\n", static_cast<int>(event.size()),
                 event.data(), error.what());
    return;
  }
  queue_->post([this, name = std::string(event), payload_json = std::move(payload_json)] {
    if (bridge_) bridge_->deliver(name, payload_json, events_.deliveries(name));
  });
}

void GtkShell::request_exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  queue_->post([app = app_] { g_application_quit(G_APPLICATION(app)); });
}

}  // namespace orvane::shell::gtk
