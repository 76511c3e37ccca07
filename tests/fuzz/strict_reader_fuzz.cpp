// The strict reader and the canonical writer: whatever is accepted holds no
// NUL byte and writes out as text that reads back to the same value, and
// counting the compact form agrees with writing it; the text in wiping
// memory is the library's own compact text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/json.h"
#include "support/json_canonical.h"
#include "support/json_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = orvane::parse_json_strict(text);
  if (!value) return 0;
  // A NUL byte is never taken for the end of the text.
  FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  const std::string canonical = orvane::to_canonical_json_text(*value);
  FUZZ_CHECK(orvane::compact_json_size(*value, SIZE_MAX - 1) == canonical.size());
  auto again = orvane::parse_json_strict(canonical);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(orvane::to_canonical_json_text(*again) == canonical);
  // The wiped reply text is the library's compact text, NUL-ended.
  const auto wiped = orvane::to_json_text_secret(*value);
  FUZZ_CHECK(wiped.has_value() && !wiped->empty() && wiped->back() == '\0');
  FUZZ_CHECK(std::string_view(wiped->data(), wiped->size() - 1) == orvane::to_json_text(*value));

  // Record reading never throws, whatever the shape.
  orvane::RecordReader record(*value, {"a", "b", "c"}, orvane::RecordReader::Form::ObjectOrArray);
  (void)record.u64("a");
  (void)record.nullable_text("b");
  (void)record.optional_u64("c");
  (void)record.finish();
  return 0;
}
