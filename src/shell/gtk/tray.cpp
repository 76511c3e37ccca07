#include "shell/gtk/tray.h"

#include <optional>

#include <libayatana-appindicator/app-indicator-enum-types.h>

#include "shell/gtk/tray_icon_file.h"

namespace orvane::shell::gtk {
namespace {

// An indicator that is shown by a tray host or not at all. The library's own
// class falls back to a GtkStatusIcon when no StatusNotifierWatcher is on the
// bus, and that fallback, with an icon theme path set, reads past the end of
// GTK's icon search path. The library builds the fallback only when the
// class has a `fallback` function, so this class has none.
struct HostOnlyIndicator {
  AppIndicator parent;
};
struct HostOnlyIndicatorClass {
  AppIndicatorClass parent_class;
};

G_DEFINE_TYPE(HostOnlyIndicator, host_only_indicator, APP_INDICATOR_TYPE)

void host_only_indicator_class_init(HostOnlyIndicatorClass* klass) {
  klass->parent_class.fallback = nullptr;
  klass->parent_class.unfallback = nullptr;
}

void host_only_indicator_init(HostOnlyIndicator*) {}

AppIndicator* new_host_only_indicator(const std::string& identifier) {
  auto* categories =
      static_cast<GEnumClass*>(g_type_class_ref(APP_INDICATOR_TYPE_INDICATOR_CATEGORY));
  const char* category =
      g_enum_get_value(categories, APP_INDICATOR_CATEGORY_APPLICATION_STATUS)->value_nick;
  auto* indicator = static_cast<AppIndicator*>(
      g_object_new(host_only_indicator_get_type(), "id", identifier.c_str(), "category", category,
                   "icon-name", identifier.c_str(), nullptr));
  g_type_class_unref(categories);
  return indicator;
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const std::string& runtime_folder,
                                           const std::string& identifier, const TrayMenu& menu,
                                           const config::Icon& icon) {
  if (icon.png.empty()) return fail("missing icon");
  // Installed, the program's icon is in the desktop's icon theme under the
  // identifier, and the tray host finds it there by name. Otherwise the
  // embedded icon goes into a private folder the host is pointed at.
  std::optional<std::string> folder;
  if (!gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), identifier.c_str())) {
    auto written = write_tray_icon(runtime_folder, identifier, icon.png);
    if (!written) return Error{written.error()};
    folder = std::move(*written);
  }

  std::unique_ptr<Tray> tray(new Tray());
  tray->chosen_ = menu.chosen;
  tray->indicator_ = new_host_only_indicator(identifier);
  if (folder) app_indicator_set_icon_theme_path(tray->indicator_, folder->c_str());
  app_indicator_set_title(tray->indicator_, menu.title.c_str());

  tray->menu_ = gtk_menu_new();
  g_object_ref_sink(tray->menu_);
  for (const TrayItem& entry : menu.items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(entry.label.c_str());
    tray->items_.push_back(std::make_unique<Item>(Item{tray.get(), entry.id}));
    g_signal_connect(widget, "activate", G_CALLBACK(on_activate), tray->items_.back().get());
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu_), widget);
  }
  gtk_widget_show_all(tray->menu_);
  app_indicator_set_menu(tray->indicator_, GTK_MENU(tray->menu_));
  app_indicator_set_status(tray->indicator_, APP_INDICATOR_STATUS_ACTIVE);
  return tray;
}

Tray::~Tray() {
  if (indicator_ != nullptr) {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
  if (menu_ != nullptr) {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void Tray::on_activate(GtkMenuItem*, gpointer item) {
  auto* entry = static_cast<Item*>(item);
  if (entry->tray->chosen_) entry->tray->chosen_(entry->id);
}

}  // namespace orvane::shell::gtk
