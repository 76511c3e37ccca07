// The single-instance socket's message: whatever a peer sends, as much of it
// as the running instance reads, counts as a hand-over only when it is
// exactly the text a later launch sends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/gtk/instance_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::shell::gtk;
  const std::string_view sent(reinterpret_cast<const char*>(data), size);
  const std::string_view read = sent.substr(0, std::min(size, kInstanceMessageLimit));
  const bool show = is_show_message(read);
  FUZZ_CHECK(show == (read.size() == kShowMessage.size() && std::equal(read.begin(), read.end(), kShowMessage.begin())));
  if (show) FUZZ_CHECK(read.find('\0') == std::string_view::npos);
  return 0;
}
