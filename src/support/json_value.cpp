#include "support/json_value.h"

#include <sodium.h>

#include <string>

namespace orvane {

void wipe_json_strings(Json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    sodium_memzero(text.data(), text.size());
    return;
  }
  // A scalar iterates over itself: only containers are walked.
  if (!value.is_structured()) return;
  for (Json& element : value) wipe_json_strings(element);
}

}  // namespace orvane
