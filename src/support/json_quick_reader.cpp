#include "support/json_quick_reader.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "support/json_plain_run.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// Deeper limits than this are left to the full reader, which keeps its own
// stack; this one recurses once per level.
constexpr std::size_t kMaxQuickDepth = 256;
// Objects with more members than this check repeats with a set, not a scan.
constexpr std::size_t kLinearScanMembers = 16;

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the UTF-8 form of `code_point` at `out` and returns its end.
char* put_utf8(char* out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code_point >> 6));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code_point >> 12));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code_point >> 18));
    *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// One string token: the bytes between its quotation marks.
struct StringToken {
  std::string_view raw;
  bool escaped = false;
};

// Reads the four hex digits of a \u escape at `at`, or -1.
long hex4(const char* at, const char* end) {
  if (end - at < 4) return -1;
  long value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(at[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Whether the four hex digits at `digits` are the canonical writer's
// spelling of `code_point`: only control characters without a short escape
// are written as \\u, as "00" and two lower-case digits.
bool is_canonical_u_escape(const char* digits, long code_point) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (code_point) {
    case '\b': case '\f': case '\n': case '\r': case '\t': return false;
    default: break;
  }
  return code_point < 0x20 && digits[0] == '0' && digits[1] == '0' && digits[2] == kHex[code_point >> 4] &&
         digits[3] == kHex[code_point & 0xf];
}

// Copies the bytes from `at` up to the next backslash (or `end`) to `to`
// and moves both past them. Eight bytes are copied at a time, some of them
// past the run: `to` must have room for every byte from `at` to `end`.
void copy_up_to_escape(const char*& at, const char* end, char*& to) {
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    std::memcpy(to, &word, sizeof word);
    if (const std::uint64_t marks = bytes_equal_to(word, '\\'); marks != 0) {
      const auto run = static_cast<std::size_t>(std::countr_zero(marks) / 8);
      at += run;
      to += run;
      return;
    }
    at += 8;
    to += 8;
  }
  while (at != end && *at != '\\') *to++ = *at++;
}

// Decodes the escapes of a token that scan_string accepted. The decoded
// text is never longer than its escaped form, so it is written into a
// buffer of that size (which also leaves copy_up_to_escape its room) and
// then cut to its length. The bytes past it are zeroed: the eight-byte
// copies left pieces of the text there, which no wipe of the string's
// length would reach.
void decode_escaped(std::string_view raw, std::string& out) {
  out.resize(raw.size());
  char* to = out.data();
  const char* at = raw.data();
  const char* const end = raw.data() + raw.size();
  for (;;) {
    copy_up_to_escape(at, end, to);
    if (at == end) break;
    const char kind = at[1];
    at += 2;
    switch (kind) {
      case 'b': *to++ = '\b'; break;
      case 'f': *to++ = '\f'; break;
      case 'n': *to++ = '\n'; break;
      case 'r': *to++ = '\r'; break;
      case 't': *to++ = '\t'; break;
      case 'u': {
        auto code_point = static_cast<std::uint32_t>(hex4(at, end));
        at += 4;
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
          const auto low = static_cast<std::uint32_t>(hex4(at + 2, end));
          at += 6;
          code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
        }
        to = put_utf8(to, code_point);
        break;
      }
      default: *to++ = kind;  // '"', '\\' or '/'
    }
  }
  const auto length = static_cast<std::size_t>(to - out.data());
  std::memset(to, 0, out.size() - length);
  out.resize(length);
}

// What the checking pass learns for the building pass, in the order it
// meets them: each container's element count, and each string's length
// (names included) with kEscapedString set when it holds escapes, so that
// the building pass never scans a string again.
struct PassNotes {
  std::vector<std::uint32_t> counts;
  std::vector<std::uint32_t> strings;
};
constexpr std::uint32_t kEscapedString = 0x80000000u;

