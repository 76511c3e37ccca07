/*
 * Exposes the embedded configuration document as text and extracts the updater's public key from
 * it. updater_pubkey walks plugins.updater.pubkey and fails on a parse error, on a step that is
 * missing or not an object, or when the key is not a non-empty string.
 */
#include <string>

#include "config/app_config.h"
#include "config/generated_data.h"

namespace orvane::config {

std::string_view plain_text_config() {
  const auto bytes = generated::configuration_document();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<std::string> updater_pubkey(std::string_view config_text) {
  auto document = parse_json_strict(config_text);
  if (!document) return fail("configuration document: " + document.error());
  const Json* node = &*document;
  for (const char* member : {"plugins", "updater", "pubkey"}) {
    if (!node->is_object()) return fail("configuration document has no plugins.updater.pubkey");
    auto it = node->find(member);
    if (it == node->end()) return fail("configuration document has no plugins.updater.pubkey");
    node = &*it;
  }
  if (!node->is_string() || node->get_ref<const std::string&>().empty()) {
    return fail("configuration document's plugins.updater.pubkey is not a text");
  }
  return node->get<std::string>();
}

}  // namespace orvane::config
