#pragma once
// The tray icon (a StatusNotifierItem through libayatana-appindicator) with
// its menu. Without a tray host the item simply stays unseen (it makes no
// status icon of its own); a second launch still brings the window back.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <libayatana-appindicator/app-indicator.h>

#include "config/app_config.h"
#include "shell/shell.h"
#include "support/result.h"

namespace orvane::shell::gtk {

class Tray {
 public:
  // `identifier` names the item on the bus and its icon file, which goes in
  // a folder of the checked `runtime_folder`.
  static Result<std::unique_ptr<Tray>> create(const std::string& runtime_folder,
                                              const std::string& identifier, const TrayMenu& menu,
                                              const config::Icon& icon);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

 private:
  struct Item {
    Tray* tray;
    std::string id;
  };
  Tray() = default;
  static void on_activate(GtkMenuItem*, gpointer item);

  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::function<void(const std::string& id)> chosen_;
  std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace orvane::shell::gtk
