// Byte-block helpers for the AVX2 kernels: loading a short tail without
// reading past it, shifting a block by one byte, turning bit masks into byte
// masks and back into packed bytes. Each function is compiled for AVX2 and
// POPCNT, so it may only be called where the processor has both. Internal.

#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/copy_bytes.hpp"
#include "base/pack_shuffle.hpp"

namespace caseconv::simd {

// A sliding window of byte-shuffle indices: loaded from offset r, it moves
// bytes [r, 16) of a register to the front and zeros the rest.
alignas(64) inline constexpr std::array<std::uint8_t, 32> kSlideDown = [] {
  std::array<std::uint8_t, 32> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = i < 16 ? static_cast<std::uint8_t>(i) : std::uint8_t{0x80};
  }
  return table;
}();

__attribute__((target("avx2,popcnt"))) inline __m128i SlideDown(__m128i x, std::size_t r) {
  return _mm_shuffle_epi8(x,
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSlideDown.data() + r)));
}

// The `size` (< 16) bytes at `from`, zero-padded. It reads only those bytes,
// in a few overlapping loads, and never goes through memory: a block built
// on the stack and loaded at once would stall on store forwarding.
__attribute__((target("avx2,popcnt"))) inline __m128i LoadBelow16(const char* from,
                                                                  std::size_t size) {
  if (size >= 8) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + size - 8));
    return _mm_unpacklo_epi64(low, SlideDown(high, 16 - size));
  }
  return _mm_cvtsi64_si128(static_cast<long long>(caseconv::base::WordBelow8(from, size)));
}

// The `size` (< 32) bytes at `from`, zero-padded, read as LoadBelow16 does.
__attribute__((target("avx2,popcnt"))) inline __m256i LoadBelow32(const char* from,
                                                                  std::size_t size) {
  if (size < 16) return _mm256_zextsi128_si256(LoadBelow16(from, size));
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
  return _mm256_set_m128i(SlideDown(high, 32 - size), low);
}

// v moved up one byte across the whole register; the first byte is zero.
__attribute__((target("avx2,popcnt"))) inline __m256i ShiftUpOneByte(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// All ones at the bytes whose bit is set in `bits`.
__attribute__((target("avx2,popcnt"))) inline __m256i ByteMaskOf(std::uint32_t bits) {
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

__attribute__((target("avx2,popcnt"))) inline void PackGroup(char* to, __m128i bytes,
                                                             std::uint32_t bits) {
  const __m128i shuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackShuffle[bits & 0xFFu].data()));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, shuffle));
}

// Stores the bytes of v whose bit is set in `keep`, in order, at `out`, and
// returns how many; it may write up to 32 bytes. Each 8-byte group is packed
// by a shuffle and stored where the kept bytes before it end, counted from
// `keep` itself, so the four stores do not wait on one another.
__attribute__((target("avx2,popcnt"))) inline std::size_t PackKept(__m256i v, std::uint32_t keep,
                                                                   char* out) {
  const __m128i low = _mm256_castsi256_si128(v);
  const __m128i high = _mm256_extracti128_si256(v, 1);
  PackGroup(out, low, keep);
  PackGroup(out + _mm_popcnt_u32(keep & 0xFFu), _mm_srli_si128(low, 8), keep >> 8);
  PackGroup(out + _mm_popcnt_u32(keep & 0xFFFFu), high, keep >> 16);
  PackGroup(out + _mm_popcnt_u32(keep & 0xFFFFFFu), _mm_srli_si128(high, 8), keep >> 24);
  return static_cast<std::size_t>(_mm_popcnt_u32(keep));
}

}  // namespace caseconv::simd

#endif
