// The strict reader's quick path against the library-lexer reader alone:
// whatever the quick reader accepts, the full reader accepts as the same
// tree, and parse_json_strict answers as the full reader does, refusal text
// included; and the quick reader calls a text canonical exactly when it is
// its tree's canonical text. The first byte picks a nesting cap, so the
// cap is crossed too.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../support/json_same_tree.h"
#include "fuzz_check.h"
#include "support/json.h"
#include "support/json_canonical.h"
#include "support/json_quick_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t max_depth = data[0] % 8 == 0 ? orvane::kMaxJsonDepth : data[0] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  auto full = orvane::parse_json_strict_fully(text, max_depth);
  auto answered = orvane::parse_json_strict(text, max_depth);
  FUZZ_CHECK(answered.ok() == full.ok());
  if (!full.ok()) {
    FUZZ_CHECK(answered.error() == full.error());
  } else {
    FUZZ_CHECK(orvane::testing::same_tree(*answered, *full));
  }

  // The quick reader alone is only ever asked about texts without a NUL or
  // a byte-order mark.
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return 0;
  if (auto quick = orvane::read_json_quickly_noting_form(text, max_depth)) {
    FUZZ_CHECK(full.ok());
    FUZZ_CHECK(orvane::testing::same_tree(quick->value, *full));
    // A text called canonical is kept as the value's canonical text.
    FUZZ_CHECK(quick->canonical == (orvane::to_canonical_json_text(quick->value) == text));
  }
  return 0;
}
