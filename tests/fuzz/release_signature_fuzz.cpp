// minisign signature files from the manifest. The first byte chooses: the
// rest is a whole signature file checked against a fixed key (it must never
// pass), or the trusted comment of a file this target signs correctly with
// that key (it passes exactly when the comment states version 2.0.1 once).

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/base64.h"
#include "updates/minisign.h"

namespace {

// The package bytes that signed_file signs and that every call to verify_release_signature checks
// against.
constexpr std::string_view kMessage = "the package";
// The same eight key-id bytes go into the public key record and into each signature line, so the
// verifier can match the signature to the key.
constexpr std::array<std::uint8_t, 8> kKeyId{1, 2, 3, 4, 5, 6, 7, 8};

struct Keys {
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> pk;
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk;
  std::string public_file_base64;
};

std::string b64(const std::string& bytes) {
  return orvane::encode_base64({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Built once and shared by every input; a fixed seed gives the same key pair on every run.
const Keys& keys() {
  static const Keys made = [] {
    Keys k{};
    if (sodium_init() < 0) std::abort();
    std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
    crypto_sign_seed_keypair(k.pk.data(), k.sk.data(), seed.data());
    // The algorithm tag, key id and public key are base64-encoded under an untrusted comment, and
    // that whole file is base64-encoded again, because verify_release_signature takes the public
    // key file in that form.
    std::string raw = "Ed" + std::string(kKeyId.begin(), kKeyId.end()) + std::string(k.pk.begin(), k.pk.end());
    k.public_file_base64 = b64("untrusted comment: minisign public key 0807060504030201\n" + b64(raw) + "\n");
    return k;
  }();
  return made;
}

// The "ED" form signs the 64-byte BLAKE2b hash of the message. The global signature covers the
// signature bytes followed by the trusted comment, so a changed comment no longer verifies.
std::string signed_file(const std::string& comment) {
  const Keys& k = keys();
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(kMessage.data()),
                     kMessage.size(), nullptr, 0);
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), k.sk.data());
  std::string global_input(signature.begin(), signature.end());
  global_input += comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global{};
  crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_input.data()),
                       global_input.size(), k.sk.data());
  const std::string line = "ED" + std::string(kKeyId.begin(), kKeyId.end()) + std::string(signature.begin(), signature.end());
  return "untrusted comment: signature\n" + b64(line) + "\ntrusted comment: " + comment + "\n" +
         b64(std::string(global.begin(), global.end())) + "\n";
}

// Splits on spaces and tabs. For "timestamp:1 version:2.0.1" the count is one and the field
// matches, so it returns true. A second "version:" field, or "version:2.0.10", makes it false.
bool states_only_version(std::string_view comment) {
  int found = 0;
  bool ours = false;
  std::size_t start = 0;
  // Using <= lets the last field, even an empty one, be read; start then moves past the end and
  // the loop stops.
  while (start <= comment.size()) {
    std::size_t end = comment.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view field = comment.substr(start, end - start);
    if (field.starts_with("version:")) {
      ++found;
      ours = field == "version:2.0.1";
    }
    start = end + 1;
  }
  return found == 1 && ours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  using orvane::desktop_updates::verify_release_signature;
  // Odd first byte: the input is a whole file, tried both base64-encoded and raw. Without the
  // secret key no input may verify.
  if (data[0] & 1) {
    FUZZ_CHECK(!verify_release_signature(keys().public_file_base64, b64(rest), kMessage, "2.0.1"));
    FUZZ_CHECK(!verify_release_signature(keys().public_file_base64, rest, kMessage, "2.0.1"));
    return 0;
  }
  if (rest.find_first_of("\r\n") != std::string::npos) return 0;  // one line, as minisign writes it
  const bool passed = verify_release_signature(keys().public_file_base64, b64(signed_file(rest)), kMessage, "2.0.1").ok();
  // A file this target signed itself passes or fails only because of what its trusted comment
  // states.
  FUZZ_CHECK(passed == states_only_version(rest));
  return 0;
}
