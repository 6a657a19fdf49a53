// Short byte runs copied without a call: for keys and names, a call to
// memcpy costs more than the copy. Internal.

#pragma once

#include <array>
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

}  // namespace caseconv::base
