// Autostart entries: any bytes in the entry's place give an answer, and
// nothing larger than an entry of ours is taken as on.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/gtk/xdg_autostart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool on = orvane::shell::gtk::autostart_entry_switched_on(bytes);
  FUZZ_CHECK(!on || size <= orvane::shell::gtk::kMaxAutostartEntryBytes);
  return 0;
}
