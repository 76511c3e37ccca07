#include "logging/log_serialisation.h"

#include <cmath>

#include "support/json_canonical.h"
#include "support/utf8.h"

namespace orvane::logging {
namespace {

bool serialisable(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      for (const auto& [name, member] : value.items()) {
        if (!is_valid_utf8(name) || !serialisable(member)) return false;
      }
      return true;
    case Json::value_t::array:
      for (const Json& element : value) {
        if (!serialisable(element)) return false;
      }
      return true;
    case Json::value_t::string:
      return is_valid_utf8(value.get_ref<const std::string&>());
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case Json::value_t::binary:
    case Json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::optional<SecretChars> serialise_log_document(const Json& document, std::size_t limit) {
  if (!serialisable(document)) return std::nullopt;
  const std::size_t size = compact_json_size(document, limit);
  if (size > limit) return std::nullopt;
  return to_canonical_json_secret(document, size);
}

}  // namespace orvane::logging
