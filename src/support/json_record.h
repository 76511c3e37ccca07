#pragma once
// The strict reader every record of the program goes through. A record is a
// JSON object whose members are exactly the declared ones: an undeclared
// member is refused, a required member must be present, and values must be
// of their kind with no conversion (1.5, 1e3 or -1 is not an unsigned
// integer, "true" is not a boolean). Repeated members never get this far:
// the parser refuses them. Some records also accept the array of their
// values in declared order.
//
// Getters remember the first problem and return a neutral value, so a reader
// is a straight list of fields followed by finish().

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/result.h"

namespace orvane {

// The reader's wording, for checks made beside it: what a value is ("a
// string", "a negative number", ...), and "must be <expected>, not <kind>".
std::string json_kind(const Json& value);
std::string wrong_kind_text(const Json& value, std::string_view expected);
inline constexpr std::string_view kWholeNumber = "a whole number from 0 to 2^64-1";

// Number kinds, usable on their own. Only JSON integers written without
// fraction or exponent and within range pass the integer readers.
Result<std::uint64_t> read_u64(const Json& value);
Result<std::uint8_t> read_u8(const Json& value);
Result<double> read_number(const Json& value);

class RecordReader {
 public:
  enum class Form { Object, ObjectOrArray };

  RecordReader(const Json& value, std::initializer_list<std::string_view> members,
               Form form = Form::Object);

  // Required members: present, with a value of the kind.
  std::uint64_t u64(std::string_view name);
  std::uint8_t u8(std::string_view name);
  bool boolean(std::string_view name);
  double number(std::string_view name);
  std::string text(std::string_view name);
  // Present, any kind, null included. A placeholder null when refused.
  const Json& any(std::string_view name);

  // Nullable members: present, null or a value of the kind.
  std::optional<std::string> nullable_text(std::string_view name);
  // Present; nullptr when it holds null.
  const Json* nullable(std::string_view name);

  // Optional members: missing or null both mean no value.
  std::optional<std::uint64_t> optional_u64(std::string_view name);
  bool has(std::string_view name) const;

  bool ok() const { return error_.empty(); }
  Result<void> finish() const;

  // Records a problem of the caller's (a nested record, a rule of its own).
  void refuse(std::string why);

 private:
  const Json* find(std::string_view name) const;
  const Json* required(std::string_view name);
  template <class T, class Read>
  T typed(std::string_view name, Read read, T neutral);

  // The declared names, held in the reader itself: a record is read for
  // every session of a history, so it takes nothing from the heap.
  static constexpr std::size_t kMaxMembers = 16;
  std::span<const std::string_view> members() const { return {names_.data(), member_count_}; }

  const Json& value_;
  std::array<std::string_view, kMaxMembers> names_{};
  std::size_t member_count_ = 0;
  bool array_form_ = false;
  std::string error_;
};

}  // namespace orvane
