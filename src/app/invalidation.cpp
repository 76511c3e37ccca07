#include "app/invalidation.h"

namespace orvane::app {

void invalidate_private_logging(AppContext& context) {
  if (!context.private_logging || context.shell == nullptr) return;
  context.private_logging->generation.fetch_add(1);
  context.shell->emit("logging-invalidated", nullptr);
  // The vault holds no unlocked session until the request service exists;
  // locking it on a thread of its own joins with that service.
}

}  // namespace orvane::app
