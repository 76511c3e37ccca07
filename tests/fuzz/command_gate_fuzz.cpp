// The command gate with the program's real grant table and navigation guard,
// behind the headless shell. The input is the caller's window label, the
// page address and the command key, one per line, then the argument text.
// Every command gets exactly one answer; nothing but a granted key from a
// granted caller is answered with success, reaches the dispatcher or touches
// the window; the framework keys answer only well-formed arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/local_navigation.h"
#include "config/app_config.h"
#include "fuzz_check.h"
#include "shell/headless/headless_shell.h"
#include "support/json.h"

namespace {

using orvane::Json;

const orvane::config::AppConfig& app_config() {
  static const orvane::config::AppConfig config =
      orvane::config::build_app_config(orvane::config::AssetTable{});
  return config;
}

// The next line of `rest`, which loses it and its newline.
std::string_view next_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

bool is_unsigned_integer(const Json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const orvane::shell::Caller caller{std::string(next_line(rest)), std::string(next_line(rest))};
  const std::string key(next_line(rest));
  const std::string_view args_text = rest;

  struct Dispatched {
    std::string key;
    Json args;
  };
  std::vector<Dispatched> dispatched;
  orvane::shell::AppHandlers handlers;
  handlers.allow_navigation = orvane::app::allow_local_navigation;
  handlers.dispatch = [&](orvane::shell::Invocation& call) {
    dispatched.push_back({call.command, call.args});
    call.responder.resolve(nullptr);
    return true;
  };
  orvane::shell::HeadlessShell shell(app_config(), std::move(handlers));

  const bool granted = orvane::config::is_granted(
      app_config().grants, key, caller.window_label, orvane::app::allow_local_navigation(caller.page_uri));
  const orvane::shell::Answer answer = shell.call_as(caller, key, args_text);
  shell.pump();  // nothing may arrive after the answer
  const bool window_touched = !shell.window()->calls.empty();

  if (!granted) {
    FUZZ_CHECK(!answer.ok && answer.error == orvane::config::acl_refusal_text(key));
    FUZZ_CHECK(dispatched.empty() && !window_touched);
    return 0;
  }

  auto args = orvane::parse_json_strict(args_text);
  const bool args_ok = args.ok() && args->is_object();
  if (!args_ok) FUZZ_CHECK(!answer.ok && dispatched.empty() && !window_touched);
  if (!key.starts_with("plugin:")) {
    FUZZ_CHECK(dispatched.size() == (args_ok ? 1u : 0u));
    if (args_ok) FUZZ_CHECK(dispatched[0].key == key && dispatched[0].args == *args);
    return 0;
  }

  FUZZ_CHECK(dispatched.empty());
  if (window_touched) FUZZ_CHECK(key == "plugin:window|set_fullscreen" && answer.ok);
  if (!answer.ok) return 0;
  FUZZ_CHECK(args_ok);
  if (key == "plugin:event|listen") {
    FUZZ_CHECK((*args)["event"].is_string() && (*args)["target"].is_object());
    FUZZ_CHECK(is_unsigned_integer((*args)["handler"]) && answer.value.is_number_unsigned());
    const auto deliveries = shell.events().deliveries((*args)["event"].get<std::string>());
    FUZZ_CHECK(deliveries.size() == 1);
    FUZZ_CHECK(deliveries[0].handler == (*args)["handler"].get<std::uint64_t>());
    FUZZ_CHECK(deliveries[0].listener == answer.value.get<std::uint64_t>());
  } else if (key == "plugin:event|unlisten") {
    FUZZ_CHECK((*args)["event"].is_string() && is_unsigned_integer((*args)["eventId"]));
  } else if (key == "plugin:window|set_fullscreen") {
    FUZZ_CHECK((*args)["value"].is_boolean());
    FUZZ_CHECK(shell.window()->fullscreen == (*args)["value"].get<bool>());
  } else {
    FUZZ_CHECK(key == "plugin:window|is_fullscreen" || key == "plugin:notification|is_permission_granted" ||
               key == "plugin:notification|request_permission");
  }
  return 0;
}
