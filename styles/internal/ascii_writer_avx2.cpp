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

// Re-cases the bytes of `flip`, puts the joiner at those of `joinerAt`, and
// stores the bytes of `keep`; returns the end of what it stored.
__attribute__((target("avx2,popcnt"))) inline char* PackBlock(char* to, __m256i v,
                                                              std::uint32_t keep,
                                                              std::uint32_t flip,
                                                              std::uint32_t joinerAt, char joiner) {
  v = _mm256_xor_si256(v, _mm256_and_si256(simd::ByteMaskOf(flip), _mm256_set1_epi8(0x20)));
  if (joiner != '\0') {
    v = _mm256_blendv_epi8(v, _mm256_set1_epi8(joiner), simd::ByteMaskOf(joinerAt));
  }
  return to + simd::PackKept(v, keep, to);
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
  const Plan plan = PlanOf(masks, shape, afterWord);
  if (plan.kept == 0) return to;
  afterWord = true;
  const char joiner = shape.joiner;
  if (!JoinersReplaceSeparators(plan, joiner)) return WritePlanByByte(to, text, plan, joiner);
  const std::uint64_t joinerAt = joiner == '\0' ? 0 : plan.joined >> 1;
  const std::uint64_t keep = plan.kept | joinerAt;
  const auto bits = [](std::uint64_t mask, unsigned shift) {
    return static_cast<std::uint32_t>(mask >> shift);
  };
  to = PackBlock(to, low, bits(keep, 0), bits(plan.flip, 0), bits(joinerAt, 0), joiner);
  if (two)
    to = PackBlock(to, high, bits(keep, 32), bits(plan.flip, 32), bits(joinerAt, 32), joiner);
  return to;
}

}  // namespace styles::internal

#endif
