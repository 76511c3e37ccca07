// The bounded HTTPS client against a loopback server whose certificate only
// this test's authority vouches for.

#include <gtest/gtest.h>

#include <thread>

#include "update_fixtures.h"
#include "updates/fetch.h"

namespace orvane::desktop_updates::testing {
namespace {

// The limit most cases use. The tests probe both sides of it: a body of exactly this many bytes,
// and one a byte longer.
constexpr std::uint64_t kLimit = 65'536;

// Each test gets its own loopback HTTPS server and a cancel flag that starts cleared. The helpers
// send every request through fetch_limited, with settings that trust the test authority's
// certificate file unless a case passes others.
class Fetch : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test's first transfer.
  static void SetUpTestSuite() { init_transfers(); }

  struct Fetched {
    // The Network failure is only a placeholder: get overwrites it with whatever fetch_limited
    // returns.
    Result<std::string, UpdateError> body = fail(UpdateError::Network);  // until fetched
    // Every progress call as (bytes received so far, announced total or none), in the order made.
    // The tests check the first and last entries.
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress;
  };
  // The defaults give the common case: the shared limit and settings that trust only the test
  // authority. The progress callback appends to the local record through a reference capture.
  Fetched get(const std::string& path, std::uint64_t limit = kLimit, FetchSettings settings = trusting()) {
    Fetched fetched;
    fetched.body = fetch_limited(server_.address(path), limit, settings,
                                 [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                   fetched.progress.emplace_back(received, total);
                                 },
                                 cancelled_);
    return fetched;
  }
  // Only the CA file is set; every other field keeps FetchSettings' defaults.
  static FetchSettings trusting() {
    FetchSettings settings;
    settings.ca_file = fixture("ca.pem");
    return settings;
  }
  // Turns a result into the text the cases compare: "ok" on success, otherwise update_error_text
  // of the error, such as "too-large" or "network".
  static std::string code(const Result<std::string, UpdateError>& body) {
    return body ? "ok" : std::string(update_error_text(body.error()));
  }
  static std::string code(const Fetched& fetched) { return code(fetched.body); }

