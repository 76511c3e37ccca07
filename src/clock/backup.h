#pragma once
// Settings backups: the envelope check, and the file reading behind the
// open dialog. A save replaces the picked file whole, as archives are
// written (logging/atomic_file.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "clock/clock_error.h"
#include "support/result.h"

namespace orvane::clock {

inline constexpr std::size_t kMaxBackupBytes = 1'048'576;
inline constexpr std::string_view kBackupFilterName = "Clock backup";
// GTK matches patterns case-sensitively; the extension is not.
inline constexpr std::string_view kBackupFilterPattern = "*.[Jj][Ss][Oo][Nn]";
inline constexpr std::string_view kBackupDefaultName = "orvane-backup.json";

// True when `text` is a settings backup that passes every rule, its embedded
// settings checked at the moment it says it was made.
bool validate_backup(std::string_view text, std::uint64_t now_ms);
bool validate_backup(std::string_view text);

// The file's text, unchecked: Failed when it cannot be opened (or is not a
// regular file), InvalidData when reading fails, it is larger than the
// limit or it is not UTF-8.
Result<std::string, ClockError> read_backup_file(const std::string& path);

}  // namespace orvane::clock
