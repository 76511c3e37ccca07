/*
 * Builds the updater configuration from the endpoint and the configuration text, and makes the
 * random token that names a found release.
 */
#include "updates/update_config.h"

#include <array>

#include "config/app_config.h"
#include "support/random.h"

namespace orvane::desktop_updates {

Result<UpdaterConfig, UpdateError> load_updater_config(std::string_view endpoint, std::string_view config_text) {
  auto key = config::updater_pubkey(config_text);
  if (!key) return fail(UpdateError::Configuration);
  auto url = parse_url(endpoint);
  if (!url || url->scheme != "https") return fail(UpdateError::Configuration);
  return UpdaterConfig{std::move(*url), std::move(*key), std::string(kTarget)};
}

std::string new_update_token() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random_or_abort(bytes);
  // This sets the high nibble of byte 6 to 4 (the version) and the top two bits of byte 8 to 10
  // (the variant), as RFC 4122 requires for version 4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return hyphenated_hex(bytes);
}

}  // namespace orvane::desktop_updates
