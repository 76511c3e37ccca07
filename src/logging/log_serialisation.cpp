/*
 * Measures the document's canonical text first and refuses it when it is over `limit`, then writes
 * exactly that many bytes into wiped memory.
 */
#include "logging/log_serialisation.h"

#include "support/json_canonical.h"

namespace orvane::logging {

std::optional<SecretChars> serialise_log_document(const Json& document, std::size_t limit) {
  const auto size = writable_json_size(document, limit, WritableJson::Stored);
  if (!size || *size > limit) return std::nullopt;
  return to_canonical_json_secret(document, *size);
}

}  // namespace orvane::logging
