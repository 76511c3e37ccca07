#pragma once
// Older versions kept the history of daily-window sessions in the settings
// backup ("settings-and-history"); this build keeps history only in the
// private log. The conversion turns such a backup into an archive that the
// page then previews and restores like any other.

#include <cstdint>
#include <string>
#include <string_view>

#include "logging/logging_error.h"
#include "support/json.h"

namespace orvane::logging {

inline constexpr std::string_view kLegacyFilterName = "Legacy history backup";
inline constexpr std::string_view kLegacyFilterPattern = "*.[Jj][Ss][Oo][Nn]";

// The schema-3 log document holding the backup's sessions unchanged, or
// "invalid-data": not a settings backup valid at `now_ms`, a kind other than
// "settings-and-history", or sessions the private log cannot hold.
Result<Json> legacy_history_document(std::string_view text, std::uint64_t now_ms);

// That document sealed as archive text under `passphrase`, at the current
// wall-clock time; sealing failures answer as write_log_archive does.
Result<std::string> convert_legacy_history(std::string_view text, std::string_view passphrase);

}  // namespace orvane::logging
