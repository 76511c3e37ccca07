/*
 * Builds and drives the GTK toplevel that holds the page's web view. The constructor applies the
 * window definition, sets the optional PNG icon, adds the view and connects the delete, destroy
 * and window-state signals with this object as user data. Once the destroy signal has cleared
 * window_ and view_, every window operation here finds window_ null and does nothing, and the
 * destructor has nothing left to destroy. state_ follows window-state events, so is_fullscreen
 * trails the window manager, while is_minimised asks GDK directly.
 */
#include "shell/gtk/main_window.h"

#include <cmath>

namespace orvane::shell::gtk {
namespace {

// Rounds to the nearest integer with halves away from zero: 799.5 gives 800 and 799.4 gives 799.
int window_units(double value) { return static_cast<int>(std::lround(value)); }

// Returns a new reference the caller must unref, or null when the loader cannot be made or the
// bytes do not decode as PNG.
GdkPixbuf* icon_pixbuf(const config::Icon& icon) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, icon.png.data(), icon.png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);  // always, exactly once
  // The pixbuf belongs to the loader, so it is referenced before the loader is released; otherwise
  // it would go with it.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

// The window is configured before the view is added and is not shown yet. The raw this handed to
// the signals requires this object to outlive the GtkWindow or its destroy signal.
MainWindow::MainWindow(GtkApplication* app, const config::WindowDef& def,
                       const std::optional<config::Icon>& icon, WebKitWebView* view,
                       WindowCallbacks callbacks)
    : label_(def.label),
      show_at_start_(def.visible),
      focus_at_start_(def.focus),
      window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(view),
      callbacks_(std::move(callbacks)) {
  gtk_window_set_application(window_, app);
  apply(def);
  if (icon) {
    if (GdkPixbuf* pixbuf = icon_pixbuf(*icon)) {
      gtk_window_set_icon(window_, pixbuf);
      // gtk_window_set_icon keeps its own reference, so ours is dropped at once.
      g_object_unref(pixbuf);
    }
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

// Destroying the widget emits "destroy", so on_destroy and callbacks_.destroyed run here, inside
// the destructor.
MainWindow::~MainWindow() {
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::apply(const config::WindowDef& def) {
  gtk_window_set_title(window_, def.title.c_str());
  gtk_window_set_default_size(window_, window_units(def.width), window_units(def.height));
  GdkGeometry geometry{};
  int hints = 0;
  // One positive minimum turns on the hint for both sides: min_width 300 with min_height 0 gives a
  // 300 by 0 minimum.
  if (def.min_width > 0 || def.min_height > 0) {
    geometry.min_width = window_units(def.min_width);
    geometry.min_height = window_units(def.min_height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (def.max_width || def.max_height) {
    // A missing side stays unlimited: max_width 1024 alone gives 1024 by G_MAXINT.
    geometry.max_width = def.max_width ? window_units(*def.max_width) : G_MAXINT;
    geometry.max_height = def.max_height ? window_units(*def.max_height) : G_MAXINT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // With no hint set, the window's geometry hints are left untouched.
  if (hints != 0) gtk_window_set_geometry_hints(window_, nullptr, &geometry, GdkWindowHints(hints));
  gtk_window_set_resizable(window_, def.resizable);
  gtk_window_set_decorated(window_, def.decorations);
  gtk_window_set_deletable(window_, def.closable);
  gtk_window_set_accept_focus(window_, def.focusable);
  gtk_window_set_focus_on_map(window_, def.focus);
  gtk_window_set_keep_above(window_, def.always_on_top);
  gtk_window_set_keep_below(window_, def.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, def.skip_taskbar);
  if (def.visible_on_all_workspaces) gtk_window_stick(window_);
  if (def.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // A position needs both coordinates; x without y is ignored.
  if (def.x && def.y) gtk_window_move(window_, window_units(*def.x), window_units(*def.y));
  if (def.maximized) gtk_window_maximize(window_);
  if (def.fullscreen) gtk_window_fullscreen(window_);
}

void MainWindow::present_as_defined() {
  if (window_ == nullptr || !show_at_start_) return;
  // show_all also shows the contained view, where show() shows the toplevel alone.
  gtk_widget_show_all(GTK_WIDGET(window_));
  if (focus_at_start_) gtk_window_present(window_);
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // With no callback the close goes ahead.
  const bool keep = window->callbacks_.close_requested && window->callbacks_.close_requested();
  return keep ? TRUE : FALSE;  // FALSE lets GTK destroy the window
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // GTK is tearing the widget down, so both pointers are cleared before the callback runs, and
  // every later call becomes a no-op.
  window->window_ = nullptr;
  window->view_ = nullptr;
  if (window->callbacks_.destroyed) window->callbacks_.destroyed();
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // The whole new state replaces the old one; FALSE lets other handlers see the event.
  static_cast<MainWindow*>(self)->state_ = event->new_window_state;
  return FALSE;
}

void MainWindow::prefer_color_scheme(ColorScheme scheme) {
  if (window_ == nullptr) return;
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_));
  constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";
  switch (scheme) {
    case ColorScheme::PreferDark: g_object_set(settings, kPreferDark, TRUE, nullptr); break;
    case ColorScheme::PreferLight: g_object_set(settings, kPreferDark, FALSE, nullptr); break;
    case ColorScheme::NoPreference: gtk_settings_reset_property(settings, kPreferDark); break;
  }
}

void MainWindow::show() {
  if (window_ == nullptr) return;
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void MainWindow::hide() {
  if (window_ != nullptr) gtk_widget_hide(GTK_WIDGET(window_));
}

void MainWindow::focus() {
  if (window_ != nullptr) gtk_window_present(window_);
}

bool MainWindow::is_visible() const {
  return window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
}

bool MainWindow::is_focused() const { return window_ != nullptr && gtk_window_is_active(window_); }

bool MainWindow::is_minimised() const {
  if (window_ == nullptr) return false;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  // Before the window is realized there is no GDK window, and this reports false.
  return native != nullptr && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

// The window manager confirms full screen; until it does this reports the
// old state.
bool MainWindow::is_fullscreen() const {
  return window_ != nullptr && (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

// This is only a request: is_fullscreen changes once the window manager's state event arrives.
void MainWindow::set_fullscreen(bool on) {
  if (window_ == nullptr) return;
  if (on) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

}  // namespace orvane::shell::gtk
