#include "shell/command_gate.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "support/json_record.h"
#include "support/secret_memory.h"

namespace orvane::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

Result<std::uint64_t> id_argument(const Invocation& call, std::string_view name) {
  auto member = argument(call, name);
  if (!member) return Error{member.error()};
  auto id = read_u64(**member);
  if (!id) return fail(wrong_argument_text(call.command, name, id.error()));
  return *id;
}

// The page names the event it listens to; the name is kept as long as the
// listener, so only the framework's names are taken.
Result<std::string> event_name_argument(const Invocation& call) {
  auto event = string_argument(call, "event");
  if (!event) return event;
  if (!EventHub::is_event_name(*event)) {
    return fail(wrong_argument_text(
        call.command, "event",
        "an event name is 1 to " + std::to_string(EventHub::kMaxNameBytes) +
            " ASCII letters, digits, '-', '/', ':' or '_'"));
  }
  return event;
}

// Whom an event is for. The shell has one page, so every kind reaches it, but
// the target must still be one the framework knows.
Result<void> target_argument(const Invocation& call) {
  auto target = object_argument(call, "target");
  if (!target) return Error{target.error()};
  auto kind = (*target)->find("kind");
  if (kind == (*target)->end()) {
    return fail(wrong_argument_text(call.command, "target", "member `kind` is missing"));
  }
  static constexpr std::string_view kKinds[] = {"Any",     "AnyLabel", "App",
                                                "Window",  "Webview",  "WebviewWindow"};
  if (!kind->is_string() ||
      std::ranges::find(kKinds, kind->get_ref<const std::string&>()) == std::end(kKinds)) {
    return fail(wrong_argument_text(call.command, "target", "unknown target kind"));
  }
  return {};
}

// The window a window key names by its label. The label is never echoed: it
// may be anything the page sent.
Result<Window*> window_argument(const Invocation& call, Shell& shell) {
  auto label = string_argument(call, "label");
  if (!label) return Error{label.error()};
  Window* window = shell.main_window();
  if (window == nullptr || window->label() != *label) {
    return fail(wrong_argument_text(call.command, "label", "no window has this label"));
  }
  return window;
}

}  // namespace

CommandGate::CommandGate(const config::GrantTable& grants, EventHub& events,
                         AppHandlers& handlers, Shell& shell,
                         NotificationPermission& notifications)
    : grants_(grants),
      events_(events),
      handlers_(handlers),
      shell_(shell),
      notifications_(notifications) {}

std::string CommandGate::unknown_command_text(std::string_view key) {
  return "no command `" + std::string(key) + "`";
}

bool CommandGate::holds_secrets(std::string_view key) const {
  if (key.starts_with(kPluginPrefix)) return false;
  return !handlers_.holds_secrets || handlers_.holds_secrets(key);
}

bool CommandGate::is_local(const Caller& caller) const {
  return handlers_.allow_navigation && handlers_.allow_navigation(caller.page_uri);
}

void CommandGate::handle(const Caller& caller, std::string key, std::string args_json,
                         Responder responder) {
  // Last of all, on every path: the main thread copied the argument text
  // (from the page's message, into the tree or onto a worker) through its
  // vector registers, and waits for the next message with them as they are.
  // A command that carries no secret leaves nothing there worth zeroing.
  struct RegistersWiped {
    bool wanted;
    ~RegistersWiped() {
      if (wanted) wipe_vector_registers();
    }
  } registers_wiped{holds_secrets(key)};
  WipedText text(std::move(args_json));
  if (!config::is_granted(grants_, key, caller.window_label, is_local(caller))) {
    responder.reject(config::acl_refusal_text(key));
    return;
  }
  Invocation call{std::move(key), Json::object(), std::move(responder), caller.window_label};
  const bool plugin = call.command.starts_with(kPluginPrefix);
  if (!plugin && handlers_.reads_arguments_on_worker && handlers_.reads_arguments_on_worker(call.command)) {
    call.args_text.emplace(std::move(text));
  } else {
    auto args = parse_arguments(call.command, text.text);
    wipe_text(text.text);
    if (!args) return call.responder.reject(args.error());
    call.args = std::move(*args);
  }
  if (plugin) {
    framework_command(call);
    return;
  }
  if (!handlers_.dispatch || !handlers_.dispatch(call)) {
    call.responder.reject(unknown_command_text(call.command));
  }
}

void CommandGate::framework_command(Invocation& call) {
  const std::string& key = call.command;
  if (key == "plugin:event|listen") {
    auto event = event_name_argument(call);
    if (!event) return call.responder.reject(event.error());
    if (auto target = target_argument(call); !target) return call.responder.reject(target.error());
    auto handler = id_argument(call, "handler");
    if (!handler) return call.responder.reject(handler.error());
    auto listener = events_.listen(std::move(*event), *handler);
    if (!listener) {
      return call.responder.reject(wrong_argument_text(
          key, "event",
          "this page already has " + std::to_string(EventHub::kMaxListeners) + " listeners"));
    }
    call.responder.resolve(*listener);
    return;
  }
  if (key == "plugin:event|unlisten") {
    auto event = event_name_argument(call);
    if (!event) return call.responder.reject(event.error());
    auto id = id_argument(call, "eventId");
    if (!id) return call.responder.reject(id.error());
    events_.unlisten(*event, *id);
    call.responder.resolve(nullptr);
    return;
  }
  if (key == "plugin:window|is_fullscreen" || key == "plugin:window|set_fullscreen") {
    auto window = window_argument(call, shell_);
    if (!window) return call.responder.reject(window.error());
    if (key == "plugin:window|is_fullscreen") {
      return call.responder.resolve((*window)->is_fullscreen());
    }
    auto value = bool_argument(call, "value");
    if (!value) return call.responder.reject(value.error());
    (*window)->set_fullscreen(*value);
    call.responder.resolve(nullptr);
    return;
  }
  if (key == "plugin:notification|is_permission_granted") {
    call.responder.resolve(notifications_.is_granted());
    return;
  }
  if (key == "plugin:notification|request_permission") {
    call.responder.resolve(notifications_.request());
    return;
  }
  call.responder.reject(unknown_command_text(key));
}

}  // namespace orvane::shell
