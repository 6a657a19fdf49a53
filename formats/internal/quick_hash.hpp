// A fast unkeyed hash of a short key, and a comparison of two short runs,
// for the key cache and the collision check. Internal.

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/copy_bytes.hpp"

namespace formats::internal {

// Keys up to this long are hashed and compared as four words, the bytes
// past a key's end masked off: no branch on its size.
inline constexpr std::size_t kWordsBytes = 32;

namespace quick_hash_detail {

// Bytes [32 - size, 64 - size) are `size` 0xFF bytes, then zeros: the mask
// of a key's bytes among kWordsBytes.
inline constexpr unsigned char kMaskBytes[2 * kWordsBytes] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

[[gnu::always_inline]] inline std::uint64_t Word(const void* at) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

// The high and low halves of a 128-bit product, folded.
[[gnu::always_inline]] inline std::uint64_t Fold(std::uint64_t a, std::uint64_t b) noexcept {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A short key's hash from its four words, zero past its end.
[[gnu::always_inline]] inline std::uint64_t HashWords(std::uint64_t w0, std::uint64_t w1,
                                                      std::uint64_t w2, std::uint64_t w3,
                                                      std::size_t size) noexcept {
  const std::uint64_t hash = Fold(w0 ^ 0x243F6A8885A308D3ULL, w1 ^ 0x13198A2E03707344ULL) ^
                             Fold(w2 ^ 0xA4093822299F31D0ULL, w3 ^ 0x082EFA98EC4E6C89ULL ^ size);
  return (hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ULL;
}

// The four words of data[0, size), 8 <= size <= kWordsBytes, zero past its
// end, with loads inside it only: each word's load starts at most at the
// last eight bytes, and the bytes it takes from before the word move out.
// No branch on the size.
[[gnu::always_inline]] inline std::uint64_t HashWithin(const char* data,
                                                       std::size_t size) noexcept {
  const auto word = [&](std::size_t at) {
    const std::size_t from = at < size - 8 ? at : size - 8;
    const std::size_t before = at - from;
    const std::uint64_t loaded = Word(data + from);
    const std::uint64_t moved = std::endian::native == std::endian::little
                                    ? loaded >> (8 * (before & 7))
                                    : loaded << (8 * (before & 7));
    return before < 8 ? moved : 0;
  };
  return HashWords(word(0), word(8), word(16), word(24), size);
}

}  // namespace quick_hash_detail

// QuickHash of data[0, size), size <= kWordsBytes, where kWordsBytes bytes
// from `data` may be read.
[[gnu::always_inline]] inline std::uint64_t QuickHashOfWords(const char* data,
                                                             std::size_t size) noexcept {
  using quick_hash_detail::Word;
  const unsigned char* const mask = quick_hash_detail::kMaskBytes + kWordsBytes - size;
  return quick_hash_detail::HashWords(Word(data) & Word(mask), Word(data + 8) & Word(mask + 8),
                                      Word(data + 16) & Word(mask + 16),
                                      Word(data + 24) & Word(mask + 24), size);
}

// Whether a and b, of `size` <= kWordsBytes bytes each, are the same, where
// kWordsBytes bytes from each may be read.
[[gnu::always_inline]] inline bool SameWords(const char* a, const char* b,
                                             std::size_t size) noexcept {
  using quick_hash_detail::Word;
  const unsigned char* const mask = quick_hash_detail::kMaskBytes + kWordsBytes - size;
  std::uint64_t differ = 0;
  for (std::size_t at = 0; at < kWordsBytes; at += 8) {
    differ |= (Word(a + at) ^ Word(b + at)) & Word(mask + at);
  }
  return differ == 0;
}

// It picks a cache slot (a crafted collision costs a miss, never more) and
// filters an object's few keys before they are compared; the many keys of a
// large object go through the keyed map.
[[gnu::always_inline]] inline std::uint64_t QuickHash(std::string_view text) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (size < 8)
    return quick_hash_detail::HashWords(caseconv::base::WordBelow8(data, size), 0, 0, 0, size);
  if (size <= kWordsBytes) return quick_hash_detail::HashWithin(data, size);
  const auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
  };
  std::uint64_t hash = size * kMultiplier;
  // Whole words, then the last eight bytes (overlapping the words before
  // them): fixed-size loads only.
  for (std::size_t i = 0; i + 8 < size; i += 8) hash = mix(hash, quick_hash_detail::Word(data + i));
  return mix(hash, quick_hash_detail::Word(data + size - 8));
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
