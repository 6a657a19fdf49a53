// A fast unkeyed hash of a short key, and a comparison of two short runs,
// for the key cache and the collision check. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace formats::internal {

// It picks a cache slot (a crafted collision costs a miss, never more) and
// filters an object's few keys before they are compared; the many keys of a
// large object go through the keyed map.
[[gnu::always_inline]] inline std::uint64_t QuickHash(std::string_view text) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  const char* const data = text.data();
  const std::size_t size = text.size();
  const auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
  };
  std::uint64_t hash = size * kMultiplier;
  // Whole words, then the last eight bytes (overlapping the words before
  // them) or, under eight, two overlapping halves: fixed-size loads only.
  std::uint64_t word = 0;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      std::memcpy(&word, data + i, 8);
      hash = mix(hash, word);
    }
    std::memcpy(&word, data + size - 8, 8);
  } else if (size >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + size - 4, 4);
    word = low | std::uint64_t{high} << 32;
  } else if (size > 0) {
    const auto byte = [&](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(data[at])};
    };
    word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  }
  return mix(hash, word);
}

// Whether a and b, of `size` bytes each, are the same: like memcmp, with
// fixed-size loads, as keys are short.
inline bool SameBytes(const char* a, const char* b, std::size_t size) noexcept {
  const auto differs = [&](std::size_t at, auto word) {
    decltype(word) x = 0;
    decltype(word) y = 0;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x != y;
  };
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (differs(i, std::uint64_t{})) return false;
    }
    return !differs(size - 8, std::uint64_t{});
  }
  if (size >= 4) return !differs(0, std::uint32_t{}) && !differs(size - 4, std::uint32_t{});
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace formats::internal
