#pragma once
// The compact form documents are stored and measured in: no white space,
// only the quotation mark, the backslash and control characters escaped,
// other characters as UTF-8, and in the canonical form every object's
// members in ascending byte order of their names (arrays keep their order).

#include <cstddef>
#include <optional>
#include <string>

#include "support/json.h"
#include "support/secret_memory.h"

namespace orvane {

std::string to_canonical_json_text(const Json& value);
// The same text written into `out`, which is emptied first and keeps its
// capacity. False (and `out` of no use) when the text is longer than
// `limit` bytes; writing stops soon after the limit is passed. Its length is
// compact_json_size's.
bool write_canonical_json_text(const Json& value, std::size_t limit, std::string& out);

// The canonical text of a document that is about to be encrypted, in memory
// that is wiped when freed; `size` (from compact_json_size) is reserved up
// front so the text is written once.
SecretChars to_canonical_json_secret(const Json& value, std::size_t size);

// The text to_json_text writes (members in the order the value holds them),
// in memory that is wiped when freed, sized up front so it is written once,
// and followed by a NUL byte for a caller that needs a C string (the text
// itself holds none: control characters are escaped). None when a name or
// string is not well-formed UTF-8, which to_json_text refuses too.
std::optional<SecretChars> to_json_text_secret(const Json& value);

// The order an appended text writes an object's members in.
enum class MemberOrder { as_held, by_name };

// Appends the value's compact text to `out`: to_json_text_secret's text
// (as_held) or the canonical one (by_name), without a NUL. False, and `out`
// as it was, when a name or string is not well-formed UTF-8.
bool append_json_text(const Json& value, MemberOrder order, SecretChars& out);

// The compact text with the members in the order the value holds them,
// byte for byte what the JSON library's own writer makes of it; none for a
// value that writer has its own ways with (text that is not UTF-8, binary).
std::optional<std::string> to_ordered_json_text(const Json& value);

// Bytes of the compact text, which member order does not change. Counting
// stops early: any size above `limit` is answered as limit + 1.
std::size_t compact_json_size(const Json& value, std::size_t limit);

// What a text may be written from. Utf8: every name and string is
// well-formed UTF-8 (to_json_text_secret's rule). Stored, for a document
// that is kept: also every number finite and no binary value.
enum class WritableJson { Utf8, Stored };

// compact_json_size's answer, found in the same walk as the check; none
// when the value holds what `rule` refuses (within the first `limit` bytes).
std::optional<std::size_t> writable_json_size(const Json& value, std::size_t limit, WritableJson rule);

}  // namespace orvane
