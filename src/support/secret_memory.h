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

#if defined(__x86_64__)
[[gnu::target("avx512f"), gnu::noinline]] inline void zero_vector_registers_16_to_31() {
  asm volatile(
      "vpxord %%zmm16, %%zmm16, %%zmm16\n\t"
      "vmovdqa64 %%zmm16, %%zmm17\n\tvmovdqa64 %%zmm16, %%zmm18\n\tvmovdqa64 %%zmm16, %%zmm19\n\t"
      "vmovdqa64 %%zmm16, %%zmm20\n\tvmovdqa64 %%zmm16, %%zmm21\n\tvmovdqa64 %%zmm16, %%zmm22\n\t"
      "vmovdqa64 %%zmm16, %%zmm23\n\tvmovdqa64 %%zmm16, %%zmm24\n\tvmovdqa64 %%zmm16, %%zmm25\n\t"
      "vmovdqa64 %%zmm16, %%zmm26\n\tvmovdqa64 %%zmm16, %%zmm27\n\tvmovdqa64 %%zmm16, %%zmm28\n\t"
      "vmovdqa64 %%zmm16, %%zmm29\n\tvmovdqa64 %%zmm16, %%zmm30\n\tvmovdqa64 %%zmm16, %%zmm31"
      ::: "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23",
          "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}
[[gnu::target("avx"), gnu::noinline]] inline void zero_vector_registers_0_to_15() {
  // With AVX-512 this clears the whole of registers 0 to 15 as well.
  asm volatile("vzeroall" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
               "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}
[[gnu::noinline]] inline void zero_sse_registers() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\t"
      "movdqa %%xmm0, %%xmm1\n\tmovdqa %%xmm0, %%xmm2\n\tmovdqa %%xmm0, %%xmm3\n\t"
      "movdqa %%xmm0, %%xmm4\n\tmovdqa %%xmm0, %%xmm5\n\tmovdqa %%xmm0, %%xmm6\n\t"
      "movdqa %%xmm0, %%xmm7\n\tmovdqa %%xmm0, %%xmm8\n\tmovdqa %%xmm0, %%xmm9\n\t"
      "movdqa %%xmm0, %%xmm10\n\tmovdqa %%xmm0, %%xmm11\n\tmovdqa %%xmm0, %%xmm12\n\t"
      "movdqa %%xmm0, %%xmm13\n\tmovdqa %%xmm0, %%xmm14\n\tmovdqa %%xmm0, %%xmm15"
      ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
          "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}
#endif

// Zeroes the calling thread's vector registers. glibc's string routines
// copy through them, and with AVX-512 they use registers 16 to 31, which
// little other code touches: the first and last bytes of the last long
// text a thread copied stay there while it waits, and a core dump records
// every thread's registers. For a thread that outlives the secret it
// handled (the main thread, a pool's worker).
inline void wipe_vector_registers() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f")) zero_vector_registers_16_to_31();
  if (__builtin_cpu_supports("avx")) {
    zero_vector_registers_0_to_15();
  } else {
    zero_sse_registers();
  }
#endif
}

// Overwrites the stack just below the caller's frame, where a library call
// that has returned kept its locals, and the thread's vector registers.
// libsodium's Argon2id leaves the last hash block of its output, the key
// itself, in a frame of its own; a worker thread's stack outlives the
// request, so it is wiped at once.
inline constexpr std::size_t kStackWipeBytes = 32 * 1024;
[[gnu::noinline]] inline void wipe_stack_below() {
  unsigned char area[kStackWipeBytes];
  sodium_memzero(area, sizeof area);
  wipe_vector_registers();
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
