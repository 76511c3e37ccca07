#pragma once
// The tree every JSON reader of the program builds, and the wipe for a tree
// that may have carried a passphrase. The readers (json.h and the quick
// reader in front of it) both build this type; it depends on neither.

#include <nlohmann/json.hpp>

namespace orvane {

using Json = nlohmann::ordered_json;

// Zeroes every string value of a tree that is about to be dropped: a
// refused or finished text may have carried a passphrase.
void wipe_json_strings(Json& value);

// A tree that may hold the private log's records: its strings are zeroed
// when it is dropped or replaced. A tree moved out of it leaves null behind,
// so only the last holder wipes.
struct WipedJson {
  WipedJson(Json tree = nullptr) : value(std::move(tree)) {}  // NOLINT: a tree is one
  WipedJson(WipedJson&&) noexcept = default;
  WipedJson& operator=(WipedJson&& other) noexcept {
    if (this != &other) {
      wipe_json_strings(value);
      value = std::move(other.value);
    }
    return *this;
  }
  WipedJson(const WipedJson&) = delete;
  WipedJson& operator=(const WipedJson&) = delete;
  ~WipedJson() { wipe_json_strings(value); }

  bool operator==(const Json& other) const { return value == other; }

  Json value;
};

}  // namespace orvane
