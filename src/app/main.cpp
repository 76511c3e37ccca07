// Orvane's process entry.

#include <cstdio>
#include <string_view>

#include "app/run.h"

int main(int argc, char** argv) {
  orvane::shell::LaunchOptions options;
#ifdef ORVANE_TEST_BUILD
  orvane::app::UpdateTestArguments update_test;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") {
#ifdef ORVANE_TEST_BUILD
      options.automation = true;
#else
      std::fputs("orvane: automation is available only in the test build\n", stderr);
      return 2;
#endif
    }
#ifdef ORVANE_TEST_BUILD
    if (arg == "--bench-report") options.bench_report = true;
    if (arg == "--bench-webkit-acceleration") options.webkit_default_acceleration = true;
    orvane::app::read_update_test_argument(arg, update_test);
#endif
  }
#ifdef ORVANE_TEST_BUILD
  return orvane::app::run(options, &update_test);
#else
  return orvane::app::run(options);
#endif
}
