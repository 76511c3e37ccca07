/*
 * Checks a release file against a minisign public key and signature, both given as base64 of their
 * text files. Each file is decoded, split into lines and unpacked into fixed-size arrays.
 * Verification then requires the ED algorithm, a matching key id, an Ed25519 signature over the
 * BLAKE2b digest of the file, a global signature over that signature plus the trusted comment, and
 * a version field in that comment. The first check that fails decides the error.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "support/base64.h"

namespace orvane::desktop_updates {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

struct PublicKey {
  std::array<std::uint8_t, kKeyIdBytes> id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct SignatureFile {
  std::array<std::uint8_t, 2> algorithm;
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

std::optional<std::string> decode_text(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Lines split at LF, a CR before it dropped; a final newline is optional.
std::vector<std::string_view> file_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // For a, LF, LF the loop yields "a", then one empty line, then stops. For a, LF it yields only
  // "a", and empty text yields no lines. A trailing blank line therefore changes the line counts
  // checked below.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

template <std::size_t N>
bool decode_exact(std::string_view base64, std::array<std::uint8_t, N>& out) {
  auto bytes = decode_base64(base64);
  // The decoded length must equal N exactly; on failure out is left untouched.
  if (!bytes || bytes->size() != N) return false;
  std::memcpy(out.data(), bytes->data(), N);
  return true;
}

std::optional<PublicKey> read_public_key(std::string_view encoded) {
  auto text = decode_text(encoded);
  if (!text) return std::nullopt;
  const auto lines = file_lines(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return std::nullopt;
  // The key line decodes to 42 bytes: two algorithm bytes, which must be E and d, then the 8-byte
  // id and the 32-byte Ed25519 key.
  std::array<std::uint8_t, 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES> raw{};
  if (!decode_exact(lines[1], raw) || raw[0] != 'E' || raw[1] != 'd') return std::nullopt;
  PublicKey key{};
  std::memcpy(key.id.data(), raw.data() + 2, kKeyIdBytes);
  std::memcpy(key.key.data(), raw.data() + 2 + kKeyIdBytes, key.key.size());
  return key;
}

std::optional<SignatureFile> read_signature(std::string_view encoded) {
  auto text = decode_text(encoded);
  if (!text) return std::nullopt;
  const auto lines = file_lines(*text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::nullopt;
  }
  // The signature line decodes to 74 bytes: 2 algorithm bytes, the 8-byte key id and the 64-byte
  // signature. The algorithm bytes are judged by the caller.
  std::array<std::uint8_t, 2 + kKeyIdBytes + crypto_sign_BYTES> raw{};
  if (!decode_exact(lines[1], raw)) return std::nullopt;
  SignatureFile file{};
  std::memcpy(file.algorithm.data(), raw.data(), 2);
  std::memcpy(file.key_id.data(), raw.data() + 2, kKeyIdBytes);
  std::memcpy(file.signature.data(), raw.data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  // The text after the prefix is kept byte for byte, because the global signature covers exactly
  // these bytes.
  file.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  if (!decode_exact(lines[3], file.global_signature)) return std::nullopt;
  return file;
}

// Exactly one "version:" field, and it names this version byte for byte.
bool states_version(std::string_view comment, std::string_view version) {
  int found = 0;
  bool matches = false;
  std::size_t start = 0;
  // Fields are the runs between spaces or tabs, and repeated separators give empty fields that
  // match nothing. For "file:x version:1.2.3" and 1.2.3, one field is found and it matches. Two
  // version fields fail even if both match, and version:1.2.30 does not match 1.2.3.
  while (start <= comment.size()) {
    std::size_t end = comment.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view field = comment.substr(start, end - start);
    if (field.starts_with("version:")) {
      ++found;
      matches = field.substr(8) == version;
    }
    start = end + 1;
  }
  return found == 1 && matches;
}

}  // namespace

Result<void> verify_release_signature(std::string_view public_key, std::string_view signature,
                                      std::string_view bytes, std::string_view version) {
  if (sodium_init() < 0) return fail("libsodium unavailable");
  const auto key = read_public_key(public_key);
  if (!key) return fail("the public key is malformed");
  const auto file = read_signature(signature);
  if (!file) return fail("the signature is malformed");
  if (file->algorithm[0] != 'E' || file->algorithm[1] != 'D') return fail("not a prehashed signature");
  if (file->key_id != key->id) return fail("signed by another key");

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  // The whole 64-byte digest is what the signature covers; the raw file bytes are never verified
  // directly.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  if (crypto_sign_verify_detached(file->signature.data(), digest.data(), digest.size(), key->key.data()) != 0) {
    return fail("the signature does not match the file");
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment, which ties
  // the comment to this exact file signature.
  std::vector<std::uint8_t> signed_comment(file->signature.begin(), file->signature.end());
  signed_comment.insert(signed_comment.end(), file->trusted_comment.begin(), file->trusted_comment.end());
  if (crypto_sign_verify_detached(file->global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key->key.data()) != 0) {
    return fail("the trusted comment is not signed");
  }
  // The version is read only after the comment is proven signed.
  if (!states_version(file->trusted_comment, version)) return fail("the signature states another version");
  return {};
}

}  // namespace orvane::desktop_updates
