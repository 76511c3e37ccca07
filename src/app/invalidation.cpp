/*
 * Takes the log's next generation before telling the page, and hands the actual locking to the
 * logging threads rather than waiting here.
 */
#include "app/invalidation.h"

namespace orvane::app {

void invalidate_private_logging(AppContext& context) {
  if (!context.private_logging || context.shell == nullptr) return;
  const std::uint64_t captured = context.private_logging->open_outside_generation();
  context.shell->emit("logging-invalidated", nullptr);
  if (context.logging_threads) context.logging_threads->lock_later(captured);
}

}  // namespace orvane::app
