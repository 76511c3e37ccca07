#pragma once
// A value or an error: how every operation of this program reports failure
// across a boundary. Nothing is thrown. The error is a short text by
// default; a boundary whose answers are a fixed set of codes carries its
// own enum instead, so that a mistyped code does not compile, and turns it
// into the text the page receives in one place.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane {

// An error on its way into a Result: `return Error{other.error()};` passes
// on the error of another result, whatever its kind.
template <class E = std::string>
struct Error {
  E what;
};
template <class E>
Error(E) -> Error<E>;

inline Error<> fail(std::string text) { return Error<>{std::move(text)}; }

template <class E>
  requires std::is_enum_v<E>
constexpr Error<E> fail(E code) {
  return Error<E>{code};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error<E> error) : state_(std::in_place_index<1>, std::move(error.what)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(Error<E> error) : error_(std::move(error.what)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { return *error_; }

 private:
  std::optional<E> error_;
};

}  // namespace orvane
