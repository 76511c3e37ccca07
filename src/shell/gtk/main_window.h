#pragma once
// Window "main": a GtkWindow built from the window definition, holding the
// page's web view. Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "shell/gtk/color_scheme.h"
#include "shell/shell.h"

namespace orvane::shell::gtk {

struct WindowCallbacks {
  // The user or the system asks to close; true keeps the window.
  std::function<bool()> close_requested;
  std::function<void()> destroyed;
};

class MainWindow final : public Window {
 public:
  // Holds the view (a floating one is taken). Not shown yet: see
  // present_as_defined.
  MainWindow(GtkApplication* app, const config::WindowDef& def,
             const std::optional<config::Icon>& icon, WebKitWebView* view,
             WindowCallbacks callbacks);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows (and focuses) the window if the definition says so.
  void present_as_defined();
  bool alive() const { return window_ != nullptr; }
  // The desktop's dark-style preference for this window's GTK settings, from
  // which the web view tells the page prefers-color-scheme. No preference
  // gives GTK back its own setting (the user's GTK configuration).
  void prefer_color_scheme(ColorScheme scheme);
  WebKitWebView* view() const { return view_; }

  std::string label() const override { return label_; }
  void show() override;
  void hide() override;
  void focus() override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_minimised() const override;
  bool is_fullscreen() const override;
  void set_fullscreen(bool on) override;

 private:
  void apply(const config::WindowDef& def);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

  std::string label_;
  bool show_at_start_;
  bool focus_at_start_;
  GtkWindow* window_;
  WebKitWebView* view_;
  GdkWindowState state_ = GdkWindowState(0);
  WindowCallbacks callbacks_;
};

}  // namespace orvane::shell::gtk
