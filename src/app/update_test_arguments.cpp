/*
 * Reads the test build's "--update-test-" arguments into UpdateTestArguments and turns them into
 * an updater environment built on the shipped one. Endpoint, key, trust-root file and installer
 * command are required; the temporary base is optional.
 */
#include "app/update_test_arguments.h"

#include <array>
#include <utility>

#include "app/update_request.h"
#include "support/base64.h"
#include "support/json.h"

namespace orvane::app {
namespace {

constexpr std::string_view kPrefix = "--update-test-";

}  // namespace

bool UpdateTestArguments::given() const {
  // True when any single field is set, so a partial set still reaches test_updater_environment and
  // gets its error.
  return !endpoint.empty() || !public_key.empty() || !ca_file.empty() || !installer.empty() || !temp_base.empty();
}

bool read_update_test_argument(std::string_view argument, UpdateTestArguments& into) {
  if (!argument.starts_with(kPrefix)) return false;
  const std::string_view rest = argument.substr(kPrefix.size());
  // Only the first '=' splits, so the value may itself contain '='.
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = rest.substr(0, equals);
  std::string value(rest.substr(equals + 1));
  // installer appends instead of replacing: "--update-test-installer=/bin/sh" then
  // "--update-test-installer=-c" give the command {"/bin/sh", "-c"}; the other names keep the last
  // value given.
  if (name == "endpoint") into.endpoint = std::move(value);
  else if (name == "pubkey") into.public_key = std::move(value);
  else if (name == "ca") into.ca_file = std::move(value);
  else if (name == "installer") into.installer.push_back(std::move(value));
  else if (name == "temp") into.temp_base = std::move(value);
  else return false;
  return true;
}

Result<desktop_updates::UpdaterEnvironment> test_updater_environment(const config::AppConfig& config,
                                                                    const UpdateTestArguments& arguments) {
  const std::array<std::pair<std::string_view, bool>, 4> required{{
      {"endpoint", !arguments.endpoint.empty()},
      {"pubkey", !arguments.public_key.empty()},
      {"ca", !arguments.ca_file.empty()},
      {"installer", !arguments.installer.empty()},
  }};
  // Checked in the order listed, so only the first missing argument is reported.
  for (const auto& [name, present] : required) {
    if (!present) return fail("--update-test-" + std::string(name) + " is missing");
  }
  if (!decode_base64(arguments.public_key)) return fail("--update-test-pubkey is not base64");

  desktop_updates::UpdaterEnvironment environment = shipped_updater_environment(config);
  environment.endpoint = arguments.endpoint;
  // The key goes in as given, as base64 text, nested under plugins.updater.pubkey; the check above
  // only made sure it decodes.
  environment.config_text = to_json_text(Json{{"plugins", {{"updater", {{"pubkey", arguments.public_key}}}}}});
  environment.fetch.ca_file = arguments.ca_file;
  environment.installer.command = arguments.installer;
  // Without a temp argument the shipped installer's temporary base stays.
  if (!arguments.temp_base.empty()) environment.installer.temp_base = arguments.temp_base;
  return environment;
}

}  // namespace orvane::app
