#pragma once
// The compact text a log document is encrypted as: members in ascending
// byte order, no white space, in memory that is wiped when freed.

#include <cstddef>
#include <optional>

#include "support/json.h"
#include "support/secret_memory.h"

namespace orvane::logging {

// None when the tree holds something JSON cannot carry (text that is not
// UTF-8, a number that is not finite) or its text would exceed `limit` bytes.
std::optional<SecretChars> serialise_log_document(const Json& document, std::size_t limit);

}  // namespace orvane::logging
