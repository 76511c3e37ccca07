#pragma once
// The strict reader's common case without the library's lexer, which reads
// a text a byte at a time through a token buffer and hands every value to
// the tree through virtual calls. This reader takes the text twice: once to
// check it, count each container's elements and note each string's extent,
// then to build the tree with every container and string allocated at its
// final size, so nothing that held a part of the text is ever grown and
// left behind, and no string is scanned twice.
//
// It accepts only what the full reader accepts, as the same tree. It gives
// up (nothing) on every refused text, and on what it leaves to the library
// as rare: member names written with escapes, integers beyond 64 bits and
// numbers a double cannot hold as written. parse_json_strict then asks the
// full reader, which decides and explains. Every refusal is found by the
// checking pass, so a refused text is never copied into a tree.

#include <cstddef>
#include <optional>
#include <string_view>

#include "support/json_value.h"

namespace orvane {

// `text` must hold no NUL byte and no leading byte-order mark (the caller
// has refused those already).
std::optional<Json> read_json_quickly(std::string_view text, std::size_t max_depth);

// The tree, and whether the text is byte for byte the tree's canonical text
// (json_canonical.h): no white space, every object's names in ascending
// byte order, only the writer's escapes and the writer's spelling of every
// number. A caller that needs that text can then keep the one it read.
struct QuickJson {
  Json value;
  bool canonical = false;
};
std::optional<QuickJson> read_json_quickly_noting_form(std::string_view text, std::size_t max_depth);

}  // namespace orvane
