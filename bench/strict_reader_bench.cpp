// The program's strict JSON reader against the library's own lenient
// parser on the same texts, measured in the same run: a large log-like
// document (10,000 records of short strings and numbers) and a
// private-log request carrying a long text member. Prints each as a ratio
// to its baseline.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/json.h"

namespace {

using orvane::Json;
using Clock = std::chrono::steady_clock;

std::string record_document() {
  Json entries = Json::array();
  for (int i = 0; i < 10'000; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
    entries.push_back(Json{{"schemaVersion", 1},
                           {"id", id},
                           {"recordedAtMs", 1'717'149'600'000 + i * 60'000},
                           {"timeZone", "Europe/Paris"},
                           {"kind", i % 2 ? "weight" : "note"},
                           {"weightKg", 70.5 + i % 10},
                           {"note", "a short note about the day, number " + std::to_string(i)}});
  }
  return orvane::to_json_text(Json{{"schemaVersion", 3}, {"entries", entries}});
}

std::string long_request() {
  const std::string backup(4'000'000, 'A');
  const std::string inner = orvane::to_json_text(Json{{"op", "preview-restore"},
                                                      {"expected", "0e7773c9-36a9-e82e-59bd-0c794414867c"},
                                                      {"lease", "0e7773c9-36a9-4e82-99bd-0c794414867c"},
                                                      {"secret", "a long and unique passphrase for the archive"},
                                                      {"backup", backup}});
  return orvane::to_json_text(Json{{"request", inner}});
}

// The best of several runs, in microseconds.
double best_of(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return best;
}

void compare(const char* name, const std::string& text) {
  std::size_t sink = 0;
  const double baseline = best_of(15, [&] { sink += Json::parse(text).size(); });
  const double strict = best_of(15, [&] { sink += orvane::parse_json_strict(text)->size(); });
  std::printf("%-28s library %9.0f us  strict %9.0f us  ratio %.2f  (%zu)\n", name, baseline, strict,
              strict / baseline, sink % 10);
}

}  // namespace

int main() {
  compare("10,000-record document", record_document());
  compare("4 MB request text", long_request());
  return 0;
}
