// The AVX2 helpers that the differential tests reach only through whole
// conversions: short loads must hold exactly the bytes asked for, zeros
// after, and the one-byte shift must carry across the two halves.

#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <array>
#include <cstring>
#include <string>

#include "base/avx2.hpp"

namespace {

namespace simd = caseconv::simd;

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

__attribute__((target("avx2,popcnt"))) std::array<char, 32> Stored(__m256i v) {
  std::array<char, 32> bytes{};
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes.data()), v);
  return bytes;
}

__attribute__((target("avx2,popcnt"))) void CheckLoadsAndShift() {
  // Bytes with every high bit pattern, so a stray byte cannot pass as zero.
  std::string text;
  for (int i = 0; i < 40; ++i) text += static_cast<char>(0x80 | (i * 37));
  for (std::size_t size = 0; size < 32; ++size) {
    const auto loaded = Stored(simd::LoadBelow32(text.data() + 3, size));
    std::array<char, 32> expected{};
    std::memcpy(expected.data(), text.data() + 3, size);
    EXPECT_EQ(loaded, expected) << "size " << size;
  }
  const auto shifted = Stored(simd::ShiftUpOneByte(simd::LoadBelow32(text.data(), 31)));
  std::array<char, 32> expected{};
  std::memcpy(expected.data() + 1, text.data(), 31);
  EXPECT_EQ(shifted, expected);
  for (const std::uint32_t bits : {0u, 1u, 0x80000001u, 0x00FF00F0u, ~0u}) {
    const auto mask = Stored(simd::ByteMaskOf(bits));
    for (unsigned i = 0; i < 32; ++i) {
      EXPECT_EQ(mask[i], (bits >> i & 1) != 0 ? '\xFF' : '\0') << bits << " byte " << i;
    }
  }
}

TEST(Avx2Helpers, ShortLoadsShiftsAndMasksHoldExactlyTheirBytes) {
  if (!HasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  CheckLoadsAndShift();
}

}  // namespace

#endif
