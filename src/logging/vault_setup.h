#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logging/logging_error.h"
#include "logging/private_logging.h"

namespace orvane::logging {

inline constexpr std::string_view kVaultIdentifier = "app.orvane.desktop";

// Opens records.sqlite in the folder `logging` of the data folder, creating
// the table and its "off" row on first use, and checks the header. Any
// failure leaves no vault, and a file of an unknown layout is not changed.
// Only the program's own identifier ever opens it.
std::optional<LoggingVault> open_vault(std::string_view identifier,
                                       const orvane::Result<std::string>& data_dir);

}  // namespace orvane::logging
