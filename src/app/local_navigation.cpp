#include "app/local_navigation.h"

#include "config/app_config.h"

namespace orvane::app {

// The same rule the asset scheme serves by, so nothing loads that it would
// not serve, and nothing is served that would not load.
bool allow_local_navigation(std::string_view url) { return config::is_app_origin_url(url); }

}  // namespace orvane::app
