// Left-pack shuffles: for each 8-bit mask of kept bytes, the indices of the
// kept bytes first, then 0x80 (which byte shuffles on x86-64 and table
// look-ups on aarch64 both read as zero). Internal.

#pragma once

#include <array>
#include <cstdint>

namespace caseconv::simd {

inline constexpr std::array<std::array<std::uint8_t, 8>, 256> kPackShuffle = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned next = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) table[mask][next++] = static_cast<std::uint8_t>(bit);
    }
    for (; next < 8; ++next) table[mask][next] = 0x80;
  }
  return table;
}();

}  // namespace caseconv::simd
