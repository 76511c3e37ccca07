#include "shell/gtk/recent_files.h"

#include <gtk/gtk.h>

#include <set>

namespace orvane::shell::gtk {
namespace {

std::set<std::string>& picked_uris() {
  static std::set<std::string> uris;
  return uris;
}

void (*write_list)(GtkRecentManager*) = nullptr;

bool is_ours(const char* application) {
  return g_strcmp0(application, g_get_application_name()) == 0 || g_strcmp0(application, g_get_prgname()) == 0;
}

// The manager writes its list in the class handler of "changed", which
// every change reaches (coalesced, 250 ms after an add); the picks go from
// the list in memory just before.
void drop_picks_then_write(GtkRecentManager* manager) {
  for (const std::string& uri : picked_uris()) {
    GtkRecentInfo* info = gtk_recent_manager_lookup_item(manager, uri.c_str(), nullptr);
    if (info == nullptr) continue;
    gsize count = 0;
    gchar** applications = gtk_recent_info_get_applications(info, &count);
    bool only_ours = count > 0;
    for (gsize i = 0; i < count; ++i) only_ours = only_ours && is_ours(applications[i]);
    g_strfreev(applications);
    gtk_recent_info_unref(info);
    if (only_ours) (void)gtk_recent_manager_remove_item(manager, uri.c_str(), nullptr);
  }
  if (write_list != nullptr) write_list(manager);
}

}  // namespace

void keep_out_of_recent_files(const std::string& path) {
  if (write_list == nullptr) {
    // Kept for the life of the process, so the class and its handler stay.
    auto* type_class = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
    write_list = type_class->changed;
    type_class->changed = drop_picks_then_write;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  picked_uris().insert(uri);
  g_free(uri);
  g_object_unref(file);
}

}  // namespace orvane::shell::gtk
