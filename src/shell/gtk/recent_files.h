#pragma once
// Keeps the files picked in the program's dialogs out of the desktop's list
// of recently used files. GTK 3's file chooser adds every pick to that list
// and offers no switch per dialog; its global switch
// (gtk-recent-files-enabled) would empty the whole list, other programs'
// entries too, the next time it is written. So every write of the list
// first drops the program's own picks. Main thread only.

#include <string>

namespace orvane::shell::gtk {

// `path`, picked in one of our dialogs, is never written to the list by this
// process. An entry that another program had registered for the same file
// stays.
void keep_out_of_recent_files(const std::string& path);

}  // namespace orvane::shell::gtk
