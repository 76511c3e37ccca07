#include "support/json.h"

#include <sodium.h>

#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

#include "support/json_canonical.h"
#include "support/json_quick_reader.h"
#include "support/secret_memory.h"

// The reader's lexer keeps every token twice while it reads it: the raw
// bytes (for error messages) in a vector of the input's character type,
// and the decoded text in a string of the JSON type's string type. A text
// may carry a passphrase, so both buffers must be wiped whenever they are
// freed or grown. The decoded text's string type is chosen with the JSON
// type below; the raw bytes are kept as `LexedChar`, a character type of
// our own whose standard allocator wipes.
namespace orvane {
enum class LexedChar : unsigned char {};
}  // namespace orvane

template <>
struct std::char_traits<orvane::LexedChar> {
  using char_type = orvane::LexedChar;
  using int_type = int;
  static constexpr int_type to_int_type(char_type c) noexcept { return static_cast<unsigned char>(c); }
  static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
  static constexpr int_type eof() noexcept { return -1; }
  static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
  static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
};

template <>
class std::allocator<orvane::LexedChar> {
 public:
  using value_type = orvane::LexedChar;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;
  allocator() noexcept = default;
  template <class U>
  allocator(const allocator<U>&) noexcept {}  // NOLINT: rebinding

  value_type* allocate(std::size_t n) { return static_cast<value_type*>(::operator new(n)); }
  void deallocate(value_type* p, std::size_t n) noexcept {
    sodium_memzero(p, n);
    ::operator delete(p);
  }
  bool operator==(const allocator&) const noexcept { return true; }
};

namespace orvane {
namespace {

using WipedString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;
// What the lexer reads into; only its scalar and string types are used.
using LexedJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, WipedString>;

// The text as the lexer reads it: byte by byte, as LexedChar.
class LexedInput {
 public:
  using char_type = LexedChar;
  explicit LexedInput(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}
  std::char_traits<LexedChar>::int_type get_character() noexcept {
    if (at_ == end_) return std::char_traits<LexedChar>::eof();
    return static_cast<unsigned char>(*at_++);
  }

 private:
  const char* at_;
  const char* end_;
};

// Builds an ordered_json through the SAX interface so that every rule is
// enforced while reading, before any value exists. Each string is copied
// out of the lexer's wiped buffer at its exact size, so no growing copy of
// it is left behind.
class StrictBuilder final : public nlohmann::json_sax<LexedJson> {
 public:
  explicit StrictBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  // The lexer reports "-0" as the signed integer 0; it is kept as the float
  // -0.0 so that no reader takes it for the unsigned integer 0.
  bool number_integer(number_integer_t v) override {
    return put(v == 0 ? Json(-0.0) : Json(v));
  }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::string(v.data(), v.size()))); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    Frame& frame = stack_.back();
    const std::string_view name(k.data(), k.size());
    if (is_repeated(frame, name)) return refuse("repeated member \"" + std::string(name) + "\"");
    frame.key.assign(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    if (error_.empty()) error_ = "malformed JSON at byte " + std::to_string(position);
    return false;
  }

  const std::string& error() const { return error_; }
  Json take() { return std::move(root_); }
  // A refused text may still carry a passphrase: what was read of it is
  // zeroed before the partial tree is freed.
  void drop() { wipe_json_strings(root_); }

 private:
  struct Frame {
    Json* value;
    std::string key;
    // Names seen so far, kept only once an object outgrows a linear scan, so
    // an object with many members costs linear time, not quadratic.
    std::unordered_set<std::string> seen;
  };

  static constexpr std::size_t kLinearScanMembers = 16;

  static bool is_repeated(Frame& frame, std::string_view name) {
    const auto& members = frame.value->get_ref<const Json::object_t&>();
    if (members.size() < kLinearScanMembers) {
      return std::any_of(members.begin(), members.end(),
                         [&name](const auto& member) { return member.first == name; });
    }
    if (frame.seen.empty()) {
      for (const auto& member : members) frame.seen.insert(member.first);
    }
    return !frame.seen.emplace(name).second;
  }

  bool refuse(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Places a finished value where the reader is: the root, the next array
  // element or the member whose key came last.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& frame = stack_.back();
    if (frame.value->is_array()) {
      frame.value->push_back(std::move(v));
      return &frame.value->back();
    }
    // The name was checked by key(); appending directly skips the container's
    // own linear search.
    auto& members = frame.value->get_ref<Json::object_t&>();
    members.Container::emplace_back(std::move(frame.key), std::move(v));
    return &members.back().second;
  }

  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }

  bool open(Json&& container) {
    if (stack_.size() >= max_depth_) return refuse("nesting deeper than " + std::to_string(max_depth_));
    stack_.push_back(Frame{place(std::move(container)), {}, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  std::vector<Frame> stack_;
  Json root_;
  std::string error_;
};

// The refusals both readers share, before either looks at the grammar.
Result<void> refuse_unreadable_bytes(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    return fail("byte-order mark before JSON");
  }
  // The library's lexer takes a NUL byte for the end of the text, so a NUL
  // and whatever follows it would go unread. No JSON text holds a raw NUL
  // (inside a string it must be escaped), so one is refused wherever it is.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("NUL byte at byte " + std::to_string(nul));
  }
  return {};
}

Result<Json> read_with_library_lexer(std::string_view text, std::size_t max_depth) {
  StrictBuilder builder(max_depth);
  nlohmann::detail::parser<LexedJson, LexedInput> parser(LexedInput(text), nullptr,
                                                         /*allow_exceptions=*/true,
                                                         /*skip_comments=*/false);
  const bool accepted = parser.sax_parse(&builder, /*strict=*/true);
  if (!accepted) {
    builder.drop();
    return fail(builder.error().empty() ? "malformed JSON" : builder.error());
  }
  return builder.take();
}

}  // namespace

Result<StrictJson> parse_json_strict_noting_form(std::string_view text, std::size_t max_depth) {
  if (auto readable = refuse_unreadable_bytes(text); !readable) return Error{readable.error()};
  // The common case; whatever the quick reader leaves, refusals included, the
  // full reader decides and explains.
  if (auto quick = read_json_quickly_noting_form(text, max_depth)) {
    return StrictJson{std::move(quick->value), quick->canonical};
  }
  auto full = read_with_library_lexer(text, max_depth);
  if (!full) return Error{full.error()};
  return StrictJson{std::move(*full), false};
}

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth) {
  auto read = parse_json_strict_noting_form(text, max_depth);
  if (!read) return Error{read.error()};
  return std::move(read->value);
}

Result<Json> parse_json_strict_fully(std::string_view text, std::size_t max_depth) {
  if (auto readable = refuse_unreadable_bytes(text); !readable) return Error{readable.error()};
  return read_with_library_lexer(text, max_depth);
}

std::string to_json_text(const Json& value) {
  // The program's own writer is several times quicker on a large log; the
  // library's stays for what only it writes.
  if (auto text = to_ordered_json_text(value)) return std::move(*text);
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

}  // namespace orvane
