#pragma once
// A command's refusal with one of its boundary's codes: the page receives
// the code's text, made in the one place each boundary has for it.

#include <string>

#include "clock/clock_error.h"
#include "logging/logging_error.h"
#include "shell/invocation.h"
#include "updates/update_error.h"

namespace orvane::app {

inline void reject(shell::Responder& responder, clock::ClockError error) {
  responder.reject(std::string(clock::clock_error_text(error)));
}

inline void reject(shell::Responder& responder, logging::LoggingError error) {
  responder.reject(std::string(logging::logging_error_text(error)));
}

inline void reject(shell::Responder& responder, desktop_updates::UpdateError error) {
  responder.reject(std::string(desktop_updates::update_error_text(error)));
}

}  // namespace orvane::app
