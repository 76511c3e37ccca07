#pragma once
// The one WebKit context of the program: its data folder, our scheme, no
// downloads, and (test build only) WebDriver automation.

#include <webkit2/webkit2.h>

#include "config/app_config.h"
#include "support/result.h"

namespace orvane::shell::gtk {

// "<the program's data folder>/webview", created 0700 where missing.
Result<std::string> web_view_data_dir(const std::string& identifier);

// A new context (owned by the caller). `config` must outlive it.
WebKitWebContext* create_web_context(const config::AppConfig& config, const std::string& data_dir,
                                     bool automation);

}  // namespace orvane::shell::gtk