  HttpsServer server_;
  // Passed to every fetch_limited call. It is atomic because the cancel test sets it from a second
  // thread.
  std::atomic<bool> cancelled_{false};
};

// The limit is inclusive. 65,536 bytes pass both with an announced length and chunked, where no
// length is announced.
TEST_F(Fetch, ReadsBodiesUpToTheLimitInclusive) {
  const std::string exact(kLimit, 'a');
  server_.serve_text("/exact", exact);
  server_.serve_text("/exact-chunked", exact, {{"mode", "chunked"}});
  for (const char* path : {"/exact", "/exact-chunked"}) {
    auto fetched = get(path);
    ASSERT_TRUE(fetched.body) << path << ": " << code(fetched);
    EXPECT_EQ(*fetched.body, exact);
  }
}

// Each route is a response the client must refuse, paired below with the error text expected.
// Status 204 and 206 count as failures even though they are 2xx, and neither redirect status is
// followed.
TEST_F(Fetch, RefusesWhatTheServerMustNotMakeUsDo) {
  const std::string over(kLimit + 1, 'a');
  server_.serve_text("/announced-over", over);
  server_.serve_text("/chunked-over", over, {{"mode", "chunked"}});
  server_.route("/endless", {{"mode", "endless"}});
  server_.serve_text("/redirect", "", {{"status", 302}, {"headers", Json::array({Json::array({"Location", server_.address("/exact")})})}});
  server_.serve_text("/moved", "", {{"status", 301}, {"headers", Json::array({Json::array({"Location", "http://localhost:1/x"})})}});
  server_.serve_text("/no-content", "", {{"status", 204}});
  server_.serve_text("/partial", "abc", {{"status", 206}});
  // A 404 that announces ten million bytes but sends one. The expected "network" rather than
  // "too-large" shows the status is judged before the announced size.
  server_.serve_text("/missing-but-huge", "x", {{"status", 404}, {"announce", 10'000'000}, {"mode", "short"}});
  // Announces 100 bytes but sends only 50, so the body ends early.
  server_.serve_text("/cut-short", std::string(50, 'a'), {{"announce", 100}, {"mode", "short"}});
  // Target of the 302's Location. Had the client followed it, the server would have logged a
  // request for this path.
  server_.serve_text("/exact", "fine");
  struct Case {
    const char* path;
    const char* code;
  };
  // "/nowhere" has no route on the server.
  for (const Case& c : {Case{"/announced-over", "too-large"}, Case{"/chunked-over", "too-large"},
                        Case{"/endless", "too-large"}, Case{"/redirect", "network"}, Case{"/moved", "network"},
                        Case{"/no-content", "network"}, Case{"/partial", "network"},
                        Case{"/missing-but-huge", "network"}, Case{"/cut-short", "network"},
                        Case{"/nowhere", "network"}}) {
    EXPECT_EQ(code(get(c.path)), c.code) << c.path;
  }
  // Neither redirect was followed.
  const auto requests = server_.requests();
  // The 302 points at this server's /exact and the 301 at plain http on port 1. A zero count here
  // shows the 302 was not followed.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/exact"), 0);
}

// An empty progress record means not even the zero report was made: the refusal comes from the
// headers alone.
TEST_F(Fetch, AnOversizedAnnouncedLengthIsRefusedBeforeAnyBodyByte) {
  server_.serve_text("/announced-over", std::string(kLimit + 1, 'a'));
  auto fetched = get("/announced-over");
  EXPECT_EQ(code(fetched), "too-large");
  EXPECT_TRUE(fetched.progress.empty());
}

// With 4,096-byte chunks, 16 chunks make exactly 65,536 bytes. The last report therefore equals
// the limit, and the one extra byte beyond it brings the refusal without being reported.
TEST_F(Fetch, AChunkedBodyStopsAtTheChunkThatCrossesTheLimit) {
  server_.serve_text("/over", std::string(kLimit + 1, 'a'), {{"mode", "chunked"}, {"chunk", 4096}});
  auto fetched = get("/over");
  EXPECT_EQ(code(fetched), "too-large");
  ASSERT_FALSE(fetched.progress.empty());
  EXPECT_EQ(fetched.progress.back().first, kLimit);
}

// With a length announced, the first report is (0, 40,000) before any byte and the last is
// (40,000, 40,000). The chunked copy announces no length, so every report has an empty total.
TEST_F(Fetch, ReportsProgressFromZeroWithTheAnnouncedLength) {
  server_.serve_text("/known", std::string(40'000, 'a'), {{"chunk", 10'000}});
  server_.serve_text("/unknown", std::string(40'000, 'a'), {{"chunk", 10'000}, {"mode", "chunked"}});
  auto known = get("/known");
  ASSERT_TRUE(known.body);
  // At least the zero report and the final one.
  ASSERT_GE(known.progress.size(), 2u);
  EXPECT_EQ(known.progress.front(), std::make_pair(std::uint64_t{0}, std::optional<std::uint64_t>(40'000)));
  EXPECT_EQ(known.progress.back(), std::make_pair(std::uint64_t{40'000}, std::optional<std::uint64_t>(40'000)));
  auto unknown = get("/unknown");
  ASSERT_TRUE(unknown.body);
  for (const auto& [received, total] : unknown.progress) EXPECT_FALSE(total) << received;
  EXPECT_EQ(unknown.progress.back().first, 40'000u);
}

// Three refusals: default settings, which fall back on the system store; a CA file from another
// authority; and plain http on the server's port. The empty request log shows that none of the
// three got a request through to the server.
TEST_F(Fetch, TrustsOnlyTheGivenAuthorityAndOnlyHttps) {
  server_.serve_text("/exact", "fine");
  EXPECT_EQ(code(get("/exact", kLimit, FetchSettings{})), "network");  // the system store knows no test CA
  FetchSettings wrong = trusting();
  wrong.ca_file = fixture("untrusted-ca.pem");
  EXPECT_EQ(code(get("/exact", kLimit, wrong)), "network");
  // The URL is built by hand with the http scheme on the same port. The callback is empty, so no
  // progress is recorded.
  auto plain = fetch_limited("http://localhost:" + std::to_string(server_.port()) + "/exact", kLimit, trusting(),
                             {}, cancelled_);
  EXPECT_EQ(code(plain), "network");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(Fetch, AServerOfAnotherAuthorityIsRefused) {
  // A second server, set up with "stranger" and named by the test as another authority, serving
  // the same path.
  HttpsServer stranger("stranger");
  stranger.serve_text("/exact", "fine");
  auto fetched = fetch_limited(stranger.address("/exact"), kLimit, trusting(), {}, cancelled_);
  EXPECT_EQ(code(fetched), "network");
}

// Drip mode sends the 200 bytes with a 0.05 delay, so data keeps arriving, yet the one-second
// total timeout still ends the transfer.
TEST_F(Fetch, ASlowDripEndsAtTheTotalTimeOut) {
  server_.serve_text("/drip", std::string(200, 'a'), {{"mode", "drip"}, {"delay", 0.05}});
  FetchSettings settings = trusting();
  settings.total_timeout = std::chrono::milliseconds(1'000);
  EXPECT_EQ(code(get("/drip", kLimit, settings)), "network");
}

// A limit of 2^40 bytes keeps the size rule from ending the endless body, so only the flag, set
// after about 300 ms, can stop it. The thread is joined before the check so the result is read
// only after it ends.
TEST_F(Fetch, StopsWhenCancelledFromAnotherThread) {
  server_.route("/endless", {{"mode", "endless"}, {"delay", 0.05}});
  std::thread canceller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancelled_ = true;
  });
  auto fetched = get("/endless", std::uint64_t{1} << 40);
  canceller.join();
  EXPECT_EQ(code(fetched), "cancelled");
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
