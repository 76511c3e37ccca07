#pragma once
// A long command's own copy of its invocation, shared by the callbacks that
// carry it between the main thread, a dialog and a worker: responders are
// move-only, and those callbacks must be copyable.

#include <memory>

#include "shell/invocation.h"

namespace orvane::app {

using CommandTask = std::shared_ptr<shell::Invocation>;

inline CommandTask take_command(shell::Invocation& call) {
  return std::make_shared<shell::Invocation>(std::move(call));
}

}  // namespace orvane::app
