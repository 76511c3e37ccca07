/*
 * Builds the compiled-in configuration on a helper thread with an 8 MiB stack, optionally puts a
 * test updater environment in the context, and hands control to the desktop shell, whose result
 * becomes the exit code.
 */
#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/app_handlers.h"

namespace orvane::app {
namespace {

// 8 << 20 is 8,388,608 bytes, the 8 MiB named in the failure message.
constexpr std::size_t kConfigStackBytes = std::size_t{8} << 20;

struct ConfigJob {
  // Empty until the helper thread fills it; the join before it is read makes that write visible
  // here.
  std::optional<config::AppConfig> result;
};

void* build_config_thread(void* job) {
  static_cast<ConfigJob*>(job)->result = config::build_app_config(config::embedded_assets());
  return nullptr;
}

// The configuration is large; it is built on a thread with a big stack and
// handed back by the join.
config::AppConfig build_config_on_big_stack() {
  ConfigJob job;
  pthread_attr_t attributes;
  pthread_t thread;
  const bool created = pthread_attr_init(&attributes) == 0 &&
                       pthread_attr_setstacksize(&attributes, kConfigStackBytes) == 0 &&
                       pthread_create(&thread, &attributes, build_config_thread, &job) == 0;
  // A failing step stops the && chain, and the program ends with exit code 1.
  if (!created) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(1);
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace

int run(const shell::LaunchOptions& options, const UpdateTestArguments* update_test) {
  // config lives in this frame until run_desktop returns, so the pointer kept in context stays
  // valid for the whole run.
  const config::AppConfig config = build_config_on_big_stack();
  AppContext context;
  context.config = &config;
  if (update_test != nullptr && update_test->given()) {
    auto environment = test_updater_environment(config, *update_test);
    // Incomplete or malformed test arguments end the run with exit code 2 before the desktop shell
    // starts.
    if (!environment) {
      std::fprintf(stderr, "orvane: %s\n", environment.error().c_str());
      return 2;
    }
    context.updater = std::move(*environment);
  }

  return shell::run_desktop(config, app_handlers(context), options);
}

}  // namespace orvane::app
