// A few bytes that end a run of text (a field's delimiter, a line end, a
// quote), found sixteen bytes at a time where SSE2 serves: fields are short,
// and a byte at a time each field's end is a mispredicted branch.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace caseconv::base {

class StopBytes {
 public:
  static constexpr std::size_t kMax = 5;

  // One to kMax bytes; a byte given twice counts once.
  StopBytes(std::initializer_list<char> bytes) noexcept {
    std::size_t count = 0;
    for (const char byte : bytes) {
      if (table_[static_cast<unsigned char>(byte)] || count == kMax) continue;
      table_[static_cast<unsigned char>(byte)] = true;
      bytes_[count++] = byte;
    }
    // The unused places repeat the first byte, so that every scan compares
    // with all kMax and needs no loop.
    for (std::size_t k = count; k < kMax; ++k) bytes_[k] = bytes_[0];
#if defined(__SSE2__)
    for (std::size_t k = 0; k < kMax; ++k) vectors_[k] = _mm_set1_epi8(bytes_[k]);
#endif
  }

  [[nodiscard]] bool Contains(char byte) const noexcept {
    return table_[static_cast<unsigned char>(byte)];
  }

  // The first index of `text` at or after `from` that holds a stop byte, or
  // text.size().
  [[nodiscard]] std::size_t Find(std::string_view text, std::size_t from) const noexcept {
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= text.size(); i += 16) {
      if (const unsigned mask = MaskOf16(text.data() + i); mask != 0) {
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
      }
    }
#endif
    while (i < text.size() && !Contains(text[i])) ++i;
    return i;
  }

  // The stop bytes of text[from, from + 64), which must lie in text: bit k
  // for text[from + k].
  [[nodiscard]] std::uint64_t MaskAt(std::string_view text, std::size_t from) const noexcept {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    for (unsigned k = 0; k < 64; k += 16) {
      mask |= std::uint64_t{MaskOf16(text.data() + from + k)} << k;
    }
#else
    for (unsigned k = 0; k < 64; ++k) mask |= std::uint64_t{Contains(text[from + k])} << k;
#endif
    return mask;
  }

 private:
#if defined(__SSE2__)
  [[nodiscard]] unsigned MaskOf16(const char* at) const noexcept {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_cmpeq_epi8(block, vectors_[0]);
    for (std::size_t k = 1; k < kMax; ++k) {
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, vectors_[k]));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }

  __m128i vectors_[kMax];
#endif
  std::array<bool, 256> table_{};
  std::array<char, kMax> bytes_{};
};

}  // namespace caseconv::base
