#pragma once
// The system's file dialogs through GtkFileChooserNative (the desktop portal
// where there is one), modal over window "main". Main thread only.

#include <gtk/gtk.h>

#include <functional>

#include "shell/shell.h"

namespace orvane::shell::gtk {

class GtkFileDialogs final : public FileDialogs {
 public:
  // `parent` answers the window the dialogs belong to, or null.
  explicit GtkFileDialogs(std::function<GtkWindow*()> parent);

  void save(const FileFilter& filter, const std::string& proposed_name, Chosen done) override;
  void open(const FileFilter& filter, Chosen done) override;

 private:
  void show(GtkFileChooserAction action, const FileFilter& filter, const std::string* proposed_name,
            Chosen done);
  std::function<GtkWindow*()> parent_;
};

}  // namespace orvane::shell::gtk
