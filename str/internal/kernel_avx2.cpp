// The AVX2 kernel: 32 ASCII bytes a step, for processors with AVX2 and
// POPCNT. Every function here is compiled for them and only called there.

#include "str/internal/kernel_steps.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/avx2.hpp"

namespace str::internal {
namespace {

namespace simd = caseconv::simd;

constexpr std::size_t kWideBlock = 32;
static_assert(kStoreSlack >= 3 * (kWideBlock + 3) + kWideBlock,
              "a step writes at most 3 bytes per byte read, and stores a whole block");

// A 16-entry look-up table in both lanes, for byte shuffles.
__attribute__((target("avx2,popcnt"))) inline __m256i BothLanes(
    const std::array<std::uint8_t, 16>& entries) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
}

// All ones at each ASCII byte of x that separates words (kWordByLowNibble).
template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) inline __m256i SeparatorsAvx2(__m256i x) {
  const __m256i low = BothLanes(kWordByLowNibble);
  const __m256i high = BothLanes(kWordByHighNibble<conversion>);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i word = _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  return _mm256_cmpeq_epi8(word, _mm256_setzero_si256());
}

// A bit for each byte of v that Studly drops (IsRemovedInStudly).
__attribute__((target("avx2,popcnt"))) inline std::uint32_t RemovedInStudlyBits(__m256i v) {
  const __m256i removed =
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')),
                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('_'))));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(removed));
}

// Title-cases the first `valid` of 32 ASCII bytes and writes them (for
// Studly, without the removed bytes). `startsWord` is all ones at each byte
// that follows a separator.
template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) inline void AsciiBlockAvx2(__m256i v, __m256i startsWord,
                                                                  std::size_t valid, char*& at) {
  const __m256i lowerLetter = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('a' - 1)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), v));
  const __m256i toUpper =
      _mm256_and_si256(_mm256_and_si256(startsWord, lowerLetter), _mm256_set1_epi8(0x20));
  const __m256i titled = _mm256_sub_epi8(v, toUpper);
  if constexpr (conversion == Conversion::kStudly) {
    const std::uint32_t validBits =
        valid == kWideBlock ? ~std::uint32_t{0} : (std::uint32_t{1} << valid) - 1;
    const std::uint32_t keep = ~RemovedInStudlyBits(v) & validBits;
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

// Bit 7 - k of every byte of x, as a mask of the bytes.
template <int k>
__attribute__((target("avx2,popcnt"))) inline std::uint64_t BitOfEachByte(__m256i x) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(x, k)));
}

// Bit i set where byte i of v is at least `low` (unsigned).
__attribute__((target("avx2,popcnt"))) inline std::uint64_t AtLeast(__m256i v, unsigned char low) {
  const __m256i bound = _mm256_set1_epi8(static_cast<char>(low));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, bound), v)));
}

__attribute__((target("avx2,popcnt"))) inline std::uint64_t Equal(__m256i v, unsigned char byte) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(byte)))));
}

// The last byte of each code point above ASCII that separates words, among
// well-formed sequences: U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000 (White_Space, no letter or digit; a test
// holds this list to the Unicode tables).
__attribute__((target("avx2,popcnt"))) inline std::uint64_t WhiteSpaceEnds(__m256i v) {
  std::uint64_t ends = 0;
  if (const std::uint64_t c2 = Equal(v, 0xC2); c2 != 0) {
    ends |= (c2 << 1) & (Equal(v, 0x85) | Equal(v, 0xA0));
  }
  const std::uint64_t e1 = Equal(v, 0xE1);
  const std::uint64_t e2 = Equal(v, 0xE2);
  const std::uint64_t e3 = Equal(v, 0xE3);
  if ((e1 | e2 | e3) == 0) return ends;
  const std::uint64_t x80 = Equal(v, 0x80);
  if (e1 != 0) ends |= (e1 << 2) & (Equal(v, 0x9A) << 1) & x80;
  if (e2 != 0) {
    const std::uint64_t spaces2000 =
        (AtLeast(v, 0x80) & ~AtLeast(v, 0x8B)) | Equal(v, 0xA8) | Equal(v, 0xA9) | Equal(v, 0xAF);
    ends |= ((e2 << 2) & (x80 << 1) & spaces2000) |
            ((e2 << 2) & (Equal(v, 0x81) << 1) & Equal(v, 0x9F));
  }
  ends |= (e3 << 2) & (x80 << 1) & x80;
  return ends;
}

