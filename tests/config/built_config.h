#pragma once
// The program's configuration, built once for the tests that read it.

#include "config/app_config.h"

namespace orvane::config::testing {

inline const AppConfig& config() {
  static const AppConfig built = build_app_config(embedded_assets());
  return built;
}

}  // namespace orvane::config::testing
