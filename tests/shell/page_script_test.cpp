/*
 * Checks the two scripts handed to the page: the call that delivers an event, with the event name,
 * id and payload JSON placed in it verbatim, and the bridge script, which must equal the file
 * named by ORVANE_PAGE_BRIDGE_JS byte for byte.
 */
#include "shell/gtk/page_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orvane::shell::gtk {
namespace {

TEST(PageScript, DeliveryCallsTheBridgeWithTheJsonSplicedIn) {
  EXPECT_EQ(dispatch_script(1234567890123, R"("clock-heartbeat")", 3, R"({"zone":"Etc/UTC"})"),
            R"(window.__orvane_shell.dispatch(1234567890123, {event: "clock-heartbeat", id: 3, payload: {"zone":"Etc/UTC"}});)");
}

TEST(PageScript, TheInjectedBridgeIsThePageBridgeFile) {
  std::ifstream file(ORVANE_PAGE_BRIDGE_JS);
  std::stringstream source;
  source << file.rdbuf();
  ASSERT_FALSE(source.str().empty());
  EXPECT_EQ(page_bridge_script(), source.str());
}

}  // namespace
}  // namespace orvane::shell::gtk
