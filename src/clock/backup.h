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

// The bytes read from a backup file (at most one past the limit) as its
// text, unchecked: TooLarge past the limit, whatever the bytes are, else
// InvalidData when they are not UTF-8. A refused text is wiped.
Result<std::string, ClockError> backup_file_text(std::string bytes);

// The file's text as `backup_file_text` answers it, or Failed when the file
// cannot be opened, is not a regular file, or reading it fails part-way.
Result<std::string, ClockError> read_backup_file(const std::string& path);

}  // namespace orvane::clock