// The title-case form of each two-byte code point (U+0080..U+07FF), as the
// two bytes it encodes to (lead byte low), 0 where it maps to itself, and
// kOtherLength where its form has another length.
constexpr std::uint16_t kOtherLength = 0xFFFF;
constexpr std::array<std::uint16_t, 0x800 - 0x80> kTwoByteTitle = [] {
  std::array<std::uint16_t, 0x800 - 0x80> table{};
  for (char32_t cp = 0x80; cp < 0x800; ++cp) {
    const char32_t title = unicode::ToTitle(cp);
    std::uint16_t entry = 0;
    if (title >= 0x800 || title < 0x80) {
      entry = title == cp ? 0 : kOtherLength;
    } else if (title != cp) {
      entry = static_cast<std::uint16_t>((0xC0 | title >> 6) | (0x80 | (title & 0x3F)) << 8);
    }
    table[cp - 0x80] = entry;
  }
  return table;
}();

// Whether any code point whose UTF-8 form begins with these two bytes has a
// title-case form other than itself, for three- and four-byte forms: by the
// low bits of the lead byte (4 for three bytes, 3 for four) and of the second
// byte. Judged by the table blocks the code points fall in (conservative
// where a block is wider than a prefix), so that the scan fits a compiler's
// constant-evaluation budget.
struct TitlePrefixes {
  std::array<std::array<bool, 64>, 16> threeBytes{};
  std::array<std::array<bool, 64>, 8> fourBytes{};
};
constexpr TitlePrefixes kTitlePrefixes = [] {
  namespace tables = unicode::tables;
  std::array<bool, tables::kBlockCount> blockHasTitle{};
  for (std::size_t block = 0; block < tables::kBlockCount; ++block) {
    for (std::size_t i = 0; i < tables::kBlockSize; ++i) {
      if (tables::kRecords[tables::kStage2[block * tables::kBlockSize + i]].titleDelta != 0) {
        blockHasTitle[block] = true;
      }
    }
  }
  TitlePrefixes prefixes;
  for (char32_t cp = 0x800; cp < 0x110000; cp += tables::kBlockSize) {
    if (!blockHasTitle[tables::kStage1[cp >> tables::kBlockShift]]) continue;
    for (char32_t last = cp; last < cp + tables::kBlockSize; last += 64) {
      if (last < 0x10000) {
        prefixes.threeBytes[last >> 12 & 0x0F][last >> 6 & 0x3F] = true;
      } else {
        prefixes.fourBytes[last >> 18 & 0x07][last >> 12 & 0x3F] = true;
      }
    }
  }
  return prefixes;
}();

// Where byte i of a block lands in the output: Studly drops the bytes not
// kept before it.
template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) inline std::size_t OutputOffset(std::uint32_t keep,
                                                                       unsigned i) {
  if constexpr (conversion == Conversion::kStudly) {
    return static_cast<std::size_t>(_mm_popcnt_u32(keep & ((1u << i) - 1)));
  } else {
    return i;
  }
}

