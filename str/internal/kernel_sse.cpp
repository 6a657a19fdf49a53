// The 16-byte x86-64 kernels: SSE2, which every x86-64 processor has, and
// SSSE3 with POPCNT, which packs Studly's kept bytes with one shuffle.

#include "str/internal/kernel_steps.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "base/kernels.hpp"
#include "base/pack_shuffle.hpp"

namespace str::internal {
namespace {

namespace simd = caseconv::simd;
using caseconv::kernels::Kernel;

// Stores the kept bytes of v, in order, at out; returns how many. Compiled
// for SSSE3 and POPCNT and only called where the processor has both.
__attribute__((target("ssse3,popcnt"))) std::size_t PackKept(__m128i v, unsigned keep, char* out) {
  const unsigned low = keep & 0xFFu;
  const unsigned high = keep >> 8;
  const __m128i lowShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kPackShuffle[low].data()));
  const __m128i highShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kPackShuffle[high].data()));
  const auto lowCount = static_cast<std::size_t>(__builtin_popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, lowShuffle));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + lowCount),
                   _mm_shuffle_epi8(_mm_srli_si128(v, 8), highShuffle));
  return lowCount + static_cast<std::size_t>(__builtin_popcount(high));
}

// Title-cases 16 ASCII bytes and writes the `valid` real ones (for Studly,
// without the removed bytes). `wordStart` says whether the byte before the
// block ends a word; returns whether the block's last real byte does.
template <Conversion conversion, Kernel kernel>
inline bool AsciiBlock(__m128i v, std::size_t valid, bool wordStart, char*& at) {
  const auto inRange = [](__m128i x, char low, char high) {
    // ASCII bytes are non-negative, so signed compares are exact.
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i lowerLetter = inRange(v, 'a', 'z');
  __m128i word =
      _mm_or_si128(_mm_or_si128(lowerLetter, inRange(v, 'A', 'Z')), inRange(v, '0', '9'));
  if constexpr (conversion == Conversion::kUCWords)
    word = _mm_or_si128(word, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  const __m128i separator = _mm_andnot_si128(word, _mm_set1_epi8(-1));
  // A byte starts a word when the byte before it is a separator.
  const __m128i afterSeparator =
      _mm_or_si128(_mm_slli_si128(separator, 1), _mm_cvtsi32_si128(wordStart ? 0xFF : 0));
  const __m128i toUpper =
      _mm_and_si128(_mm_and_si128(afterSeparator, lowerLetter), _mm_set1_epi8(0x20));
  const __m128i titled = _mm_sub_epi8(v, toUpper);
  const auto separatorBits = static_cast<unsigned>(_mm_movemask_epi8(separator));

  if constexpr (conversion == Conversion::kStudly) {
    const __m128i removed = _mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('_'))));
    const unsigned validBits = (1u << valid) - 1;
    const unsigned keep = ~static_cast<unsigned>(_mm_movemask_epi8(removed)) & validBits;
    if (keep == 0xFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), titled);
      at += kBlock;
    } else if constexpr (kernel == Kernel::kSsse3) {
      at += PackKept(titled, keep, at);
    } else {
      alignas(16) char bytes[kBlock];
      _mm_store_si128(reinterpret_cast<__m128i*>(bytes), titled);
      for (std::size_t i = 0; i < valid; ++i) {
        if (keep & (1u << i)) *at++ = bytes[i];
      }
    }
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), titled);
    at += valid;
  }
  return (separatorBits >> (valid - 1) & 1u) != 0;
}

// Converts blocks of 16 bytes from `pos` on, while the output has a step's
// room left; returns the position reached.
template <Conversion conversion, Kernel kernel>
std::size_t RunSse(std::string_view text, std::size_t pos, char*& outAt, char* outEnd,
                   bool& wordStartInOut) {
  char* at = outAt;
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  const std::size_t size = text.size();
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kStoreSlack)) {
    const std::size_t left = size - pos;
    const std::size_t valid = left < kBlock ? left : kBlock;
    __m128i v;
    if (left >= kBlock) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    } else {
      // The tail goes through a zero-padded copy, never a read past the end.
      alignas(16) char tail[kBlock] = {};
      std::memcpy(tail, text.data() + pos, left);
      v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    }
    const auto nonAscii = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (nonAscii == 0) {
      wordStart = AsciiBlock<conversion, kernel>(v, valid, wordStart, at);
      pos += valid;
    } else {
      // A code point may run past the block; the next step starts after it.
      pos = ScalarRun<conversion>(text, pos, pos + valid, wordStart, at);
    }
  }
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

}  // namespace

template <Conversion conversion>
std::size_t RunSse2(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart) {
  return RunSse<conversion, Kernel::kSse2>(text, pos, at, outEnd, wordStart);
}

template <Conversion conversion>
std::size_t RunSsse3(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                     bool& wordStart) {
  return RunSse<conversion, Kernel::kSsse3>(text, pos, at, outEnd, wordStart);
}

template std::size_t RunSse2<Conversion::kUCWords>(std::string_view, std::size_t, char*&, char*,
                                                   bool&);
template std::size_t RunSse2<Conversion::kStudly>(std::string_view, std::size_t, char*&, char*,
                                                  bool&);
template std::size_t RunSsse3<Conversion::kUCWords>(std::string_view, std::size_t, char*&, char*,
                                                    bool&);
template std::size_t RunSsse3<Conversion::kStudly>(std::string_view, std::size_t, char*&, char*,
                                                   bool&);

}  // namespace str::internal

#endif
