// The test build's arguments that point the updater at a test server.

#include "app/update_test_arguments.h"

#include <gtest/gtest.h>

#include "config/app_config.h"
#include "support/json.h"

namespace orvane::app {
namespace {

// A base64 public key that the environment test expects to find copied unchanged into the
// updater's JSON config text.
const std::string kKey = "UldRAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// Feeds each argument through read_update_test_argument into one struct, failing the test with the
// argument's text if any is refused, so that later arguments add to earlier ones.
UpdateTestArguments read(std::initializer_list<std::string_view> arguments) {
  UpdateTestArguments read;
  for (const auto argument : arguments) EXPECT_TRUE(read_update_test_argument(argument, read)) << argument;
  return read;
}

// Refused here: a flag with no "=value", an unknown name, a single dash, no dash, and the empty
// string. None of them may mark the struct as given.
TEST(UpdateTestArguments, OthersAreNotTaken) {
  UpdateTestArguments into;
  for (std::string_view argument : {"--automation", "--update-test-endpoint", "--update-test-other=x",
                                    "-update-test-ca=x", "update-test-ca=x", ""}) {
    EXPECT_FALSE(read_update_test_argument(argument, into)) << argument;
  }
  EXPECT_FALSE(into.given());
}

// The three installer arguments add up, in order, into one command. "a=b" stays whole, so only the
// first '=' splits the name from the value. The pubkey ends up inside a JSON config text.
TEST(UpdateTestArguments, AllPartsMakeTheEnvironment) {
  const config::AppConfig config = config::build_app_config(config::AssetTable{});
  const auto arguments = read({"--update-test-endpoint=https://localhost:4431/stable.json",
                               "--update-test-pubkey=" + kKey, "--update-test-ca=/tmp/ca.pem",
                               "--update-test-installer=/usr/bin/python3", "--update-test-installer=step.py",
                               "--update-test-installer=a=b", "--update-test-temp=/tmp/t"});
  ASSERT_TRUE(arguments.given());
  auto environment = test_updater_environment(config, arguments);
  ASSERT_TRUE(environment) << environment.error();
  EXPECT_EQ(environment->endpoint, "https://localhost:4431/stable.json");
  EXPECT_EQ(environment->config_text, R"({"plugins":{"updater":{"pubkey":")" + kKey + R"("}}})");
  EXPECT_EQ(environment->fetch.ca_file, "/tmp/ca.pem");
  EXPECT_EQ(environment->installer.command, (std::vector<std::string>{"/usr/bin/python3", "step.py", "a=b"}));
  EXPECT_EQ(environment->installer.temp_base, "/tmp/t");
  EXPECT_EQ(environment->running_version, config.identity.version);
}

// Each of the first four cases drops one of the four required flags. The error must then name
// exactly that flag.
TEST(UpdateTestArguments, AnIncompleteSetIsRefusedByName) {
  const config::AppConfig config = config::build_app_config(config::AssetTable{});
  const std::string endpoint = "--update-test-endpoint=https://localhost/x";
  const std::string pubkey = "--update-test-pubkey=" + kKey;
  const std::string ca = "--update-test-ca=/ca.pem";
  const std::string installer = "--update-test-installer=/bin/true";
  const struct {
    std::vector<std::string> given;
    std::string error;
  } cases[] = {
      {{pubkey, ca, installer}, "--update-test-endpoint is missing"},
      {{endpoint, ca, installer}, "--update-test-pubkey is missing"},
      {{endpoint, pubkey, installer}, "--update-test-ca is missing"},
      {{endpoint, pubkey, ca}, "--update-test-installer is missing"},
      {{endpoint, "--update-test-pubkey=not base64!", ca, installer}, "--update-test-pubkey is not base64"},
  };
  for (const auto& test : cases) {
    UpdateTestArguments arguments;
    // Even the bad base64 key is accepted while reading, so the check happens only in
    // test_updater_environment.
    for (const auto& argument : test.given) ASSERT_TRUE(read_update_test_argument(argument, arguments));
    const auto environment = test_updater_environment(config, arguments);
    ASSERT_FALSE(environment) << test.error;
    EXPECT_EQ(environment.error(), test.error);
  }
}

}  // namespace
}  // namespace orvane::app
