#pragma once
// The archive as a file of its own: what the save and open dialogs offer,
// and reading one back as the text the page carries. Nothing is decrypted
// here; the passphrase and the document are checked when the page previews.

#include <span>
#include <string>
#include <string_view>

#include "logging/logging_error.h"


namespace orvane::logging {

inline constexpr std::string_view kArchiveFilterName = "Encrypted logs";
// GTK matches patterns case-sensitively; the extension is not.
inline constexpr std::string_view kArchiveFilterPattern = "*.[Oo][Vv][Ll][Oo][Gg]";
inline constexpr std::string_view kDefaultArchiveFileName = "orvane-logs.ovlog";

// The base64 text of an archive file's bytes after the size and header
// checks: "invalid-data" (size, magic) or "protected-version".
Result<std::string> archive_file_text(std::span<const std::uint8_t> bytes);

// The chosen file as archive text: "failed" when it cannot be opened or
// read, otherwise as archive_file_text.
Result<std::string> read_archive_file(const std::string& path);

}  // namespace orvane::logging
