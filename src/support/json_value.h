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

}  // namespace orvane
