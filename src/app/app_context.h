#pragma once
// What the program's handlers share: the shell, the configuration and the
// managed state registered by the set-up hook.

#include "config/app_config.h"
#include "shell/shell.h"

namespace orvane::app {

struct AppContext {
  const config::AppConfig* config = nullptr;
  shell::Shell* shell = nullptr;
};

}  // namespace orvane::app
