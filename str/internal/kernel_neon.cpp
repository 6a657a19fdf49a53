// The aarch64 kernel: 16 ASCII bytes a step with Advanced SIMD (NEON),
// which every aarch64 processor has.

#include "str/internal/kernel_steps.hpp"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <algorithm>
#include <cstdint>

#include "base/pack_shuffle.hpp"

namespace str::internal {
namespace {

namespace simd = caseconv::simd;

// All ones at each ASCII byte of x that separates words (kWordByLowNibble).
template <Conversion conversion>
inline uint8x16_t Separators(uint8x16_t x) {
  const uint8x16_t word =
      vandq_u8(vqtbl1q_u8(vld1q_u8(kWordByLowNibble.data()), vandq_u8(x, vdupq_n_u8(0x0F))),
               vqtbl1q_u8(vld1q_u8(kWordByHighNibble<conversion>.data()), vshrq_n_u8(x, 4)));
  return vceqq_u8(word, vdupq_n_u8(0));
}

// Four bits for each byte of a comparison result, in order.
inline std::uint64_t NibbleMask(uint8x16_t mask) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(mask), 4)), 0);
}

// One bit for each byte of a comparison result, in order.
inline unsigned BitMask(uint8x16_t mask) {
  static constexpr std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t bits = vandq_u8(mask, vld1q_u8(kWeights));
  return vaddv_u8(vget_low_u8(bits)) | static_cast<unsigned>(vaddv_u8(vget_high_u8(bits))) << 8;
}

// Stores the bytes of v whose bit is set in `keep`, in order; returns how
// many. It may write 16 bytes.
inline std::size_t PackKept(uint8x16_t v, unsigned keep, char* out) {
  const unsigned low = keep & 0xFFu;
  const unsigned high = keep >> 8;
  auto* const to = reinterpret_cast<std::uint8_t*>(out);
  const auto lowCount = static_cast<std::size_t>(__builtin_popcount(low));
  // Table indices of 8 and more (0x80) read as zero.
  vst1_u8(to, vtbl1_u8(vget_low_u8(v), vld1_u8(simd::kPackShuffle[low].data())));
  vst1_u8(to + lowCount, vtbl1_u8(vget_high_u8(v), vld1_u8(simd::kPackShuffle[high].data())));
  return lowCount + static_cast<std::size_t>(__builtin_popcount(high));
}

// Title-cases the first `valid` of 16 ASCII bytes and writes them (for
// Studly, without the removed bytes). `startsWord` is all ones at each byte
// that follows a separator.
template <Conversion conversion>
inline void AsciiBlock(uint8x16_t v, uint8x16_t startsWord, std::size_t valid, char*& at) {
  const uint8x16_t lowerLetter =
      vandq_u8(vcgeq_u8(v, vdupq_n_u8('a')), vcleq_u8(v, vdupq_n_u8('z')));
  const uint8x16_t titled =
      vsubq_u8(v, vandq_u8(vandq_u8(startsWord, lowerLetter), vdupq_n_u8(0x20)));
  if constexpr (conversion == Conversion::kStudly) {
    const uint8x16_t removed =
        vorrq_u8(vceqq_u8(v, vdupq_n_u8(' ')),
                 vorrq_u8(vceqq_u8(v, vdupq_n_u8('-')), vceqq_u8(v, vdupq_n_u8('_'))));
    const unsigned validBits = (1u << valid) - 1;
    if (vmaxvq_u8(removed) == 0 && valid == kBlock) {
      vst1q_u8(reinterpret_cast<std::uint8_t*>(at), titled);
      at += kBlock;
      return;
    }
    at += PackKept(titled, ~BitMask(removed) & validBits, at);
  } else {
    vst1q_u8(reinterpret_cast<std::uint8_t*>(at), titled);
    at += valid;
  }
}

// The `size` (< 16) bytes at `from`, zero-padded, never read past.
inline uint8x16_t LoadBelow16(const char* from, std::size_t size) {
  alignas(16) std::uint8_t bytes[kBlock] = {};
  std::memcpy(bytes, from, size);
  return vld1q_u8(bytes);
}

inline uint8x16_t Load(const char* from) {
  return vld1q_u8(reinterpret_cast<const std::uint8_t*>(from));
}

}  // namespace

template <Conversion conversion>
std::size_t RunNeon(std::string_view text, std::size_t pos, char*& outAt, char* outEnd,
                    bool& wordStartInOut) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  char* at = outAt;
  bool wordStart = wordStartInOut;
  static constexpr std::uint8_t kFirstByte[16] = {0xFF};
  const uint8x16_t firstByte = vld1q_u8(kFirstByte);
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kStoreSlack)) {
    if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80) {
      // Whole ASCII blocks after an ASCII byte, each block's word starts
      // read from the bytes one before it; each writes at most its 16 bytes.
      const auto roomy = static_cast<std::size_t>(outEnd - at) - kStoreSlack;
      const std::size_t blocks = std::min((size - pos) / kBlock, roomy / kBlock + 1);
      const char* from = data + pos;
      const char* const stop = from + blocks * kBlock;
      while (from != stop) {
        const uint8x16_t v = Load(from);
        if (vmaxvq_u8(v) >= 0x80) break;
        AsciiBlock<conversion>(v, Separators<conversion>(Load(from - 1)), kBlock, at);
        from += kBlock;
      }
      pos = static_cast<std::size_t>(from - data);
      if (pos == size || outEnd - at < static_cast<std::ptrdiff_t>(kStoreSlack)) break;
    }
    wordStart = WordStateAt<conversion>(text, pos, wordStart);
    const std::size_t left = size - pos;
    const std::size_t valid = left < kBlock ? left : kBlock;
    const uint8x16_t v = left >= kBlock ? Load(data + pos) : LoadBelow16(data + pos, left);
    const std::uint64_t nonAscii = NibbleMask(vcltq_s8(vreinterpretq_s8_u8(v), vdupq_n_s8(0)));
    // The ASCII bytes before the first one above it go as a block.
    const std::size_t ascii =
        nonAscii == 0 ? valid : static_cast<std::size_t>(__builtin_ctzll(nonAscii)) / 4;
    if (ascii > 0) {
      // Each byte's word start from the byte before it, the first one's
      // from the word state.
      const uint8x16_t startsWord =
          vbslq_u8(firstByte, vdupq_n_u8(wordStart ? 0xFF : 0),
                   Separators<conversion>(vextq_u8(vdupq_n_u8(0), v, 15)));
      AsciiBlock<conversion>(v, startsWord, ascii, at);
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

template std::size_t RunNeon<Conversion::kUCWords>(std::string_view, std::size_t, char*&, char*,
                                                   bool&);
template std::size_t RunNeon<Conversion::kStudly>(std::string_view, std::size_t, char*&, char*,
                                                  bool&);

}  // namespace str::internal

#endif
