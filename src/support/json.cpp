#include "support/json.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace orvane {
namespace {

// Builds an ordered_json through the SAX interface so that every rule is
// enforced while reading, before any value exists.
class StrictBuilder final : public nlohmann::json_sax<Json> {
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
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    Frame& frame = stack_.back();
    if (is_repeated(frame, k)) return refuse("repeated member \"" + k + "\"");
    frame.key = std::move(k);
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

 private:
  struct Frame {
    Json* value;
    std::string key;
    // Names seen so far, kept only once an object outgrows a linear scan, so
    // an object with many members costs linear time, not quadratic.
    std::unordered_set<std::string> seen;
  };

  static constexpr std::size_t kLinearScanMembers = 16;

  static bool is_repeated(Frame& frame, const std::string& name) {
    const auto& members = frame.value->get_ref<const Json::object_t&>();
    if (members.size() < kLinearScanMembers) {
      return std::any_of(members.begin(), members.end(),
                         [&name](const auto& member) { return member.first == name; });
    }
    if (frame.seen.empty()) {
      for (const auto& member : members) frame.seen.insert(member.first);
    }
    return !frame.seen.insert(name).second;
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

}  // namespace

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth) {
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
  StrictBuilder builder(max_depth);
  const bool accepted = Json::sax_parse(text.begin(), text.end(), &builder,
                                        nlohmann::detail::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
  if (!accepted) return fail(builder.error().empty() ? "malformed JSON" : builder.error());
  return builder.take();
}

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

}  // namespace orvane
