#pragma once
// What a page posts for a command: an array of two strings, the command's
// key and its argument object as JSON text. Read here without the toolkit;
// the desktop bridge only takes the strings' bytes out of the script values.
// Every string is taken with its length: a NUL byte is a byte like any other
// and never ends a key or an argument text early.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::shell {

struct PageMessage {
  std::string key;
  std::string args_json;
};

// One element of the posted array as the bridge found it: a string's UTF-8
// bytes, or nothing for any other kind of value.
using PostedString = std::optional<std::string_view>;

inline constexpr std::string_view kMalformedMessageText = "malformed command message";

// Whether a script string of `utf16_units` code units (its `length`) came
// out of the engine's UTF-8 conversion whole as `bytes`. The conversion
// stops at an unpaired surrogate, which UTF-8 cannot carry, and the bytes
// before it are still well-formed, so only the lengths tell a cut text
// from a whole one.
bool converted_whole(std::string_view bytes, double utf16_units);

// The key and the argument text byte for byte, or kMalformedMessageText
// when the array does not hold exactly two well-formed UTF-8 strings. The
// key is not looked up and the text is not parsed here: the command gate
// does both, and refuses a key that is not exactly a granted one and a text
// with anything but white space after its value.
Result<PageMessage> read_page_message(std::size_t item_count, PostedString key,
                                      PostedString args_json);

// A rejection text as the web view can carry it. The view takes the text
// up to its first NUL byte, and a key may hold one, so each NUL is written
// as the six characters \u0000 instead of cutting the text short.
std::string page_error_text(std::string_view text);

}  // namespace orvane::shell