// A block with bytes above ASCII, converted as a whole: it is validated and
// classified at once, its ASCII bytes title-cased as a vector, its other
// bytes copied, and the tables looked up only at word starts above ASCII.
// A code point that runs past the block is left for the next step. Returns
// how many bytes it converted, or 0 where the block must go code point by
// code point: ill-formed bytes, a sequence cut by the end of the text, or a
// title-case form of another length.
template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) std::size_t MixedBlock(std::string_view text,
                                                              std::size_t pos, __m256i v,
                                                              std::size_t valid, bool& wordStart,
                                                              char*& at) {
  const std::uint64_t inBlock = (std::uint64_t{1} << valid) - 1;
  // Each byte's class by its high nibble (bit 6 continuation, bits 5, 4, 3
  // the leads of two-, three- and four-byte sequences), and the bytes that
  // need a closer look by both nibbles (bit 0 C0 and C1, bit 1 F5..FF, bits
  // 2 to 5 the leads E0, ED, F0 and F4, whose second bytes are narrowed).
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i low = _mm256_and_si256(v, nibble);
  const __m256i classes = _mm256_shuffle_epi8(
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0x40, 0x20, 0x20, 0x10, 0x08,  //
                       0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0x40, 0x20, 0x20, 0x10, 0x08),
      high);
  const __m256i special = _mm256_and_si256(
      _mm256_shuffle_epi8(
          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x0C, 0x32,  //
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x0C, 0x32),
          high),
      _mm256_shuffle_epi8(_mm256_setr_epi8(0x15, 0x01, 0, 0, 0x20, 0x02, 0x02, 0x02, 0x02, 0x02,
                                           0x02, 0x02, 0x02, 0x0A, 0x02, 0x02,  //
                                           0x15, 0x01, 0, 0, 0x20, 0x02, 0x02, 0x02, 0x02, 0x02,
                                           0x02, 0x02, 0x02, 0x0A, 0x02, 0x02),
                          low));
  // C0, C1 and F5..FF never occur in UTF-8.
  if (((BitOfEachByte<7>(special) | BitOfEachByte<6>(special)) & inBlock) != 0) return 0;
  const std::uint64_t continuation = BitOfEachByte<1>(classes);
  const std::uint64_t lead2 = BitOfEachByte<2>(classes);
  const std::uint64_t lead3 = BitOfEachByte<3>(classes);
  const std::uint64_t lead4 = BitOfEachByte<4>(classes);
  const auto expectedAfter = [&](std::uint64_t within) {
    const std::uint64_t l2 = lead2 & within;
    const std::uint64_t l3 = lead3 & within;
    const std::uint64_t l4 = lead4 & within;
    return ((l2 | l3 | l4) << 1) | ((l3 | l4) << 2) | (l4 << 3);
  };
  const std::uint64_t expected = expectedAfter(inBlock);
  std::size_t take = valid;
  if ((expected & ~inBlock) != 0) {
    // The last sequence runs past the block: at the end of the text it is
    // cut short (ill-formed); otherwise the next step starts at its lead,
    // which no sequence before it may ask for as a continuation.
    if (pos + valid == text.size()) return 0;
    take = 63 - static_cast<std::size_t>(__builtin_clzll((lead2 | lead3 | lead4) & inBlock));
    if (take == 0 || (expected >> take & 1) != 0) return 0;
  }
  const std::uint64_t taken = (std::uint64_t{1} << take) - 1;
  // Every continuation byte is one a lead byte before it asks for, and every
  // byte one asks for is a continuation byte.
  if ((expected & taken) != (continuation & taken)) return 0;
  // The second bytes that E0, ED, F0 and F4 allow: no overlong forms, no
  // surrogates, nothing above U+10FFFF.
  if (!_mm256_testz_si256(special, _mm256_set1_epi8(0x3C))) {
    const std::uint64_t atLeastA0 = AtLeast(v, 0xA0);
    const std::uint64_t atLeast90 = AtLeast(v, 0x90);
    if ((((BitOfEachByte<5>(special) << 1) & ~atLeastA0) |
         ((BitOfEachByte<4>(special) << 1) & atLeastA0) |
         ((BitOfEachByte<3>(special) << 1) & ~atLeast90) |
         ((BitOfEachByte<2>(special) << 1) & atLeast90)) &
        taken) {
      return 0;
    }
  }

  const std::uint64_t nonAscii = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  const std::uint64_t asciiSeparators =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(SeparatorsAvx2<conversion>(v))) & ~nonAscii;
  const std::uint64_t separatorEnds = (asciiSeparators | WhiteSpaceEnds(v)) & taken;
  const std::uint64_t starts = ((separatorEnds << 1) | (wordStart ? 1 : 0)) & taken;
  const auto startBits = static_cast<std::uint32_t>(starts);

  const __m256i lowerLetter = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('a' - 1)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), v));
  const __m256i toUpper = _mm256_and_si256(
      _mm256_and_si256(simd::ByteMaskOf(startBits), lowerLetter), _mm256_set1_epi8(0x20));
  const __m256i titled = _mm256_sub_epi8(v, toUpper);
  auto keep = static_cast<std::uint32_t>(taken);
  if constexpr (conversion == Conversion::kStudly) {
    keep &= ~RemovedInStudlyBits(v);
  }
  std::size_t written = 0;
  if constexpr (conversion == Conversion::kStudly) {
    written = simd::PackKept(titled, keep, at);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), titled);
    written = take;
  }
  // Word starts above ASCII: their title-case form, where it has as many
  // bytes. Two-byte code points come from one table; others are decoded
  // only where their first two bytes begin any code point with such a form.
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data() + pos);
  for (std::uint64_t rest = starts & lead2; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<unsigned>(__builtin_ctzll(rest));
    const std::uint16_t title =
        kTwoByteTitle[((bytes[i] & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu)) - 0x80];
    if (title == 0) continue;
    if (title == kOtherLength) return 0;
    std::memcpy(at + OutputOffset<conversion>(keep, i), &title,
                2);  // little-endian: the lead byte first
  }
  for (std::uint64_t rest = starts & (lead3 | lead4); rest != 0; rest &= rest - 1) {
    const auto i = static_cast<unsigned>(__builtin_ctzll(rest));
    const bool mayTitle = (lead3 >> i & 1) != 0
                              ? kTitlePrefixes.threeBytes[bytes[i] & 0x0Fu][bytes[i + 1] & 0x3Fu]
                              : kTitlePrefixes.fourBytes[bytes[i] & 0x07u][bytes[i + 1] & 0x3Fu];
    if (!mayTitle) continue;
    const utf8::Decoded decoded = utf8::DecodeAt(text, pos + i);
    const char32_t title = unicode::ToTitle(decoded.codePoint);
    if (title == decoded.codePoint) continue;
    char encoded[4];
    if (static_cast<std::size_t>(utf8::Encode(encoded, title) - encoded) != decoded.width) return 0;
    std::memcpy(at + OutputOffset<conversion>(keep, i), encoded, decoded.width);
  }
  at += written;
  wordStart = ((separatorEnds >> (take - 1)) & 1) != 0;
  return take;
}

