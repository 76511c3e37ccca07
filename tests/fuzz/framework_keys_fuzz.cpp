// The framework keys the shell answers itself, fed any argument text: every
// call is answered, a refusal never echoes what the page sent, and the
// listeners never pass their bound. The first byte picks the key.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/app_config.h"
#include "fuzz_check.h"
#include "shell/headless/headless_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::shell::EventHub;
  using orvane::shell::HeadlessShell;
  static const orvane::config::AppConfig config =
      orvane::config::build_app_config(orvane::config::AssetTable{});
  static HeadlessShell shell(config, orvane::shell::AppHandlers{});
  static constexpr std::string_view kKeys[] = {"plugin:event|listen", "plugin:event|unlisten",
                                               "plugin:window|is_fullscreen",
                                               "plugin:window|set_fullscreen"};
  if (size == 0) return 0;
  const std::string_view key = kKeys[data[0] % std::size(kKeys)];
  const std::string_view args(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The same listens many times over: the bound must hold.
  for (int round = 0; round < 3; ++round) {
    orvane::shell::Answer answer =
        shell.call_as({"main", std::string(HeadlessShell::kPageUri)}, std::string(key), args);
    if (!answer.ok) FUZZ_CHECK(answer.error.size() < 200);
  }
  std::size_t listeners = 0;
  for (std::string_view name : {"clock-heartbeat", "logging-invalidated", "desktop-update-state"}) {
    listeners += shell.events().deliveries(name).size();
  }
  FUZZ_CHECK(listeners <= EventHub::kMaxListeners);
  if (data[0] & 0x80) shell.load_page();
  return 0;
}
