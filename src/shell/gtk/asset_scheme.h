#pragma once
// Serves the embedded page under our own scheme, with the content security
// policy on every response.

#include <webkit2/webkit2.h>

#include "config/app_config.h"

namespace orvane::shell::gtk {

// Registers the scheme on `context`. `config` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const config::AppConfig& config);

}  // namespace orvane::shell::gtk
