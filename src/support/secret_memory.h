#pragma once
// Memory for keys, passphrases and decrypted text. Every block the allocator
// hands back is overwritten with zeros before it is freed, reallocation
// copies included, so a secret never outlives its container. There is no
// secret string type on purpose: std::string keeps short texts inside the
// object itself, where no allocator sees them.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    sodium_memzero(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
using SecretChars = std::vector<char, WipingAllocator<char>>;

inline std::string_view as_text(const SecretChars& chars) { return {chars.data(), chars.size()}; }
inline SecretChars secret_chars(std::string_view text) { return SecretChars(text.begin(), text.end()); }

// libsodium set up once for the process (it picks its fastest code then);
// false when it cannot be, and nothing cryptographic may run.
inline bool crypto_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Zeroes an ordinary string that held a secret over its whole capacity and
// frees it: for texts that arrive as std::string from outside (a page's
// command message, a request text) and are done with.
inline void wipe_text(std::string& text) {
  sodium_memzero(text.data(), text.capacity());
  text.clear();
  text.shrink_to_fit();
}

// An ordinary string that held a secret, zeroed over its whole buffer when
// it goes and when it is moved from (a short text's bytes stay in the
// moved-from object itself otherwise).
class WipedText {
 public:
  WipedText() = default;
  // The source is zeroed too: moving a short text copies its bytes.
  explicit WipedText(std::string&& value) : text(std::move(value)) { wipe_text(value); }
  WipedText(WipedText&& other) noexcept : text(std::move(other.text)) { wipe_text(other.text); }
  WipedText& operator=(WipedText&& other) noexcept {
    if (this != &other) {
      wipe_text(text);
      text = std::move(other.text);
      wipe_text(other.text);
    }
    return *this;
  }
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { wipe_text(text); }

  std::string text;
};

// Overwrites the stack just below the caller's frame, where a library call
// that has returned kept its locals. libsodium's Argon2id leaves the last
// hash block of its output, the key itself, in a frame of its own; a
// worker thread's stack outlives the request, so it is wiped at once.
inline constexpr std::size_t kStackWipeBytes = 32 * 1024;
[[gnu::noinline]] inline void wipe_stack_below() {
  unsigned char area[kStackWipeBytes];
  sodium_memzero(area, sizeof area);
}

// A fixed-size secret (a key) that wipes itself when dropped or moved from.
template <std::size_t N>
class SecretArray {
 public:
  SecretArray() = default;
  SecretArray(const SecretArray&) = delete;
  SecretArray& operator=(const SecretArray&) = delete;
  SecretArray(SecretArray&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }
  SecretArray& operator=(SecretArray&& other) noexcept {
    if (this != &other) {
      bytes_ = other.bytes_;
      other.wipe();
    }
    return *this;
  }
  ~SecretArray() { wipe(); }

  void wipe() noexcept { sodium_memzero(bytes_.data(), N); }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return N; }
  std::span<const std::uint8_t, N> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace orvane
