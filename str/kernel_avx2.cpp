// The AVX2 kernel: 32 ASCII bytes a step, for processors with AVX2 and
// POPCNT. Every function here is compiled for them and only called there.

#include "str/kernel_steps.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "simd/avx2.hpp"

namespace str::detail {
namespace {

namespace simd = caseconv::simd;

constexpr std::size_t kWideBlock = 32;
static_assert(kWriteSlack >= 3 * (kWideBlock + 3) + kWideBlock,
              "a step writes at most 3 bytes per byte read, and stores a whole block");

// All ones at each ASCII byte of x that separates words.
template <Style style>
__attribute__((target("avx2,popcnt"))) inline __m256i SeparatorsAvx2(__m256i x) {
  // A nibble look-up: bit 0 digits, bit 1 letters in 0x41..0x4F and
  // 0x61..0x6F, bit 2 letters in 0x50..0x5A and 0x70..0x7A, bit 3 the
  // underscore (a word character for UCWords only). A byte is a word byte
  // when its two nibbles share a bit.
  constexpr char kUnderscore = style == Style::kUCWords ? 8 : 0;
  const __m256i low = _mm256_setr_epi8(5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 2, 2, 2, 2, 10,  //
                                       5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 2, 2, 2, 2, 10);
  const __m256i high = _mm256_setr_epi8(
      0, 0, 0, 1, 2, static_cast<char>(4 | kUnderscore), 2, 4, 0, 0, 0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 1, 2, static_cast<char>(4 | kUnderscore), 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i word = _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  return _mm256_cmpeq_epi8(word, _mm256_setzero_si256());
}

// Title-cases the first `valid` of 32 ASCII bytes and writes them (for
// Studly, without the removed bytes). `startsWord` is all ones at each byte
// that follows a separator.
template <Style style>
__attribute__((target("avx2,popcnt"))) inline void AsciiBlockAvx2(__m256i v, __m256i startsWord,
                                                                  std::size_t valid, char*& at) {
  const __m256i lowerLetter = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('a' - 1)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), v));
  const __m256i toUpper =
      _mm256_and_si256(_mm256_and_si256(startsWord, lowerLetter), _mm256_set1_epi8(0x20));
  const __m256i titled = _mm256_sub_epi8(v, toUpper);
  if constexpr (style == Style::kStudly) {
    const __m256i removed =
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')),
                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('_'))));
    const std::uint32_t validBits =
        valid == kWideBlock ? ~std::uint32_t{0} : (std::uint32_t{1} << valid) - 1;
    const std::uint32_t keep =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(removed)) & validBits;
    if (keep == ~std::uint32_t{0}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), titled);
      at += kWideBlock;
    } else {
      at += simd::PackKept(titled, keep, at);
    }
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), titled);
    at += valid;
  }
}

template <Style style>
__attribute__((target("avx2,popcnt"))) std::size_t Run(std::string_view text, std::size_t pos,
                                                       char*& outAt, char* outEnd,
                                                       bool& wordStartInOut) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  char* at = outAt;
  bool wordStart = wordStartInOut;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kWriteSlack)) {
    if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80) {
      // The fast path: whole ASCII blocks after an ASCII byte, each block's
      // word starts read from the bytes one before it. Each writes at most
      // its 32 bytes, so the room for all of them is known up front.
      const auto roomy = static_cast<std::size_t>(outEnd - at) - kWriteSlack;
      const std::size_t blocks = std::min((size - pos) / kWideBlock, roomy / kWideBlock + 1);
      const char* from = data + pos;
      const char* const stop = from + blocks * kWideBlock;
      while (from != stop) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        if (_mm256_movemask_epi8(v) != 0) break;
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from - 1));
        AsciiBlockAvx2<style>(v, SeparatorsAvx2<style>(before), kWideBlock, at);
        from += kWideBlock;
      }
      pos = static_cast<std::size_t>(from - data);
      if (pos == size || outEnd - at < static_cast<std::ptrdiff_t>(kWriteSlack)) break;
    }
    // After an ASCII byte the word state is that byte's.
    if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80)
      wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
    const std::size_t left = size - pos;
    const std::size_t valid = left < kWideBlock ? left : kWideBlock;
    const __m256i v = left >= kWideBlock
                          ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos))
                          : simd::LoadBelow32(data + pos, left);
    const auto nonAscii = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    // The ASCII bytes before the first one above it go as a block.
    const std::size_t ascii =
        nonAscii == 0 ? valid : static_cast<std::size_t>(__builtin_ctz(nonAscii));
    if (ascii > 0) {
      // Each byte's word start from the byte before it, the first one's
      // from the word state.
      const __m256i startsWord =
          _mm256_blendv_epi8(SeparatorsAvx2<style>(simd::ShiftUpOneByte(v)),
                             _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
      AsciiBlockAvx2<style>(v, startsWord, ascii, at);
      pos += ascii;
      if (ascii == valid) continue;
      wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
    }
    // A code point may run past the block; the next step starts after it.
    pos = ScalarRun<style>(text, pos, pos + (valid - ascii), wordStart, at);
  }
  if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80) {
    wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
  }
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

template <Style style>
__attribute__((target("avx2,popcnt"))) char* WriteShortAscii(char* out, std::string_view text,
                                                             bool& wordStart) {
  const __m256i v = simd::LoadBelow32(text.data(), text.size());
  if (_mm256_movemask_epi8(v) != 0) return nullptr;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i startsWord = _mm256_blendv_epi8(SeparatorsAvx2<style>(simd::ShiftUpOneByte(v)),
                                                _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
  AsciiBlockAvx2<style>(v, startsWord, text.size(), out);
  if (!text.empty()) wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(text.back())];
  return out;
}

}  // namespace

// Entry points without the target attribute, which a declaration in the
// shared header cannot carry; each is one call per conversion.
template <Style style>
std::size_t RunAvx2(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart) {
  return Run<style>(text, pos, at, outEnd, wordStart);
}

template <Style style>
char* WriteShortAsciiAvx2(char* out, std::string_view text, bool& wordStart) {
  return WriteShortAscii<style>(out, text, wordStart);
}

template std::size_t RunAvx2<Style::kUCWords>(std::string_view, std::size_t, char*&, char*, bool&);
template std::size_t RunAvx2<Style::kStudly>(std::string_view, std::size_t, char*&, char*, bool&);
template char* WriteShortAsciiAvx2<Style::kUCWords>(char*, std::string_view, bool&);
template char* WriteShortAsciiAvx2<Style::kStudly>(char*, std::string_view, bool&);

}  // namespace str::detail

#endif
