#pragma once

#include <string_view>

namespace orvane::app {

// May window "main" load `url`? Only the app-local origin the shell serves
// (our scheme, host "localhost", no port, no user information) is allowed;
// path, query and fragment are not looked at. Pure.
bool allow_local_navigation(std::string_view url);

}  // namespace orvane::app
