#pragma once
// The compact form documents are stored and measured in: no white space,
// only the quotation mark, the backslash and control characters escaped,
// other characters as UTF-8, and in the canonical form every object's
// members in ascending byte order of their names (arrays keep their order).

#include <cstddef>
#include <string>

#include "support/json.h"

namespace orvane {

std::string to_canonical_json_text(const Json& value);

// Bytes of the compact text, which member order does not change. Counting
// stops early: any size above `limit` is answered as limit + 1.
std::size_t compact_json_size(const Json& value, std::size_t limit);

}  // namespace orvane
