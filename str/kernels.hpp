// The implementations of the conversion core's inner loop, and the choice
// between them. Every kernel is compiled on every build for its architecture;
// the best one the processor runs is chosen on first use. Internal: tests
// force each kernel in turn, so the differential tests cover all of them.

#pragma once

#include <string_view>
#include <vector>

namespace str::detail {

enum class Kernel : unsigned char {
  kScalar,  // portable: one code point at a time
  kSse2,    // x86-64: 16 ASCII bytes at a time
  kSsse3,   // x86-64 with SSSE3 and POPCNT: SSE2, and Studly packs with one shuffle
  kAvx2,    // x86-64 with AVX2 and POPCNT: 32 ASCII bytes at a time
  kNeon,    // aarch64: 16 ASCII bytes at a time
};

std::string_view KernelName(Kernel kernel) noexcept;

// The kernels this processor can run, best first; the portable one is last.
std::vector<Kernel> SupportedKernels();

// The kernel in use; the first call chooses the best supported one. Safe
// from any thread and before main.
Kernel ActiveKernel() noexcept;

// Converts with `kernel` from now on; it must be one of SupportedKernels().
// For tests and benchmarks.
void UseKernel(Kernel kernel) noexcept;

}  // namespace str::detail
