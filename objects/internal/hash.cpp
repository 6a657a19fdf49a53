#include "objects/internal/hash.hpp"

#if !defined(__EMSCRIPTEN__)
#include <sys/random.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace objects::internal {
namespace {

// SplitMix64's finaliser: spreads each input bit over the whole word.
constexpr std::uint64_t Finalise(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A word of zero would let one chosen input word zero a product, so none is
// ever used.
void AvoidZeroWords(HashSecret& secret) noexcept {
  for (std::size_t i = 0; i < secret.words.size(); ++i) {
    if (secret.words[i] == 0) secret.words[i] = Finalise(0x9E3779B97F4A7C15ULL + i);
  }
}

#if defined(__EMSCRIPTEN__)
// WebAssembly has no getrandom(2); getentropy asks the host's cryptographic
// source (crypto.getRandomValues, or Node's crypto), 256 bytes at most.
static_assert(sizeof(HashSecret::words) <= 256);
bool FromKernel(HashSecret& secret) noexcept {
  return ::getentropy(secret.words.data(), sizeof secret.words) == 0;
}
#else
bool FromKernel(HashSecret& secret) noexcept {
  auto* at = reinterpret_cast<unsigned char*>(secret.words.data());
  std::size_t left = sizeof secret.words;
  while (left > 0) {
    const ssize_t got = ::getrandom(at, left, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += got;
    left -= static_cast<std::size_t>(got);
  }
  return true;
}
#endif

HashSecret Draw() noexcept {
  const int savedErrno = errno;  // the conversions report nothing, errno included
  HashSecret secret{};
  if (!FromKernel(secret)) secret = FallbackSecret();
  AvoidZeroWords(secret);
  errno = savedErrno;
  return secret;
}

}  // namespace

constinit std::atomic<const HashSecret*> processSecret{nullptr};

const HashSecret& DrawProcessSecret() noexcept {
  static const HashSecret secret = Draw();
  processSecret.store(&secret, std::memory_order_release);
  return secret;
}

HashSecret FallbackSecret() noexcept {
  // What differs between processes when the kernel cannot be asked: where
  // ASLR put the stack, the heap-free data segment and this code, the
  // clocks, and the process id.
  int onStack = 0;
  timespec realtime{};
  timespec monotonic{};
  ::clock_gettime(CLOCK_REALTIME, &realtime);
  ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
  const std::uint64_t sources[] = {
      reinterpret_cast<std::uintptr_t>(&onStack),
      reinterpret_cast<std::uintptr_t>(&processSecret),
      reinterpret_cast<std::uintptr_t>(&FallbackSecret),
      static_cast<std::uint64_t>(realtime.tv_sec) << 30 ^
          static_cast<std::uint64_t>(realtime.tv_nsec),
      static_cast<std::uint64_t>(monotonic.tv_sec) << 30 ^
          static_cast<std::uint64_t>(monotonic.tv_nsec),
      static_cast<std::uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()),
      static_cast<std::uint64_t>(::getpid()),
  };
  HashSecret secret{};
  std::uint64_t state = 0x243F6A8885A308D3ULL;
  for (std::size_t i = 0; i < secret.words.size(); ++i) {
    // Every word depends on every source.
    for (const std::uint64_t source : sources) state = Finalise(state ^ source);
    state = Finalise(state + i);
    secret.words[i] = state;
  }
  return secret;
}

}  // namespace objects::internal
