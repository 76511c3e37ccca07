#include "shell/gtk/tray.h"

#include <glib/gstdio.h>

namespace orvane::shell::gtk {
namespace {

// The item carries an icon name and a folder, not pixels, so the embedded
// icon is put in a folder of the user's runtime directory (memory-backed,
// private, gone at log-out).
Result<std::string> icon_folder(const std::string& runtime_folder, const std::string& identifier,
                                const config::Icon& icon) {
  const std::string folder = runtime_folder + "/" + identifier + "-tray";
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return fail("tray icon folder");
  const std::string file = folder + "/" + identifier + ".png";
  GError* error = nullptr;
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const char*>(icon.png.data()),
                           static_cast<gssize>(icon.png.size()), &error)) {
    std::string why = error->message;
    g_error_free(error);
    return fail("tray icon: " + why);
  }
  return folder;
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const std::string& runtime_folder,
                                           const std::string& identifier, const TrayMenu& menu,
                                           const config::Icon& icon) {
  if (icon.png.empty()) return fail("missing icon");
  auto folder = icon_folder(runtime_folder, identifier, icon);
  if (!folder) return Error{folder.error()};

  std::unique_ptr<Tray> tray(new Tray());
  tray->chosen_ = menu.chosen;
  tray->indicator_ = app_indicator_new(identifier.c_str(), identifier.c_str(),
                                       APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_icon_theme_path(tray->indicator_, folder->c_str());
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
