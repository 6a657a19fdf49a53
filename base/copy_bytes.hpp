// Short byte runs copied and loaded without a call: for keys and names, a
// call to memcpy costs more than the copy. Internal.

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace caseconv::base {

// Copies `size` bytes with fixed-size loads and stores (overlapping at the
// end), never touching a byte outside either range.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from,
                                             std::size_t size) noexcept {
  const auto move = [&](std::size_t at, auto word) {
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
  };
  using Bytes16 = std::array<std::uint64_t, 2>;
  if (size >= 16) {
    for (std::size_t i = 0; i + 16 < size; i += 16) move(i, Bytes16{});
    move(size - 16, Bytes16{});
  } else if (size >= 8) {
    move(0, std::uint64_t{});
    move(size - 8, std::uint64_t{});
  } else if (size >= 4) {
    move(0, std::uint32_t{});
    move(size - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// Copies `size` bytes 32 at a time, so 31 bytes past the end of `from` may
// be read and past the end of `to` written: no branch on a short run's size.
[[gnu::always_inline]] inline void CopyWords(char* to, const char* from,
                                             std::size_t size) noexcept {
  std::size_t at = 0;
  do {
    std::array<std::uint64_t, 4> words;
    std::memcpy(words.data(), from + at, sizeof words);
    std::memcpy(to + at, words.data(), sizeof words);
    at += sizeof words;
  } while (at < size);
}

// Copies `size` bytes: a short run with CopyShort, a long one with memcpy.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from,
                                             std::size_t size) noexcept {
  if (size <= 64) {
    CopyShort(to, from, size);
  } else {
    std::memcpy(to, from, size);
  }
}

// The `size` (< 8) bytes at `from` as a word, in memory order, zero past
// them. It reads only those bytes, in two overlapping loads or three byte
// loads, and never goes through memory: a word built on the stack and
// loaded at once would stall on store forwarding.
[[gnu::always_inline]] inline std::uint64_t WordBelow8(const char* from,
                                                       std::size_t size) noexcept {
  constexpr bool kLittle = std::endian::native == std::endian::little;
  // Byte i of a word, in memory order, as a shift.
  const auto at = [](std::size_t i) { return 8 * (kLittle ? i : 7 - i); };
  if (size >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, from, 4);
    std::memcpy(&high, from + size - 4, 4);
    // The overlapping bytes are the same in both, so or-ing them is exact.
    return kLittle ? low | std::uint64_t{high} << at(size - 4)
                   : std::uint64_t{low} << 32 | std::uint64_t{high} << (8 * (8 - size));
  }
  if (size == 0) return 0;
  const auto byte = [&](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(from[i])} << at(i);
  };
  return byte(0) | byte(size / 2) | byte(size - 1);
}

}  // namespace caseconv::base
