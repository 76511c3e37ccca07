/*
 * Checks a posted command message for shape and UTF-8, and makes rejection texts the web view can
 * carry whole.
 */
#include "shell/page_message.h"

#include "support/utf8.h"

namespace orvane::shell {
namespace {

bool is_text(const PostedString& item) { return item.has_value() && is_valid_utf8(*item); }

}  // namespace

bool converted_whole(std::string_view bytes, double utf16_units) {
  // For "é", 2 bytes and 1 unit, the lengths agree; a text cut at a surrogate counts fewer units
  // than its length.
  return is_valid_utf8(bytes) && utf16_units == static_cast<double>(utf16_length(bytes));
}

Result<PageMessage> read_page_message(std::size_t item_count, PostedString key,
                                      PostedString args_json) {
  // Every shape fault gives the same text, naming no element.
  if (item_count != 2 || !is_text(key) || !is_text(args_json)) {
    return fail(std::string(kMalformedMessageText));
  }
  return PageMessage{std::string(*key), std::string(*args_json)};
}

std::string page_error_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char byte : text) {
    if (byte == '\0') {
      out += "\\u0000";
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace orvane::shell
