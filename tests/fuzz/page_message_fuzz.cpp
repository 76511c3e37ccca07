// The page's command message: the first byte says how many items the posted
// array has and which are strings; the rest is the key and the argument text,
// split at the first 0xFF byte (a byte UTF-8 never holds). Whatever is
// accepted is the two texts byte for byte, and a rejection text for the page
// never holds a NUL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/page_message.h"
#include "support/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t shape = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\xFF');
  const std::string_view key = rest.substr(0, split);
  const std::string_view args = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const std::size_t count = shape & 3u;
  const orvane::shell::PostedString posted_key = (shape & 4u) ? orvane::shell::PostedString(key) : std::nullopt;
  const orvane::shell::PostedString posted_args = (shape & 8u) ? orvane::shell::PostedString(args) : std::nullopt;

  auto message = orvane::shell::read_page_message(count, posted_key, posted_args);
  const bool well_formed = count == 2 && posted_key && posted_args && orvane::is_valid_utf8(key) &&
                           orvane::is_valid_utf8(args);
  FUZZ_CHECK(message.ok() == well_formed);
  if (message) {
    FUZZ_CHECK(message->key == key);
    FUZZ_CHECK(message->args_json == args);
  }

  const std::string page_text = orvane::shell::page_error_text(key);
  FUZZ_CHECK(page_text.find('\0') == std::string::npos);
  std::size_t nuls = 0;
  for (char byte : key) nuls += byte == '\0' ? 1 : 0;
  FUZZ_CHECK(page_text.size() == key.size() + 5 * nuls);
  return 0;
}
