#pragma once
// The test build's way to point the updater at a loopback test server: its
// address, the release key, the trust roots and the installer step, each
// from an argument of its own. Only the test build's entry reads them; the
// shipped program's entry passes none.

#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "support/result.h"
#include "updates/operations.h"

namespace orvane::app {

struct UpdateTestArguments {
  std::string endpoint;
  std::string public_key;  // base64, as the configuration carries it
  std::string ca_file;
  std::vector<std::string> installer;  // the step's command, an argument each
  std::string temp_base;

  bool given() const;
};

// Takes one "--update-test-<name>=<value>" argument into `into`; false when
// `argument` is not one of them.
bool read_update_test_argument(std::string_view argument, UpdateTestArguments& into);

// The shipped environment with the given parts in place, or why the
// arguments do not make a complete one.
Result<desktop_updates::UpdaterEnvironment> test_updater_environment(const config::AppConfig& config,
                                                                    const UpdateTestArguments& arguments);

}  // namespace orvane::app
