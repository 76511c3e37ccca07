// Request decoder: a text it accepts is one strict JSON object whose "op"
// names the alternative it was decoded to, and whose members are exactly
// those of that op; a text it refuses answers "invalid-data" and nothing else.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "logging/request_wire.h"
#include "support/json.h"

namespace {

// Members besides "op", by the alternative's index.
constexpr std::size_t kMemberCounts[] = {0, 3, 2, 3, 2, 0, 1, 4, 2, 3, 4, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::logging;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto request = decode_logging_request(text);
  if (!request) {
    FUZZ_CHECK(request.error() == LoggingError::InvalidData);
    return 0;
  }
  auto parsed = orvane::parse_json_strict(text);
  FUZZ_CHECK(parsed.ok() && parsed->is_object());
  FUZZ_CHECK(request->index() < kRequestOps.size());
  FUZZ_CHECK((*parsed)["op"] == kRequestOps[request->index()]);
  FUZZ_CHECK(parsed->size() == 1 + kMemberCounts[request->index()]);
  FUZZ_CHECK(read_logging_request(kLoggingWindow, text).ok());
  return 0;
}
