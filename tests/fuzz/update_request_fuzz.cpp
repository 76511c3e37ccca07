// The `desktop_update` request. The first byte sets the state the request
// meets (the phase, whether a release is pending, whether the window has
// the focus); the rest is the command's argument text. Every request gets exactly one answer; only the
// five operations are accepted, download and install only with exactly
// "op" and the pending release's token; an accepted answer is the status
// afterwards, and the page hears of every change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/update_request.h"
#include "config/app_config.h"
#include "fuzz_check.h"
#include "shell/headless/headless_shell.h"
#include "support/json.h"

namespace {

using orvane::Json;
using orvane::desktop_updates::Phase;

constexpr std::string_view kToken = "release-1";
constexpr Phase kPhases[] = {Phase::Idle,  Phase::Checking,  Phase::Available,
                             Phase::Current, Phase::Downloading, Phase::Ready,
                             Phase::Installing, Phase::Installed, Phase::Error};

const orvane::config::AppConfig& app_config() {
  static const orvane::config::AppConfig config =
      orvane::config::build_app_config(orvane::config::AssetTable{});
  return config;
}

bool is_running(Phase phase) {
  return phase == Phase::Checking || phase == Phase::Downloading || phase == Phase::Installing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Phase phase = kPhases[data[0] % std::size(kPhases)];
  const bool pending = (data[0] & 0x10) != 0;
  auto args = orvane::parse_json_strict(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!args || !args->is_object()) return 0;

  orvane::desktop_updates::State updates("0.1.3");
  {
    const orvane::MutexLock held(updates.mutex);
    updates.status.phase = phase;
    if (pending) {
      updates.pending = orvane::desktop_updates::PendingUpdate{std::string(kToken), {}, std::nullopt};
      updates.status.token = std::string(kToken);
    }
  }
  orvane::shell::HeadlessShell shell(app_config(), orvane::shell::AppHandlers{});

  int answers = 0;
  orvane::shell::Answer answer;
  const Json request = args->contains("request") ? (*args)["request"] : Json();
  orvane::shell::Invocation call{"desktop_update", std::move(*args),
                                 orvane::shell::Responder([&](orvane::shell::Answer a) {
                                   ++answers;
                                   answer = std::move(a);
                                 }),
                                 "main"};
  // A configuration that does not read: every operation that starts ends at
  // once with "configuration", before any transfer.
  orvane::desktop_updates::UpdaterEnvironment environment;
  environment.endpoint = "https://localhost/updates/stable.json";
  environment.config_text = "not a configuration";
  environment.running_version = "0.1.3";
  const bool focused = (data[0] & 0x20) != 0;
  const orvane::app::UpdateServices services{
      shell, environment, [focused] { return std::optional<bool>(focused); }, [] {}, [] {}};
  orvane::app::handle_update_request(services, updates, call);
  FUZZ_CHECK(answers == 1);
  const std::size_t emitted = shell.emitted().size();
  if (!answer.ok) {
    FUZZ_CHECK(!answer.error.empty());
    FUZZ_CHECK(emitted == 0);
    return 0;
  }

  FUZZ_CHECK(request.is_object() && request.contains("op") && request["op"].is_string());
  const std::string op = request["op"].get<std::string>();
  const orvane::MutexLock held(updates.mutex);
  FUZZ_CHECK(answer.value == orvane::desktop_updates::update_status_to_json(updates.status));
  FUZZ_CHECK(answer.value.size() == 8);
  if (op == "status") {
    FUZZ_CHECK(emitted == 0 && updates.status.phase == phase);
  } else if (op == "cancel") {
    FUZZ_CHECK(phase != Phase::Installing);
    FUZZ_CHECK(emitted == 1 && updates.status.phase == Phase::Idle && !updates.pending);
  } else {
    FUZZ_CHECK(op == "check" || op == "download" || op == "install");
    FUZZ_CHECK(!is_running(phase));
    if (op != "check") {
      FUZZ_CHECK(pending && request.size() == 2 && request["token"] == kToken);
    }
    if (op == "install") FUZZ_CHECK(focused);
    FUZZ_CHECK(emitted == 2 && updates.status.phase == Phase::Error);
  }
  return 0;
}
