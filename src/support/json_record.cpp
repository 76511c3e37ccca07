/*
 * Implements the record reader: the constructor checks the value's shape once (every member name
 * declared, or for the array form one element per declared name), and each getter then looks its
 * member up, checks the kind through the free read_ functions and returns a neutral value on any
 * problem. Only the first problem is kept, through refuse(). Once one is kept, find() and
 * required() return nullptr, so every later getter adds nothing and returns its neutral value;
 * finish() turns the kept text into the Result.
 */
#include "support/json_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvane {
namespace {

// A static so that any() can hand back a reference that outlives the reader when a member is
// refused.
const Json& null_json() {
  static const Json null_value(nullptr);
  return null_value;
}

Error<> wrong_kind(const Json& value, std::string_view expected) {
  return fail(wrong_kind_text(value, expected));
}

// Parsed text gives every non-negative integer as unsigned; a value built in
// code may hold one as signed, which is the same number.
bool is_non_negative_integer(const Json& value) {
  // A tree built in code from the int 5 holds number_integer, while the parsed text "5" gives
  // number_unsigned; both pass, and -1 fails.
  return value.is_number_unsigned() ||
         (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

}  // namespace

std::string json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_integer:
      // A signed integer that is not negative is named like an unsigned one, matching
      // is_non_negative_integer, so 5 never reads as "a negative number".
      return value.get<std::int64_t>() < 0 ? "a negative number" : "a whole number";
    case Json::value_t::number_float:
      return "a number with a fraction or exponent";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      // Reached by null and by any value type not listed above.
      return "null";
  }
}

std::string wrong_kind_text(const Json& value, std::string_view expected) {
  return "must be " + std::string(expected) + ", not " + json_kind(value);
}

Result<std::uint64_t> read_u64(const Json& value) {
  if (!is_non_negative_integer(value)) return wrong_kind(value, kWholeNumber);
  // The kind check above makes the conversion exact: a non-negative signed value is the same
  // number unsigned.
  return value.get<std::uint64_t>();
}

Result<std::uint8_t> read_u8(const Json& value) {
  constexpr std::string_view kSmallNumber = "a whole number from 0 to 255";
  if (!is_non_negative_integer(value)) return wrong_kind(value, kSmallNumber);
  const auto number = value.get<std::uint64_t>();
  // For example 300 gives "must be a whole number from 0 to 255, not 300"; a value of the wrong
  // kind names its kind instead of a number.
  if (number > 255) return fail("must be " + std::string(kSmallNumber) + ", not " + std::to_string(number));
  return static_cast<std::uint8_t>(number);
}

Result<double> read_number(const Json& value) {
  // is_number accepts the integer kinds too, so the integer 7 reads as 7.0.
  if (!value.is_number()) return wrong_kind(value, "a number");
  return value.get<double>();
}

RecordReader::RecordReader(const Json& value, std::initializer_list<std::string_view> members,
                           Form form)
    : value_(value), member_count_(members.size()) {
  // names_ has room for kMaxMembers views, and copying more would run past it; a reader declared
  // too large is the program's mistake, not the input's, so the process ends.
  if (members.size() > kMaxMembers) {
    std::fputs("a record reader was declared with more members than it holds\n", stderr);
    std::abort();
  }
  std::copy(members.begin(), members.end(), names_.begin());
  const auto declared = this->members();
  if (value.is_object()) {
    // Only undeclared names are refused here, stopping at the first; a missing required member is
    // found later, when its getter asks for it.
    for (const auto& member : value.get_ref<const Json::object_t&>()) {
      if (std::find(declared.begin(), declared.end(), member.first) == declared.end()) {
        refuse("unexpected member `" + member.first + "`");
        return;
      }
    }
  } else if (form == Form::ObjectOrArray && value.is_array()) {
    // In the array form, element i holds the value of declared name i.
    array_form_ = true;
    // For example, three declared names and a two-element array give "must list 3 values, not 2".
    if (value.size() != declared.size()) {
      refuse("must list " + std::to_string(declared.size()) + " values, not " +
             std::to_string(value.size()));
    }
  } else {
    // Covers every other kind, and an array when only the object form is allowed.
    refuse(wrong_kind_text(value, "an object"));
  }
}

