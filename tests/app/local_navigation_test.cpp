#include "app/local_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::app {
namespace {

TEST(LocalNavigation, OnlyOurOwnOriginLoads) {
  const std::vector<std::pair<std::string, bool>> rows = {
      // our origin, any path, query or fragment; the scheme in any case
      {"clock://localhost/", true},
      {"clock://localhost", true},
      {"clock://localhost/index.html?x#y", true},
      {"clock://localhost/assets/index-Ccbdq_b4.js", true},
      {"clock://localhost?q", true},
      {"clock://localhost#f", true},
      {"CLOCK://localhost/", true},
      {"Clock://localhost/index.html", true},
      // any port, even the empty one
      {"clock://localhost:80/", false},
      {"clock://localhost:0/", false},
      {"clock://localhost:1420/", false},
      {"clock://localhost:/", false},
      // user information, even empty
      {"clock://user@localhost/", false},
      {"clock://user:pw@localhost/", false},
      {"clock://:pw@localhost/", false},
      {"clock://@localhost/", false},
      {"clock://localhost@evil.example/", false},
      // the http(s) origin nothing of ours serves
      {"http://clock.localhost/", false},
      {"https://clock.localhost/", false},
      {"http://clock.localhost:80/", false},
      {"http://localhost/", false},
      {"https://localhost/", false},
      // other schemes on the same names
      {"ftp://clock.localhost/", false},
      {"file://clock.localhost/", false},
      {"ws://clock.localhost/", false},
      {"file://localhost/etc/passwd", false},
      {"file:///index.html", false},
      {"clocks://localhost/", false},
      {"cloc://localhost/", false},
      // the host is opaque: case and escapes are kept, nothing is trimmed
      {"clock://LOCALHOST/", false},
      {"clock://Localhost/", false},
      {"clock://local%68ost/", false},
      {"clock://localhost./", false},
      {"clock://localhostx/", false},
      {"clock://127.0.0.1/", false},
      {"clock://[::1]/", false},
      {"clock://example.org/", false},
      {"clock://sub.localhost/", false},
      {"clock://localhost\\evil/", false},
      // no authority at all
      {"clock:localhost", false},
      {"clock:/localhost/", false},
      {"clock:///", false},
      {"clock:///localhost/", false},
      {"clock://", false},
      // not URLs of ours
      {"", false},
      {"localhost", false},
      {"//localhost/", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"data:text/html,<p>x</p>", false},
      {"javascript:alert(1)", false},
      {"blob:clock://localhost/0b0e4a2e-7e3c-4d55-9a6a-2f4b2c7d7a10", false},
      {" clock://localhost/", false},
      {"clock://localhost/ ", false},
      {"clock://local\thost/", false},
      {"clock://localhost\n/", false},
      {std::string("clock://localhost\0/", 19), false},
  };
  for (const auto& [url, allowed] : rows) {
    EXPECT_EQ(allow_local_navigation(url), allowed) << url;
  }
}

}  // namespace
}  // namespace orvane::app
