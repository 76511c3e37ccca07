#pragma once
// The system's file dialogs through GtkFileChooserNative (the desktop portal
// where there is one), modal over window "main", each titled for its action
// and opened in the folder of the last pick in this run (the home folder
// before the first). Picks stay out of the desktop's recent files. Main
// thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/shell.h"

namespace orvane::shell::gtk {

class GtkFileDialogs final : public FileDialogs {
 public:
  // `parent` answers the window the dialogs belong to, or null.
  explicit GtkFileDialogs(std::function<GtkWindow*()> parent);

  void save(const std::string& title, const FileFilter& filter, const std::string& proposed_name,
            Chosen done) override;
  void open(const std::string& title, const FileFilter& filter, Chosen done) override;

 private:
  void show(GtkFileChooserAction action, const std::string& title, const FileFilter& filter,
            const std::string* proposed_name, Chosen done);
  std::function<GtkWindow*()> parent_;
  // Shared with the dialogs still open, which set it when the user picks.
  std::shared_ptr<std::string> last_folder_ = std::make_shared<std::string>();
};

}  // namespace orvane::shell::gtk
