#include "support/json_canonical.h"

#include <algorithm>
#include <array>
#include <optional>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json_member_order.h"
#include "support/json_plain_run.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// Writing stops soon after the text passes `limit` bytes.
struct TextSink {
  std::string& out;
  std::size_t limit = SIZE_MAX;
  bool full() const { return out.size() > limit; }
  void put(char c) { out.push_back(c); }
  void put(std::string_view s) { out.append(s.data(), s.size()); }
};

// The members in the order the value holds them, for to_json_text. It can
// only write what the library's own writer would write byte for byte: any
// other text (not UTF-8) or kind of value (binary) marks it unfaithful, and
// the library's writer is asked instead.
struct OrderedSink {
  std::string& out;
  bool faithful = true;
  bool full() const { return !faithful; }
  void put(char c) { out.push_back(c); }
  void put(std::string_view s) { out.append(s.data(), s.size()); }
};

// A text whose length is known before it is written (compact_json_size):
// written straight into a buffer of that size. `overrun` says the length
// was wrong, which the callers treat as the failed invariant it is.
struct SizedSink {
  char* at;
  char* end;
  bool overrun = false;
  bool full() const { return overrun; }
  void put(char c) {
    if (at == end) {
      overrun = true;
      return;
    }
    *at++ = c;
  }
  void put(std::string_view s) {
    if (s.size() > static_cast<std::size_t>(end - at)) {
      overrun = true;
      return;
    }
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  }
};

// Counts the text's bytes and, in the same walk, notes what the caller's
// text cannot hold (writable_json_size); counting stops there. With neither
// check on it is compact_json_size's plain count.
struct CountingSink {
  std::size_t count = 0;
  std::size_t limit;
  bool check_utf8 = false;
  bool stored = false;  // also refuse numbers that are not finite and binary values
  bool writable = true;
  bool full() const { return count > limit || !writable; }
  void put(char) { ++count; }
  void put(std::string_view s) { count += s.size(); }
};

template <class Sink>
void write_string(Sink& sink, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  sink.put('"');
  const char* const end = s.data() + s.size();
  std::size_t plain_from = 0;
  for (std::size_t i = plain_json_run(s.data(), end); i < s.size(); i += 1 + plain_json_run(s.data() + i + 1, end)) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;  // UTF-8, written as it is
    sink.put(s.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"': sink.put("\\\""); break;
      case '\\': sink.put("\\\\"); break;
      case '\b': sink.put("\\b"); break;
      case '\f': sink.put("\\f"); break;
      case '\n': sink.put("\\n"); break;
      case '\r': sink.put("\\r"); break;
      case '\t': sink.put("\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
        sink.put(std::string_view(escape, sizeof escape));
      }
    }
  }
  sink.put(s.substr(plain_from));
  sink.put('"');
}

// Counting needs only how much longer each byte's escape is than the byte.
constexpr std::array<std::uint8_t, 256> kEscapeExtraBytes = [] {
  std::array<std::uint8_t, 256> extra{};
  for (int c = 0; c < 0x20; ++c) extra[static_cast<std::size_t>(c)] = 5;  // \u00XX
  for (char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) extra[static_cast<unsigned char>(c)] = 1;
  return extra;
}();

void write_string(OrderedSink& sink, std::string_view s) {
  if (!is_valid_utf8(s)) {
    sink.faithful = false;
    return;
  }
  TextSink text{sink.out};
  write_string(text, s);
}

// The bytes of a string's text, quotation marks included; none, when
// `check_utf8`, for bytes that are not well-formed UTF-8. The bytes the
// plain runs stop at are the only ones that can be escaped or start a
// multi-byte sequence, so the check costs nothing on ASCII.
std::optional<std::size_t> string_text_size(std::string_view s, bool check_utf8) {
  std::size_t count = s.size() + 2;
  const char* const end = s.data() + s.size();
  const char* at = s.data() + plain_json_run(s.data(), end);
  while (at != end) {
    const auto c = static_cast<unsigned char>(*at);
    std::size_t length = 1;
    if (check_utf8 && c >= 0x80) {
      length = utf8_sequence_length(reinterpret_cast<const unsigned char*>(at),
                                    reinterpret_cast<const unsigned char*>(end));
      if (length == 0) return std::nullopt;
    }
    count += kEscapeExtraBytes[c];
    at += length;
    at += plain_json_run(at, end);
  }
  return count;
}

void write_string(CountingSink& sink, std::string_view s) {
  const auto size = string_text_size(s, sink.check_utf8);
  if (!size) {
    sink.writable = false;
    return;
  }
  sink.count += *size;
}

