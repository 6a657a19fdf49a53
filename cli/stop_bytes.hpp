// A few bytes that end a run of text (a field's delimiter, a line end, a
// quote), found sixteen bytes at a time where SSE2 serves: fields are short,
// and a byte at a time each field's end is a mispredicted branch.

#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {

class StopBytes {
 public:
  static constexpr std::size_t kMax = 5;

  // At most kMax bytes; a byte given twice counts once.
  StopBytes(std::initializer_list<char> bytes) noexcept {
    for (const char byte : bytes) {
      if (table_[static_cast<unsigned char>(byte)] || count_ == kMax) continue;
      table_[static_cast<unsigned char>(byte)] = true;
      bytes_[count_++] = byte;
    }
  }

  [[nodiscard]] bool Contains(char byte) const noexcept {
    return table_[static_cast<unsigned char>(byte)];
  }

  // The first index of `text` at or after `from` that holds a stop byte, or
  // text.size().
  [[nodiscard]] std::size_t Find(std::string_view text, std::size_t from) const noexcept {
    std::size_t i = from;
#if defined(__SSE2__)
    __m128i stops[kMax] = {};
    for (std::size_t k = 0; k < count_; ++k) stops[k] = _mm_set1_epi8(bytes_[k]);
    for (; i + 16 <= text.size(); i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      __m128i found = _mm_setzero_si128();
      for (std::size_t k = 0; k < count_; ++k) {
        found = _mm_or_si128(found, _mm_cmpeq_epi8(block, stops[k]));
      }
      if (const int mask = _mm_movemask_epi8(found); mask != 0) {
        return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      }
    }
#endif
    while (i < text.size() && !Contains(text[i])) ++i;
    return i;
  }

 private:
  std::array<bool, 256> table_{};
  std::array<char, kMax> bytes_{};
  std::size_t count_ = 0;
};

}  // namespace cli
