#pragma once
// The benchmark probe: a user script (bench_probe.js) that reports the
// page's first paint and the mean command round trip, the message handler
// that prints each report on standard output as "bench <kind> <value>", and
// the two echo handlers the round trips are judged against: the bare echo
// of a string, and an echo of the bridge's own message shape. Only the test
// build (--bench-report) and the bare baseline under bench/ install it.

#include <webkit2/webkit2.h>

namespace orvane::shell::gtk {

class BenchProbe {
 public:
  // Adds the script and the handler to `content`, which the page's view
  // must use.
  explicit BenchProbe(WebKitUserContentManager* content);
  ~BenchProbe();
  BenchProbe(const BenchProbe&) = delete;
  BenchProbe& operator=(const BenchProbe&) = delete;

 private:
  static void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer);

  WebKitUserContentManager* content_;
  gulong handler_ = 0;
  gulong echo_handler_ = 0;
  gulong shape_echo_handler_ = 0;
};

}  // namespace orvane::shell::gtk
