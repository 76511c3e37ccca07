/*
 * Shows a modal native chooser for saving or opening and passes the chosen local path, or nothing,
 * to the caller's callback. save and open both build the dialog through show, which starts it in
 * the last picked folder and attaches a heap PendingDialog to its response signal. on_response
 * takes that record back, stores the pick's folder in the string the GtkFileDialogs shares, and
 * then calls done.
 */
#include "shell/gtk/file_dialogs.h"

#include <memory>
#include <utility>

#include "shell/gtk/recent_files.h"

namespace orvane::shell::gtk {
namespace {

// Lives until the dialog answers; the dialog owns it through the signal.
struct PendingDialog {
  GtkFileChooserNative* dialog;
  std::shared_ptr<std::string> last_folder;
  FileDialogs::Chosen done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owns the record from here, so it is freed when this returns, after done has run.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      gchar* folder = g_path_get_dirname(chosen);
      *pending->last_folder = folder;
      g_free(folder);
      g_free(chosen);
      // The chooser adds the pick to the list once this has returned.
      keep_out_of_recent_files(*path);
    }
  }
  // A dialog that offered no local path counts as cancelled.
  g_object_unref(pending->dialog);
  pending->done(std::move(path));
}

}  // namespace

GtkFileDialogs::GtkFileDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

void GtkFileDialogs::save(const std::string& title, const FileFilter& filter, const std::string& proposed_name,
                          Chosen done) {
  show(GTK_FILE_CHOOSER_ACTION_SAVE, title, filter, &proposed_name, std::move(done));
}

void GtkFileDialogs::open(const std::string& title, const FileFilter& filter, Chosen done) {
  show(GTK_FILE_CHOOSER_ACTION_OPEN, title, filter, nullptr, std::move(done));
}

void GtkFileDialogs::show(GtkFileChooserAction action, const std::string& title, const FileFilter& filter,
                          const std::string* proposed_name, Chosen done) {
  GtkWindow* parent = parent_ ? parent_() : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Not the working folder, which is wherever the program was started from.
  const std::string& folder = last_folder_->empty() ? std::string(g_get_home_dir()) : *last_folder_;
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());

  GtkFileFilter* file_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(file_filter, filter.name.c_str());
  gtk_file_filter_add_pattern(file_filter, filter.pattern.c_str());
  gtk_file_chooser_add_filter(chooser, file_filter);  // takes the floating reference

  // Only save passes a proposed name, so only save asks before overwriting a file.
  if (proposed_name != nullptr) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, proposed_name->c_str());
  }
  // The copied shared_ptr keeps last_folder alive even if the GtkFileDialogs is destroyed first.
  auto* pending = new PendingDialog{dialog, last_folder_, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace orvane::shell::gtk
