// The implementations of the conversions' inner loops, one list for str and
// styles, and the choice between them. Every kernel is compiled on every
// build for its architecture; the best one the processor runs is chosen on
// first use. Tests force each kernel in turn, so the differential tests
// cover all of them. Internal.

#pragma once

#include <atomic>
#include <string_view>
#include <vector>

namespace caseconv::kernels {

enum class Kernel : unsigned char {
  kScalar,  // portable: one code point at a time
  kSse2,    // x86-64: 16 ASCII bytes at a time
  kSsse3,   // x86-64 with SSSE3 and POPCNT: SSE2, and Studly packs with one shuffle
  kAvx2,    // x86-64 with AVX2 and POPCNT: 32 ASCII bytes at a time
  kNeon,    // aarch64: 16 ASCII bytes at a time
};

// How the word styles write a short plain-ASCII text under a kernel.
enum class StylesWriter : unsigned char {
  kBitMasks,    // masks built a byte at a time, bytes written one by one
  kAvx2Blocks,  // masks and bytes from 32-byte AVX2 blocks
};

struct Implementation {
  std::string_view name;
  Kernel kernel;
  StylesWriter styles;
};

// Every kernel, best first; the portable one is last.
inline constexpr Implementation kImplementations[] = {
    {"avx2", Kernel::kAvx2, StylesWriter::kAvx2Blocks},
    {"ssse3", Kernel::kSsse3, StylesWriter::kBitMasks},
    {"sse2", Kernel::kSse2, StylesWriter::kBitMasks},
    {"neon", Kernel::kNeon, StylesWriter::kBitMasks},
    {"scalar", Kernel::kScalar, StylesWriter::kBitMasks},
};

constexpr const Implementation& ImplementationOf(Kernel kernel) noexcept {
  for (const Implementation& implementation : kImplementations) {
    if (implementation.kernel == kernel) return implementation;
  }
  return kImplementations[std::size(kImplementations) - 1];
}

constexpr std::string_view KernelName(Kernel kernel) noexcept {
  return ImplementationOf(kernel).name;
}

// The kernels this processor can run, best first; the portable one is last.
std::vector<Kernel> SupportedKernels();

namespace detail {

// The kernel in use, or kUnchosen until the first conversion picks one.
inline constexpr unsigned char kUnchosen = 0xFF;
extern constinit std::atomic<unsigned char> activeKernel;
Kernel ChooseKernel() noexcept;

}  // namespace detail

// The kernel in use; the first call chooses the best supported one. Safe
// from any thread and before main. Inline: every conversion asks.
inline Kernel ActiveKernel() noexcept {
  const unsigned char active = detail::activeKernel.load(std::memory_order_relaxed);
  if (active != detail::kUnchosen) [[likely]]
    return static_cast<Kernel>(active);
  return detail::ChooseKernel();
}

// Converts with `kernel` from now on; it must be one of SupportedKernels().
// For tests and benchmarks.
void UseKernel(Kernel kernel) noexcept;

}  // namespace caseconv::kernels