const Json* RecordReader::find(std::string_view name) const {
  // Besides muting later lookups, this keeps get_ref below from being reached on a value that is
  // not an object, because that case was refused in the constructor.
  if (!error_.empty()) return nullptr;
  if (array_form_) {
    const auto declared = members();
    const auto at = std::find(declared.begin(), declared.end(), name);
    // A name that was not declared has no position, so it is not found.
    return at == declared.end() ? nullptr : &value_[static_cast<std::size_t>(at - declared.begin())];
  }
  // The members themselves, compared as views: no key is built to look one up.
  for (const auto& member : value_.get_ref<const Json::object_t&>()) {
    // A linear scan over at most the declared number of members.
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

const Json* RecordReader::required(std::string_view name) {
  if (!error_.empty()) return nullptr;
  const Json* member = find(name);
  if (member == nullptr) refuse("member `" + std::string(name) + "` is missing");
  return member;
}

void RecordReader::refuse(std::string why) {
  // Later problems are dropped, so the message always names the earliest one in the order the
  // caller read the fields.
  if (error_.empty()) error_ = std::move(why);
}

template <class T, class Read>
T RecordReader::typed(std::string_view name, Read read, T neutral) {
  const Json* member = required(name);
  if (member == nullptr) return neutral;
  auto value = read(*member);
  if (!value) {
    // The member's name comes first, as in "`count` must be a whole number from 0 to 2^64-1, not a
    // string".
    refuse("`" + std::string(name) + "` " + value.error());
    return neutral;
  }
  return std::move(*value);
}

std::uint64_t RecordReader::u64(std::string_view name) {
  return typed<std::uint64_t>(name, read_u64, 0);
}

std::uint8_t RecordReader::u8(std::string_view name) {
  return typed<std::uint8_t>(name, read_u8, 0);
}

double RecordReader::number(std::string_view name) {
  return typed<double>(name, read_number, 0.0);
}

bool RecordReader::boolean(std::string_view name) {
  return typed<bool>(
      name,
      [](const Json& v) -> Result<bool> {
        if (!v.is_boolean()) return wrong_kind(v, "true or false");
        return v.get<bool>();
      },
      false);
}

std::string RecordReader::text(std::string_view name) {
  return typed<std::string>(
      name,
      [](const Json& v) -> Result<std::string> {
        if (!v.is_string()) return wrong_kind(v, "a string");
        return v.get<std::string>();
      },
      std::string());
}

const Json& RecordReader::any(std::string_view name) {
  const Json* member = required(name);
  // When the member was refused, the caller gets the shared null; ok() tells the two apart.
  return member ? *member : null_json();
}

std::optional<std::string> RecordReader::nullable_text(std::string_view name) {
  const Json* member = required(name);
  // A missing member is refused by required(), but a null one gives nullopt with no refusal.
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (!member->is_string()) {
    refuse("`" + std::string(name) + "` " + wrong_kind_text(*member, "a string or null"));
    return std::nullopt;
  }
  return member->get<std::string>();
}

const Json* RecordReader::nullable(std::string_view name) {
  const Json* member = required(name);
  return member == nullptr || member->is_null() ? nullptr : member;
}

std::optional<std::uint64_t> RecordReader::optional_u64(std::string_view name) {
  // find() rather than required(): an absent member is not a problem here.
  const Json* member = find(name);
  if (member == nullptr || member->is_null()) return std::nullopt;
  auto value = read_u64(*member);
  if (!value) {
    refuse("`" + std::string(name) + "` " + value.error());
    return std::nullopt;
  }
  return *value;
}

// Never refuses; after a refusal it answers false for every name.
bool RecordReader::has(std::string_view name) const { return find(name) != nullptr; }

Result<void> RecordReader::finish() const {
  if (!error_.empty()) return fail(error_);
  return {};
}

}  // namespace orvane
