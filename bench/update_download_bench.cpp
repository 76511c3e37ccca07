// Download and verification of a 25 MiB package from a loopback HTTPS
// server: the updater's download_update (bounded fetch with a progress call
// per chunk, minisign verification, the Debian archive check) against
// curl's own download of the same file followed by minisign's own
// verification, in the same run. Prints the median of each and the ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/updates/update_fixtures.h"
#include "updates/operations.h"
#include "updates/url.h"

using namespace orvane::desktop_updates;
using namespace orvane::desktop_updates::testing;

namespace {

// Five rounds, an odd count, so median() returns a measured time rather than an average of two;
// with five the sorted index is 2.
constexpr int kRounds = 5;
constexpr std::size_t kPayloadBytes = 25'000'000;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy so sorting leaves the caller's list in order; it needs at least one value,
// and for an even count it returns the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A real Debian package just under the limit, its payload incompressible.
std::string make_package(const ScratchFolder& folder) {
  const std::string root = folder / "package";
  std::filesystem::create_directories(root + "/DEBIAN");
  std::filesystem::create_directories(root + "/usr/share/orvane-bench");
  write_file(root + "/DEBIAN/control",
             "Package: orvane-bench\nVersion: 2.0.1\nArchitecture: all\nMaintainer: bench <b@localhost>\n"
             "Description: benchmark payload\n");
  std::string payload(kPayloadBytes, '\0');
  // A fixed-seed xorshift generator, so each run builds the same bytes, and those bytes leave
  // nothing for compression to shrink in transit.
  std::uint64_t state = 88172645463325252ull;
  for (char& c : payload) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Each byte keeps only the low eight bits of the state after that step.
    c = static_cast<char>(state);
  }
  write_file(root + "/usr/share/orvane-bench/payload", payload);
  const std::string deb = folder / "Orvane-2.0.1-linux-amd64.deb";
  // -Znone stores the members uncompressed, so the package's size follows the payload; without a
  // package there is nothing to measure, hence the abort.
  if (run({"dpkg-deb", "-Znone", "--root-owner-group", "--build", root, deb}) != 0) std::abort();
  return deb;
}

}  // namespace

int main() {
  ScratchFolder folder;
  if (run({ORVANE_UPDATE_MAKE_FIXTURES, ORVANE_UPDATE_FIXTURES}) != 0) return 1;
  init_transfers();
  const std::string deb = make_package(folder);
  const std::string signature = sign(deb, {.trusted_comment = version_comment("2.0.1")});
  HttpsServer server;
  const std::string path = "/downloads/Orvane-2.0.1-linux-amd64.deb";
  server.serve_file(path, deb);

  UpdaterEnvironment environment;
  environment.endpoint = server.address("/updates/stable.json");
  environment.config_text = config_text();
  environment.running_version = "0.1.3";
  environment.fetch.ca_file = fixture("ca.pem");
  // The release's URL comes from the same loopback server as the file it serves, and the
  // dereference relies on parse_url accepting it.
  PendingUpdate pending{"token", ReleaseRecord{"2.0.1", {}, {}, *parse_url(server.address(path)), signature}, {}};

  const std::string fetched = folder / "curl.deb";
  std::vector<double> ours, baseline;
  std::uint64_t reports = 0;
  for (int round = 0; round < kRounds; ++round) {
    // A fresh flag each round, never set, so no download is cancelled.
    std::atomic<bool> cancelled{false};
    auto start = std::chrono::steady_clock::now();
    // The progress callback only counts calls, summed over all rounds and averaged when printed.
    Outcome outcome = download_update(environment, pending, [&](std::uint64_t, std::optional<std::uint64_t>) { ++reports; },
                                      cancelled);
    ours.push_back(seconds_since(start));
    // A round counts only if it ends in Phase::Ready with no error; any failure ends the run
    // before a ratio is printed.
    if (outcome.error || outcome.phase != Phase::Ready) {
      const std::string why = outcome.error ? std::string(update_error_text(*outcome.error)) : "?";
      std::fprintf(stderr, "download failed: %s\n", why.c_str());
      return 1;
    }

    // The baseline time covers starting and running both processes, curl's fetch and minisign's
    // check of the fetched copy against deb + ".minisig".
    start = std::chrono::steady_clock::now();
    if (run({"curl", "-sS", "--fail", "--cacert", fixture("ca.pem"), "-o", fetched, server.address(path)}) != 0 ||
        run({"minisign", "-Vq", "-p", fixture("release.pub"), "-m", fetched, "-x", deb + ".minisig"}) != 0) {
      std::fputs("curl or minisign failed\n", stderr);
      return 1;
    }
    baseline.push_back(seconds_since(start));
  }
  const double ours_median = median(ours), baseline_median = median(baseline);
  // The per-round report count is the total integer-divided by kRounds.
  std::printf("update download + verify of %zu bytes (%d rounds, %llu progress reports per round)\n",
              static_cast<std::size_t>(std::filesystem::file_size(deb)), kRounds,
              static_cast<unsigned long long>(reports / kRounds));
  std::printf("  download_update       %.3f s\n", ours_median);
  std::printf("  curl + minisign -V    %.3f s\n", baseline_median);
  // A ratio above 1 means download_update took longer than curl plus minisign.
  std::printf("  ratio (ours/baseline) %.2f\n", ours_median / baseline_median);
  return 0;
}
