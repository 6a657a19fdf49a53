// The keyed 64-bit hash behind objects::StringMap, and the process secret it
// is keyed with. Internal: compiled into the library only, so every caller of
// a map hashes with the same function and no consumer can read the secret.
//
// What it resists: callers who choose the keys (names from files, schemas,
// requests) but do not know the key. Every multiply has a key-derived word in
// both operands, so no input word that can be written down without the key
// zeroes a product or cancels the state, and the lengths are mixed in, so
// trailing or all-zero bytes do not collide. The caches hash with one secret
// per process, drawn from getrandom(2) on first use: collisions found in one
// process, or offline, do not carry over to another.
//
// What it does not resist: anyone who learns the secret (it is in the
// process's memory, and a caller who can observe hash values or iteration
// timing of one process may recover information about it). It is a fast
// mixing function, not a pseudorandom function; SipHash-1-3 would give that
// guarantee at about twice the cost on the short keys the caches hold.

#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace objects::internal {

// 64 bytes of key material.
struct HashSecret {
  std::array<std::uint64_t, 8> words;
};

// Unaligned native-order loads.
inline std::uint64_t Load64(const char* p) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}
inline std::uint64_t Load32(const char* p) noexcept {
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The 128-bit product of a and b, folded to 64 bits.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// The process secret once drawn; null before the first use.
extern constinit std::atomic<const HashSecret*> processSecret;
// Draws the process secret (once, thread-safely) and returns it.
const HashSecret& DrawProcessSecret() noexcept;
// The per-process material used when getrandom(2) cannot answer: addresses
// under ASLR, clocks, the process id. Exposed for its tests.
HashSecret FallbackSecret() noexcept;

// The secret of this process: random, never all zero, different in every
// process. Drawn on first use, so it can be used from static initializers.
inline const HashSecret& ProcessSecret() noexcept {
  if (const HashSecret* secret = processSecret.load(std::memory_order_acquire)) return *secret;
  return DrawProcessSecret();
}

// A well-mixed 64-bit hash of bytes under secret.
inline std::uint64_t HashBytes(std::string_view bytes, const HashSecret& secret) noexcept {
  const auto& k = secret.words;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t seed = k[0] ^ n;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n <= 16) {
    // Two reads that overlap where they must, so together they hold every
    // byte; the length, mixed in, tells the overlaps apart.
    if (n >= 8) {
      a = Load64(p);
      b = Load64(p + n - 8);
    } else if (n >= 4) {
      a = Load32(p);
      b = Load32(p + n - 4);
    } else if (n > 0) {
      a = std::uint64_t{static_cast<unsigned char>(p[0])} << 56 |
          std::uint64_t{static_cast<unsigned char>(p[n >> 1])} << 32 |
          static_cast<unsigned char>(p[n - 1]);
    }
  } else {
    std::size_t left = n;
    if (left > 48) {
      // Three independent lanes, for long keys.
      std::uint64_t lane1 = seed;
      std::uint64_t lane2 = seed;
      do {
        seed = Mix(Load64(p) ^ k[3], Load64(p + 8) ^ seed);
        lane1 = Mix(Load64(p + 16) ^ k[4], Load64(p + 24) ^ lane1);
        lane2 = Mix(Load64(p + 32) ^ k[5], Load64(p + 40) ^ lane2);
        p += 48;
        left -= 48;
      } while (left > 48);
      seed ^= lane1 ^ lane2;
    }
    while (left > 16) {
      seed = Mix(Load64(p) ^ k[3], Load64(p + 8) ^ seed);
      p += 16;
      left -= 16;
    }
    // The last 16 bytes, which may overlap bytes already read.
    a = Load64(p + left - 16);
    b = Load64(p + left - 8);
  }
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a ^ k[6]) * (b ^ seed);
  const auto low = static_cast<std::uint64_t>(product);
  const auto high = static_cast<std::uint64_t>(product >> 64);
  return Mix(low ^ k[7] ^ n, high ^ k[1]);
}

// The hash the caches use: keyed by the process secret.
struct ProcessKeyedHash {
  std::uint64_t operator()(std::string_view bytes) const noexcept {
    return HashBytes(bytes, ProcessSecret());
  }
};

}  // namespace objects::internal
