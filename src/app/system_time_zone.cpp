/*
 * Answers the system's zone name, or rejects with "unavailable" when it cannot be read.
 */
#include "app/system_time_zone.h"

#include "support/time_zones.h"

namespace orvane::app {

void system_time_zone(AppContext&, shell::Invocation& call) {
  auto zone = system_zone_name();
  if (!zone) return call.responder.reject("unavailable");
  call.responder.resolve(*zone);
}

}  // namespace orvane::app