template <class Integer, class Sink>
void write_integer(Sink& sink, Integer value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  sink.put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

template <bool kSorted, class Sink>
void write_value(Sink& sink, const Json& value) {
  if (sink.full()) return;
  switch (value.type()) {
    case Json::value_t::object: {
      const auto& members = value.get_ref<const Json::object_t&>();
      sink.put('{');
      bool first = true;
      auto write_member = [&](const Json::object_t::value_type& member) {
        if (!first) sink.put(',');
        first = false;
        write_string(sink, member.first);
        sink.put(':');
        write_value<kSorted>(sink, member.second);
      };
      if constexpr (kSorted) {
        visit_in_name_order(members, [&](const Json::object_t::value_type& member) {
          if (sink.full()) return false;
          write_member(member);
          return true;
        });
      } else {
        // Counting needs no order: the members as they are.
        for (const auto& member : members) {
          if (sink.full()) return;
          write_member(member);
        }
      }
      sink.put('}');
      return;
    }
    case Json::value_t::array: {
      sink.put('[');
      bool first = true;
      for (const auto& element : value) {
        if (sink.full()) return;
        if (!first) sink.put(',');
        first = false;
        write_value<kSorted>(sink, element);
      }
      sink.put(']');
      return;
    }
    case Json::value_t::string:
      write_string(sink, value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      sink.put(value.get<bool>() ? std::string_view("true") : std::string_view("false"));
      return;
    case Json::value_t::number_unsigned:
      write_integer(sink, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_integer:
      write_integer(sink, value.get<std::int64_t>());
      return;
    case Json::value_t::number_float:
      if constexpr (std::is_same_v<Sink, CountingSink>) {
        if (sink.stored && !std::isfinite(value.get<double>())) {
          sink.writable = false;
          return;
        }
      }
      // The library's shortest round-trip spelling of a double.
      sink.put(value.dump());
      return;
    case Json::value_t::binary:
    case Json::value_t::discarded:
      if constexpr (std::is_same_v<Sink, OrderedSink>) {
        sink.faithful = false;
        return;
      }
      if constexpr (std::is_same_v<Sink, CountingSink>) {
        if (sink.stored) {
          sink.writable = false;
          return;
        }
      }
      sink.put("null");
      return;
    case Json::value_t::null:
      sink.put("null");
      return;
  }
}

}  // namespace

std::string to_canonical_json_text(const Json& value) {
  std::string out;
  write_canonical_json_text(value, SIZE_MAX, out);  // no limit: it always succeeds
  return out;
}

bool write_canonical_json_text(const Json& value, std::size_t limit, std::string& out) {
  out.clear();
  TextSink sink{out, limit};
  write_value<true>(sink, value);
  return !sink.full();
}

namespace {

// The `size` bytes of `out` from `start` as the value's text; anything but
// exactly `size` bytes means the size came from elsewhere than
// compact_json_size.
template <bool kSorted>
void write_sized(const Json& value, SecretChars& out, std::size_t start, std::size_t size) {
  SizedSink sink{out.data() + start, out.data() + start + size};
  write_value<kSorted>(sink, value);
  if (sink.overrun || sink.at != sink.end) std::abort();
}

}  // namespace

SecretChars to_canonical_json_secret(const Json& value, std::size_t size) {
  SecretChars out(size);
  write_sized<true>(value, out, 0, size);
  return out;
}

std::optional<SecretChars> to_json_text_secret(const Json& value) {
  const auto size = writable_json_size(value, SIZE_MAX - 1, WritableJson::Utf8);
  if (!size) return std::nullopt;
  SecretChars out(*size + 1);  // the NUL is the last byte
  write_sized<false>(value, out, 0, *size);
  return out;
}

bool append_json_text(const Json& value, MemberOrder order, SecretChars& out) {
  const std::size_t start = out.size();
  const std::size_t room = SIZE_MAX - start - 1;
  const auto size = writable_json_size(value, room, WritableJson::Utf8);
  if (!size || *size > room) return false;
  out.resize(start + *size);
  if (order == MemberOrder::by_name) {
    write_sized<true>(value, out, start, *size);
  } else {
    write_sized<false>(value, out, start, *size);
  }
  return true;
}

std::optional<std::string> to_ordered_json_text(const Json& value) {
  std::string out;
  OrderedSink sink{out};
  write_value<false>(sink, value);
  if (!sink.faithful) return std::nullopt;
  return out;
}

std::size_t compact_json_size(const Json& value, std::size_t limit) {
  CountingSink sink{0, limit};
  write_value<false>(sink, value);
  return sink.full() ? limit + 1 : sink.count;
}

std::optional<std::size_t> writable_json_size(const Json& value, std::size_t limit, WritableJson rule) {
  CountingSink sink{0, limit, true, rule == WritableJson::Stored};
  write_value<false>(sink, value);
  if (!sink.writable) return std::nullopt;
  return sink.count > limit ? limit + 1 : sink.count;
}

}  // namespace orvane
