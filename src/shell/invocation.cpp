/*
 * Implements the responder that sends one answer and the argument readers that commands use. A
 * Responder passes exactly one Answer to its sink: send empties sink_ before calling it, and
 * destroying or move-assigning over an unanswered responder sends a "failed" rejection. Arguments
 * are parsed strictly as an object, then members are looked up and their kinds checked, with
 * refusals in the shell's own texts from the *_text functions. Argument text and taken strings are
 * wiped once used.
 */
#include "shell/invocation.h"

#include <cstdlib>
#include <utility>

#include "support/json_record.h"

namespace orvane::shell {

Responder::Responder(Sink sink) : sink_(std::move(sink)) {}

// The moved-from responder keeps a null sink, so it counts as answered and its destructor sends
// nothing.
Responder::Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The responder being overwritten first sends the answer it still owes, then takes over the
    // other's sink.
    if (sink_) send(Answer{false, nullptr, "failed"});
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) send(Answer{false, nullptr, "failed"});
}

void Responder::resolve(Json value) { send(Answer{true, std::move(value), {}}); }

void Responder::resolve_text(SecretChars json_text) {
  // A text without its NUL would be read past its end as a C string.
  if (json_text.empty() || json_text.back() != '\0') std::abort();
  send(Answer{true, nullptr, {}, std::move(json_text)});
}

void Responder::reject(std::string error) { send(Answer{false, nullptr, std::move(error)}); }

void Responder::send(Answer answer) {
  if (!sink_) return;
  // sink_ is cleared before the call, so a sink that answers again through this responder finds it
  // answered and that answer is dropped.
  Sink sink = std::exchange(sink_, nullptr);
  sink(std::move(answer));
}

std::string missing_argument_text(std::string_view command, std::string_view argument) {
  return wrong_argument_text(command, argument, "missing");
}

std::string wrong_argument_text(std::string_view command, std::string_view argument,
                                std::string_view reason) {
  // For example ("open", "path", "missing") gives "argument `path` of `open`: missing".
  return "argument `" + std::string(argument) + "` of `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string wrong_arguments_text(std::string_view command, std::string_view reason) {
  return "arguments of `" + std::string(command) + "`: " + std::string(reason);
}

Result<Json> parse_arguments(std::string_view command, std::string_view args_json) {
  auto args = parse_json_strict(args_json);
  if (!args) return fail(wrong_arguments_text(command, "not JSON: " + args.error()));
  // Well-formed JSON that is not an object, such as [1], is refused as a whole with the kind it
  // has.
  if (!args->is_object()) return fail(wrong_arguments_text(command, wrong_kind_text(*args, "an object")));
  return std::move(*args);
}

Result<void> read_arguments(Invocation& call) {
  // No text means the arguments are already in args, so calling this again does nothing.
  if (!call.args_text) return {};
  auto args = parse_arguments(call.command, call.args_text->text);
  // The text is dropped before the result is checked, so a refusal drops it as well.
  call.args_text.reset();
  // The reader leaves pieces of the text in its frames, and a worker's
  // stack is not soon reused the way the main thread's is.
  wipe_stack_below();
  if (!args) return Error{args.error()};
  call.args = std::move(*args);
  return {};
}

Result<const Json*> argument(const Invocation& call, std::string_view name) {
  // args may have been set to a non-object; then the whole object is refused, not the one member.
  if (!call.args.is_object()) {
    return fail(wrong_arguments_text(call.command, wrong_kind_text(call.args, "an object")));
  }
  auto found = call.args.find(std::string(name));
  if (found == call.args.end()) return fail(missing_argument_text(call.command, name));
  return &*found;
}

namespace {

template <class Check>
Result<const Json*> typed(const Invocation& call, std::string_view name, Check is_kind,
                          std::string_view expected) {
  auto member = argument(call, name);
  // A missing member passes on the text from argument() unchanged.
  if (!member) return member;
  if (!is_kind(**member)) {
    return fail(wrong_argument_text(call.command, name, wrong_kind_text(**member, expected)));
  }
  return member;
}

}  // namespace

Result<std::string> string_argument(const Invocation& call, std::string_view name) {
  auto member = typed(call, name, [](const Json& v) { return v.is_string(); }, "a string");
  if (!member) return Error{member.error()};
  return (*member)->get<std::string>();
}

Result<std::string> take_string_argument(Invocation& call, std::string_view name) {
  auto member = typed(call, name, [](const Json& v) { return v.is_string(); }, "a string");
  if (!member) return Error{member.error()};
  // The pointer from typed() is const, but it points into call.args, which this function holds as
  // non-const.
  std::string& source = const_cast<Json*>(*member)->get_ref<std::string&>();
  std::string taken = std::move(source);
  // Moving a short text copies its bytes, and the emptied string in the
  // arguments keeps them in its own buffer; it may be a passphrase.
  wipe_text(source);
  return taken;
}

Result<bool> bool_argument(const Invocation& call, std::string_view name) {
  auto member = typed(call, name, [](const Json& v) { return v.is_boolean(); }, "true or false");
  if (!member) return Error{member.error()};
  return (*member)->get<bool>();
}

Result<const Json*> object_argument(const Invocation& call, std::string_view name) {
  return typed(call, name, [](const Json& v) { return v.is_object(); }, "an object");
}

Result<const Json*> array_argument(const Invocation& call, std::string_view name) {
  return typed(call, name, [](const Json& v) { return v.is_array(); }, "an array");
}

}  // namespace orvane::shell
