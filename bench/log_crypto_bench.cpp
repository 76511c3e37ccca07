// The private log's cryptography through the program's code against bare
// libsodium calls with the same parameters, measured in the same run:
// Argon2id key derivation, and sealing and opening a full 90-day log
// (90 daily-window sessions, 90 daily logs and entries up to the 10,000
// record limit). Prints each as a ratio to its baseline.

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "full_log.h"
#include "logging/log_document.h"
#include "logging/log_key.h"
#include "logging/vault_payload.h"
#include "support/json_canonical.h"

namespace {

using orvane::Json;
using namespace orvane::logging;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kNow = 1'717'149'600'000;  // 2024-05-31T10:00:00Z

// A benchmark of a failing call would measure nothing.
void must(bool ok) {
  if (!ok) {
    std::fprintf(stderr, "a measured call failed\n");
    std::exit(1);
  }
}

// Runs the body `runs` times and returns the median wall time in milliseconds: the sorted list's
// element at index size/2, so with 5 runs the third fastest.
double median_ms(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto started = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A ratio above 1 means the program's path is slower: 12 ms against 10 ms prints 1.20.
void report(const char* what, double ours, double bare) {
  std::printf("%-44s %9.2f ms  bare libsodium %9.2f ms  ratio %.2f\n", what, ours, bare, ours / bare);
}

}  // namespace

int main() {
  // libsodium must be initialised before any of its calls; a negative result means it could not
  // start, and nothing is measured.
  if (sodium_init() < 0) return 1;
  const std::string passphrase = "correct horse battery staple";
  const LogSalt salt{1, 2, 3, 4};
  unsigned char bare_key[32];

  // Both sides take the same passphrase, salt, pass count and memory size, so the ratio shows only
  // what the program's wrapper adds to Argon2id; five runs because each derivation is costly.
  const double derive_ours = median_ms(5, [&] { must(derive_log_key(passphrase, salt).ok()); });
  const double derive_bare = median_ms(5, [&] {
    must(crypto_pwhash(bare_key, 32, passphrase.data(), passphrase.size(), salt.data(), kArgonPasses,
                       kArgonMemoryBytes, crypto_pwhash_ALG_ARGON2ID13) == 0);
  });
  report("key derivation (Argon2id, 64 MiB, 3 passes)", derive_ours, derive_bare);

  const Json document = orvane::bench::full_log(kNow);
  // Checked once before timing, so a bad document is reported as such rather than as a failed
  // measured call.
  if (!validate_log_document(document, kNow, 3)) {
    std::fprintf(stderr, "the benchmark's log is not valid\n");
    return 1;
  }
  auto key = derive_log_key(passphrase, salt);
  if (!key) return 1;
  const std::string revision = "11111111-2222-3333-4444-555555555555";
  const std::string text = orvane::to_canonical_json_text(document);
  // The 180 are the 90 daily-window sessions and 90 daily logs that full_log adds beside the
  // entries.
  std::printf("full 90-day log: %zu records, %zu bytes of JSON\n", document["entries"].size() + 180, text.size());
  // The bare calls bind the same associated data as the program's seal, so both encrypt under
  // identical inputs.
  const auto associated = vault_associated_data(revision, salt);
  // A fixed 24-byte nonce; the sealed buffer leaves 16 bytes for the Poly1305 tag.
  std::vector<unsigned char> nonce(24, 9), sealed(text.size() + 16), opened(text.size());
  unsigned long long length = 0;

  const double seal_ours = median_ms(15, [&] { must(seal_log_document(document, revision, salt, *key).ok()); });
  // The bare side encrypts text already made canonical, so serialising the document counts only on
  // the program's side.
  const double seal_bare = median_ms(15, [&] {
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data(), &length,
                                               reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                               associated.data(), associated.size(), nullptr, nonce.data(),
                                               key->data());
  });
  report("seal (serialise + encrypt)", seal_ours, seal_bare);

  // One payload sealed outside the timing supplies the ciphertext and nonce that both sides open.
  auto payload = seal_log_document(document, revision, salt, *key);
  if (!payload) return 1;
  const VaultHeader header{revision, revision, *payload};
  const double open_ours = median_ms(15, [&] { must(open_vault_payload(header, *key, kNow).ok()); });
  // Decryption alone; the program's open also reads, validates and migrates, as its label states.
  const double open_bare = median_ms(15, [&] {
    must(crypto_aead_xchacha20poly1305_ietf_decrypt(opened.data(), &length, nullptr, payload->ciphertext.data(),
                                                    payload->ciphertext.size(), associated.data(),
                                                    associated.size(), payload->nonce.data(), key->data()) == 0);
  });
  report("open (decrypt + read + validate + migrate)", open_ours, open_bare);
  return 0;
}
