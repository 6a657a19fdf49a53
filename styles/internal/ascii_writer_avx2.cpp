// The AVX2 writer of short plain-ASCII texts: masks and bytes from 32-byte
// blocks. Compiled for AVX2 and POPCNT function by function, and called
// only where the kernel list chooses it.

#include "styles/internal/ascii_writers.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include "base/avx2.hpp"

namespace styles::internal {
namespace {

namespace simd = caseconv::simd;

__attribute__((target("avx2,popcnt"))) inline __m256i InRange(__m256i x, char low, char high) {
  // Signed compares: bytes above ASCII are negative and fall outside.
  return _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(static_cast<char>(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), x));
}

__attribute__((target("avx2,popcnt"))) inline std::uint64_t Bits(__m256i mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

// Up to 32 bytes of text from `from` on: the whole block, or a short tail.
__attribute__((target("avx2,popcnt"))) inline __m256i Block(std::string_view text,
                                                            std::size_t from) {
  const std::size_t left = text.size() - from;
  return left >= 32 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from))
                    : simd::LoadBelow32(text.data() + from, left);
}

__attribute__((target("avx2,popcnt"))) inline void AddMasks(AsciiMasks& masks, __m256i v,
                                                            unsigned shift) {
  masks.upper |= Bits(InRange(v, 'A', 'Z')) << shift;
  masks.lower |= Bits(InRange(v, 'a', 'z')) << shift;
  masks.digit |= Bits(InRange(v, '0', '9')) << shift;
  masks.unplain |= Bits(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\'')))) << shift;
}

// v with the letters at the bytes of `flip` in the other case.
__attribute__((target("avx2,popcnt"))) inline __m256i Recased(__m256i v, std::uint32_t flip) {
  return _mm256_xor_si256(v, _mm256_and_si256(simd::ByteMaskOf(flip), _mm256_set1_epi8(0x20)));
}

// Re-cases the bytes of `flip`, puts the joiner at those of `joinerAt`, and
// stores the bytes of `keep`; returns the end of what it stored.
__attribute__((target("avx2,popcnt"))) inline char* PackBlock(char* to, __m256i v,
                                                              std::uint32_t keep,
                                                              std::uint32_t flip,
                                                              std::uint32_t joinerAt, char joiner) {
  v = Recased(v, flip);
  if (joiner != '\0') {
    v = _mm256_blendv_epi8(v, _mm256_set1_epi8(joiner), simd::ByteMaskOf(joinerAt));
  }
  return to + simd::PackKept(v, keep, to);
}

// Spreads the 32 bits of `bits` to the even bits of the result.
constexpr std::uint64_t SpreadToEvenBits(std::uint32_t bits) noexcept {
  std::uint64_t x = bits;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  return (x | (x << 1)) & 0x5555555555555555ull;
}

// PackBlock where joiners go in between bytes rather than in place of
// separators: each byte is paired with a joiner before it, and the joiners
// of `joinerBefore` and the bytes of `keep` are stored, in order.
__attribute__((target("avx2,popcnt"))) inline char* PackBlockInserting(char* to, __m256i v,
                                                                       std::uint32_t keep,
                                                                       std::uint32_t flip,
                                                                       std::uint32_t joinerBefore,
                                                                       char joiner) {
  v = Recased(v, flip);
  const __m256i joiners = _mm256_set1_epi8(joiner);
  // Pairs of bytes 0-7 and 16-23, and of 8-15 and 24-31.
  const __m256i low = _mm256_unpacklo_epi8(joiners, v);
  const __m256i high = _mm256_unpackhi_epi8(joiners, v);
  const std::uint64_t slots = SpreadToEvenBits(joinerBefore) | (SpreadToEvenBits(keep) << 1);
  to += simd::PackKept(_mm256_permute2x128_si256(low, high, 0x20),
                       static_cast<std::uint32_t>(slots), to);
  if ((slots >> 32) == 0) return to;
  return to + simd::PackKept(_mm256_permute2x128_si256(low, high, 0x31),
                             static_cast<std::uint32_t>(slots >> 32), to);
}

