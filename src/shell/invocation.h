#pragma once
// One command from the page as the shell hands it to the program: the key,
// the argument object and the responder that sends exactly one answer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/result.h"
#include "support/secret_memory.h"

namespace orvane::shell {

// What the page's promise settles with: a JSON value, or a rejection text.
// A command whose answer is large may write the value's text itself, on its
// worker (`text`, NUL-ended, in place of `value`), so the main thread only
// hands it over.
struct Answer {
  bool ok = true;
  Json value;
  std::string error;
  std::optional<SecretChars> text = std::nullopt;
};

// Sends one answer to the page. Safe to use and to destroy on any thread: the
// shell delivers on its main thread. A responder dropped without answering
// rejects with "failed", so a page promise never stays pending.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;

  Responder() = default;
  explicit Responder(Sink sink);
  Responder(Responder&&) noexcept;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(Json value);
  // The value as its JSON text, NUL-ended as to_json_text_secret writes it.
  void resolve_text(SecretChars json_text);
  void reject(std::string error);
  bool answered() const { return !sink_; }

 private:
  void send(Answer answer);
  Sink sink_;
};

struct Invocation {
  std::string command;
  Json args = Json::object();
  Responder responder;
  std::string window_label;  // the window whose page sent the command
  // A task command's argument text as the page sent it, not yet read: the
  // command reads it into `args` on a worker (`read_arguments`), so a large
  // text never holds up the main thread. None once `args` holds them.
  std::optional<WipedText> args_text = std::nullopt;
};

// The argument text read strictly as an object, or the shell's refusal text
// naming the command.
Result<Json> parse_arguments(std::string_view command, std::string_view args_json);
// Reads `args_text`, if there is one, into `args` and zeroes the text,
// whatever the outcome.
Result<void> read_arguments(Invocation& call);

// Argument access with the shell's own refusal texts: "argument `name` of
// `command`: <reason>", or "arguments of `command`: <reason>" when the
// argument object as a whole is refused. Never one of the program's error
// codes.
std::string missing_argument_text(std::string_view command, std::string_view argument);
std::string wrong_argument_text(std::string_view command, std::string_view argument,
                                std::string_view reason);
std::string wrong_arguments_text(std::string_view command, std::string_view reason);

// The member, or the shell's text when it is absent.
Result<const Json*> argument(const Invocation& call, std::string_view name);
Result<std::string> string_argument(const Invocation& call, std::string_view name);
// Moves a string member out of the arguments, for a text too long or too
// secret to copy; the arguments keep an empty string in its place.
Result<std::string> take_string_argument(Invocation& call, std::string_view name);
Result<bool> bool_argument(const Invocation& call, std::string_view name);
Result<const Json*> object_argument(const Invocation& call, std::string_view name);
Result<const Json*> array_argument(const Invocation& call, std::string_view name);

}  // namespace orvane::shell