// One pass over the text. The checking pass (kBuild false) reads the whole
// grammar and takes its notes; the building pass reads the same text again
// with them and fills the tree. Any false means "leave it to the full
// reader".
template <bool kBuild>
class Pass {
 public:
  Pass(std::string_view text, PassNotes& notes, std::size_t max_depth)
      : at_(text.data()), end_(text.data() + text.size()), notes_(notes), max_depth_(max_depth) {}

  bool document(Json* root) {
    skip_white_space();
    if (!value(root, 0)) return false;
    skip_white_space();
    return at_ == end_;
  }

  // After the checking pass: whether the text is byte for byte the
  // canonical text of its value (json_canonical.h).
  bool canonical() const { return canonical_; }

 private:
  void skip_white_space() {
    const char* start = at_;
    while (at_ != end_ && is_white_space(*at_)) ++at_;
    if (at_ != start) canonical_ = false;
  }

  bool next_is(char c) const { return at_ != end_ && *at_ == c; }

  bool value(Json* out, std::size_t depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': return string_value(out);
      case 't': return literal("true", out, true);
      case 'f': return literal("false", out, false);
      case 'n': return literal("null", out, nullptr);
      default: return number(out);
    }
  }

  template <class Scalar>
  bool literal(std::string_view word, Json* out, Scalar scalar) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return false;
    }
    at_ += word.size();
    if constexpr (kBuild) *out = Json(scalar);
    return true;
  }

  // A string token from its opening quotation mark: control characters
  // refused, escapes and UTF-8 checked, a high surrogate only with its low.
  // The building pass takes the token from the notes.
  bool scan_string(StringToken& token) {
    if constexpr (kBuild) return noted_string(token);
    ++at_;
    const char* start = at_;
    for (;;) {
      at_ += plain_json_run(at_, end_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') break;
      if (c == '\\') {
        if (!scan_escape()) return false;
        token.escaped = true;
        continue;
      }
      if (c < 0x20) return false;
      const std::size_t length = utf8_sequence_length(reinterpret_cast<const unsigned char*>(at_),
                                                      reinterpret_cast<const unsigned char*>(end_));
      if (length == 0) return false;
      at_ += length;
    }
    token.raw = std::string_view(start, static_cast<std::size_t>(at_ - start));
    ++at_;
    if (token.raw.size() >= kEscapedString) return false;
    notes_.strings.push_back(static_cast<std::uint32_t>(token.raw.size()) | (token.escaped ? kEscapedString : 0));
    return true;
  }

  // The next string as the checking pass noted it; false should the notes
  // not fit the text (the passes disagree).
  bool noted_string(StringToken& token) {
    if (next_string_ == notes_.strings.size()) return false;
    const std::uint32_t note = notes_.strings[next_string_++];
    const std::size_t length = note & ~kEscapedString;
    if (static_cast<std::size_t>(end_ - at_) < length + 2 || at_[length + 1] != '"') return false;
    token.raw = std::string_view(at_ + 1, length);
    token.escaped = (note & kEscapedString) != 0;
    at_ += length + 2;
    return true;
  }

  bool scan_escape() {
    if (end_ - at_ < 2) return false;
    const char kind = at_[1];
    at_ += 2;
    switch (kind) {
      case '/':
        canonical_ = false;  // written as it is
        return true;
      case '"': case '\\': case 'b': case 'f': case 'n': case 'r': case 't':
        return true;
      case 'u': break;
      default: return false;
    }
    const long code_point = hex4(at_, end_);
    if (code_point < 0) return false;
    if (!is_canonical_u_escape(at_, code_point)) canonical_ = false;
    at_ += 4;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return false;
    if (code_point < 0xD800 || code_point > 0xDBFF) return true;
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    const long low = hex4(at_ + 2, end_);
    if (low < 0xDC00 || low > 0xDFFF) return false;
    at_ += 6;
    return true;
  }

  bool string_value(Json* out) {
    StringToken token;
    if (!scan_string(token)) return false;
    if constexpr (kBuild) {
      *out = Json(Json::value_t::string);
      auto& text = out->get_ref<std::string&>();
      if (token.escaped) {
        decode_escaped(token.raw, text);
      } else {
        text.assign(token.raw.data(), token.raw.size());
      }
    }
    return true;
  }

  bool number(Json* out) {
    const char* start = at_;
    if (next_is('-')) ++at_;
    if (next_is('0')) {
      ++at_;
    } else if (at_ != end_ && *at_ >= '1' && *at_ <= '9') {
      while (at_ != end_ && is_digit(*at_)) ++at_;
    } else {
      return false;
    }
    bool integer = true;
    if (next_is('.')) {
      integer = false;
      ++at_;
      if (at_ == end_ || !is_digit(*at_)) return false;
      while (at_ != end_ && is_digit(*at_)) ++at_;
    }
    if (next_is('e') || next_is('E')) {
      integer = false;
      ++at_;
      if (next_is('+') || next_is('-')) ++at_;
      if (at_ == end_ || !is_digit(*at_)) return false;
      while (at_ != end_ && is_digit(*at_)) ++at_;
    }
    return convert(start, integer, out);
  }

  // The library's kinds: a non-negative integer is unsigned, a negative one
  // signed ("-0" kept as the float -0.0, as the full reader keeps it), and
  // anything with a fraction or exponent a double. The checking pass
  // converts too, so that the building pass never gives up half-way.
  bool convert(const char* start, bool integer, Json* out) {
    if (integer && *start == '-') {
      std::int64_t v = 0;
      const auto read = std::from_chars(start, at_, v);
      if (read.ec != std::errc() || read.ptr != at_) return false;
      if (v == 0) canonical_ = false;  // "-0" is the double -0.0, written "-0.0"
      if constexpr (kBuild) *out = v == 0 ? Json(-0.0) : Json(v);
      return true;
    }
    if (integer) {
      std::uint64_t v = 0;
      const auto read = std::from_chars(start, at_, v);
      if (read.ec != std::errc() || read.ptr != at_) return false;
      if constexpr (kBuild) *out = Json(v);
      return true;
    }
    double v = 0;
    const auto read = std::from_chars(start, at_, v);
    if (read.ec != std::errc() || read.ptr != at_) return false;
    if constexpr (kBuild) {
      *out = Json(v);
    } else if (canonical_) {
      // The canonical writer's spelling is the library's shortest one.
      canonical_ = Json(v).dump() == std::string_view(start, static_cast<std::size_t>(at_ - start));
    }
    return true;
  }

  // The element count of the container that opens now.
  std::uint32_t open_count(std::size_t& slot) {
    if constexpr (kBuild) {
      return next_count_ < notes_.counts.size() ? notes_.counts[next_count_++] : 0;
    } else {
      slot = notes_.counts.size();
      notes_.counts.push_back(0);
      return 0;
    }
  }

  // The elements of a container up to its `close` byte, each read by `one`;
  // `count` is how many there were.
  template <class One>
  bool elements(char close, std::uint32_t& count, One one) {
    skip_white_space();
    if (next_is(close)) {
      ++at_;
      return true;
    }
    for (;;) {
      skip_white_space();
      if (!one()) return false;
      ++count;
      skip_white_space();
      if (next_is(',')) {
        ++at_;
        continue;
      }
      if (!next_is(close)) return false;
      ++at_;
      return true;
    }
  }

  bool array(Json* out, std::size_t depth) {
    if (depth > max_depth_) return false;
    ++at_;
    std::size_t slot = 0;
    const std::uint32_t expected = open_count(slot);
    Json::array_t* items = nullptr;
    if constexpr (kBuild) {
      *out = Json::array();
      items = &out->get_ref<Json::array_t&>();
      items->reserve(expected);
    }
    std::uint32_t count = 0;
    const bool read = elements(']', count, [&] {
      Json* element = nullptr;
      if constexpr (kBuild) {
        if (items->size() == expected) return false;  // the passes disagree: never grow
        element = &items->emplace_back();
      }
      return value(element, depth);
    });
    if (!read) return false;
    if constexpr (!kBuild) notes_.counts[slot] = count;
    return true;
  }

  bool object(Json* out, std::size_t depth) {
    if (depth > max_depth_) return false;
    ++at_;
    std::size_t slot = 0;
    const std::uint32_t expected = open_count(slot);
    Json::object_t* members = nullptr;
    const std::size_t first_name = names_.size();
    std::unordered_set<std::string_view> seen;
    if constexpr (kBuild) {
      *out = Json::object();
      members = &out->get_ref<Json::object_t&>();
      members->reserve(expected);
    }
    std::uint32_t count = 0;
    const bool read = elements('}', count, [&] {
      StringToken name;
      if (!next_is('"') || !scan_string(name)) return false;
      Json* member = nullptr;
      if constexpr (kBuild) {
        if (members->size() == expected) return false;  // the passes disagree: never grow
        member = add_member(*members, name);
      } else {
        if (!is_new_name(name, first_name, seen)) return false;
      }
      skip_white_space();
      if (!next_is(':')) return false;
      ++at_;
      skip_white_space();
      return value(member, depth);
    });
    if (!read) return false;
    if constexpr (!kBuild) {
      notes_.counts[slot] = count;
      names_.resize(first_name);
    }
    return true;
  }

  // Whether the object whose names start at `first_name` has not had this
  // one yet. Repeats are found here, in the checking pass, so a refused
  // text is never copied into a tree (it may carry a passphrase). A name
  // written with escapes is left to the full reader, which compares names
  // as decoded.
  bool is_new_name(const StringToken& name, std::size_t first_name,
                   std::unordered_set<std::string_view>& seen) {
    if (name.escaped) return false;
    const std::size_t known = names_.size() - first_name;
    if (known != 0 && !(names_.back() < name.raw)) canonical_ = false;  // not in ascending byte order
    if (known < kLinearScanMembers) {
      for (std::size_t i = first_name; i < names_.size(); ++i) {
        if (names_[i] == name.raw) return false;
      }
    } else {
      if (seen.empty()) seen.insert(names_.begin() + static_cast<std::ptrdiff_t>(first_name), names_.end());
      if (!seen.insert(name.raw).second) return false;
    }
    names_.push_back(name.raw);
    return true;
  }

  // Appends the member named by `name`, which the checking pass found new
  // and written without escapes.
  static Json* add_member(Json::object_t& members, const StringToken& name) {
    members.Container::emplace_back(std::piecewise_construct,
                                    std::forward_as_tuple(name.raw.data(), name.raw.size()),
                                    std::forward_as_tuple());
    return &members.back().second;
  }

  const char* at_;
  const char* end_;
  PassNotes& notes_;
  std::size_t next_count_ = 0;
  std::size_t next_string_ = 0;
  // The names of the objects open in the checking pass, innermost last.
  std::vector<std::string_view> names_;
  std::size_t max_depth_;
  bool canonical_ = true;
};

}  // namespace

std::optional<QuickJson> read_json_quickly_noting_form(std::string_view text, std::size_t max_depth) {
  if (max_depth > kMaxQuickDepth) return std::nullopt;
  PassNotes notes;
  Pass<false> check(text, notes, max_depth);
  if (!check.document(nullptr)) return std::nullopt;
  QuickJson read{Json(), check.canonical()};
  if (!Pass<true>(text, notes, max_depth).document(&read.value)) {
    // Not reached for a text the checking pass took; kept for safety.
    wipe_json_strings(read.value);
    return std::nullopt;
  }
  return read;
}

std::optional<Json> read_json_quickly(std::string_view text, std::size_t max_depth) {
  auto read = read_json_quickly_noting_form(text, max_depth);
  if (!read) return std::nullopt;
  return std::move(read->value);
}

}  // namespace orvane