// Writes the conversion of the text whose bytes are `low` and `high` (the
// second block only where `two`) and whose masks are `masks`.
__attribute__((target("avx2,popcnt"), always_inline)) inline char* WriteMasked(
    char* to, __m256i low, __m256i high, bool two, const AsciiMasks& masks, const Shape& shape,
    bool& afterWord) noexcept {
  const Plan plan = PlanOf(masks, shape, afterWord);
  if (plan.kept == 0) return to;
  afterWord = true;
  const char joiner = shape.joiner;
  const auto bits = [](std::uint64_t mask, unsigned shift) {
    return static_cast<std::uint32_t>(mask >> shift);
  };
  if (!JoinersReplaceSeparators(plan, joiner)) {
    to = PackBlockInserting(to, low, bits(plan.kept, 0), bits(plan.flip, 0), bits(plan.joined, 0),
                            joiner);
    if (!two) return to;
    return PackBlockInserting(to, high, bits(plan.kept, 32), bits(plan.flip, 32),
                              bits(plan.joined, 32), joiner);
  }
  const std::uint64_t joinerAt = joiner == '\0' ? 0 : plan.joined >> 1;
  const std::uint64_t keep = plan.kept | joinerAt;
  to = PackBlock(to, low, bits(keep, 0), bits(plan.flip, 0), bits(joinerAt, 0), joiner);
  if (two)
    to = PackBlock(to, high, bits(keep, 32), bits(plan.flip, 32), bits(joinerAt, 32), joiner);
  return to;
}

}  // namespace

// Each block is loaded once, for its masks and its bytes.
__attribute__((target("avx2,popcnt"))) char* WriteShortPlainAvx2(char* to, std::string_view text,
                                                                 const Shape& shape,
                                                                 bool& afterWord) noexcept {
  const bool two = text.size() > 32;
  const __m256i low = Block(text, 0);
  const __m256i high = two ? Block(text, 32) : _mm256_setzero_si256();
  AsciiMasks masks;
  AddMasks(masks, low, 0);
  if (two) AddMasks(masks, high, 32);
  if (masks.unplain != 0) return nullptr;
  return WriteMasked(to, low, high, two, masks, shape, afterWord);
}

__attribute__((target("avx2,popcnt"))) char* WritePlainLinesAvx2(char* to, std::string_view text,
                                                                 const Shape& shape,
                                                                 char terminator,
                                                                 std::size_t& taken) noexcept {
  // 64 bytes at a time from each line's start, while they lie inside the
  // text: a line is what comes before the first terminator among them, its
  // bytes' masks kept and the rest's dropped. No line's end needs finding
  // first, and nothing is loaded a byte at a time.
  const __m256i terminators = _mm256_set1_epi8(terminator);
  std::size_t at = taken;
  while (text.size() - at >= 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at + 32));
    const std::uint64_t ends = Bits(_mm256_cmpeq_epi8(low, terminators)) |
                               (Bits(_mm256_cmpeq_epi8(high, terminators)) << 32);
    if (ends == 0) break;  // a line of 64 bytes or more
    const auto length = static_cast<unsigned>(__builtin_ctzll(ends));
    if (terminator == '\n' && length > 0 && text[at + length - 1] == '\r') break;
    const std::uint64_t inLine = (std::uint64_t{1} << length) - 1;
    AsciiMasks masks;
    AddMasks(masks, low, 0);
    AddMasks(masks, high, 32);
    if ((masks.unplain & inLine) != 0) break;
    masks.upper &= inLine;
    masks.lower &= inLine;
    masks.digit &= inLine;
    masks.unplain = 0;
    bool afterWord = false;
    to = WriteMasked(to, low, high, length > 32, masks, shape, afterWord);
    *to++ = terminator;
    at += length + 1;
  }
  taken = at;
  return to;
}

}  // namespace styles::internal

#endif