template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) std::size_t Run(std::string_view text, std::size_t pos,
                                                       char*& outAt, char* outEnd,
                                                       bool& wordStartInOut) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  char* at = outAt;
  bool wordStart = wordStartInOut;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kStoreSlack)) {
    // After an ASCII byte the word state is that byte's.
    const bool asciiBefore = pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80;
    wordStart = WordStateAt<conversion>(text, pos, wordStart);
    const std::size_t left = size - pos;
    const std::size_t valid = left < kWideBlock ? left : kWideBlock;
    const __m256i v = left >= kWideBlock
                          ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos))
                          : simd::LoadBelow32(data + pos, left);
    const auto nonAscii = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    if (nonAscii == 0 && asciiBefore && left >= kWideBlock) {
      // The fast path: whole ASCII blocks after an ASCII byte, each block's
      // word starts read from the bytes one before it. Each writes at most
      // its 32 bytes, so the room for all of them is known up front.
      const auto roomy = static_cast<std::size_t>(outEnd - at) - kStoreSlack;
      const std::size_t blocks = std::min(left / kWideBlock, roomy / kWideBlock + 1);
      const char* from = data + pos;
      const char* const stop = from + blocks * kWideBlock;
      __m256i block = v;
      for (;;) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from - 1));
        AsciiBlockAvx2<conversion>(block, SeparatorsAvx2<conversion>(before), kWideBlock, at);
        from += kWideBlock;
        if (from == stop) break;
        block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        if (_mm256_movemask_epi8(block) != 0) break;
      }
      pos = static_cast<std::size_t>(from - data);
      continue;
    }
    if (nonAscii != 0) {
      if (const std::size_t converted =
              MixedBlock<conversion>(text, pos, v, valid, wordStart, at)) {
        pos += converted;
        continue;
      }
    }
    // The ASCII bytes before the first one above it go as a block.
    const std::size_t ascii =
        nonAscii == 0 ? valid : static_cast<std::size_t>(__builtin_ctz(nonAscii));
    if (ascii > 0) {
      // Each byte's word start from the byte before it, the first one's
      // from the word state.
      const __m256i startsWord =
          _mm256_blendv_epi8(SeparatorsAvx2<conversion>(simd::ShiftUpOneByte(v)),
                             _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
      AsciiBlockAvx2<conversion>(v, startsWord, ascii, at);
      pos += ascii;
      if (ascii == valid) continue;
      wordStart = kAsciiSeparator<conversion>[static_cast<unsigned char>(data[pos - 1])];
    }
    // A code point may run past the block; the next step starts after it.
    pos = ScalarRun<conversion>(text, pos, pos + (valid - ascii), wordStart, at);
  }
  wordStart = WordStateAt<conversion>(text, pos, wordStart);
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

template <Conversion conversion>
__attribute__((target("avx2,popcnt"))) char* WriteShortAscii(char* out, std::string_view text,
                                                             bool& wordStart) {
  const __m256i v = simd::LoadBelow32(text.data(), text.size());
  if (_mm256_movemask_epi8(v) != 0) return nullptr;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i startsWord = _mm256_blendv_epi8(SeparatorsAvx2<conversion>(simd::ShiftUpOneByte(v)),
                                                _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
  AsciiBlockAvx2<conversion>(v, startsWord, text.size(), out);
  if (!text.empty())
    wordStart = kAsciiSeparator<conversion>[static_cast<unsigned char>(text.back())];
  return out;
}

}  // namespace

// Entry points without the target attribute, which a declaration in the
// shared header cannot carry; each is one call per conversion.
template <Conversion conversion>
std::size_t RunAvx2(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart) {
  return Run<conversion>(text, pos, at, outEnd, wordStart);
}

template <Conversion conversion>
char* WriteShortAsciiAvx2(char* out, std::string_view text, bool& wordStart) {
  return WriteShortAscii<conversion>(out, text, wordStart);
}

template std::size_t RunAvx2<Conversion::kUCWords>(std::string_view, std::size_t, char*&, char*,
                                                   bool&);
template std::size_t RunAvx2<Conversion::kStudly>(std::string_view, std::size_t, char*&, char*,
                                                  bool&);
template char* WriteShortAsciiAvx2<Conversion::kUCWords>(char*, std::string_view, bool&);
template char* WriteShortAsciiAvx2<Conversion::kStudly>(char*, std::string_view, bool&);

}  // namespace str::internal

#endif
