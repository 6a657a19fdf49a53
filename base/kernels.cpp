#include "base/kernels.hpp"

#include <atomic>

namespace caseconv::kernels {
namespace {

bool Runs(Kernel kernel) noexcept {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
#if defined(__x86_64__)
    // The processor model is read by a constructor of the runtime library;
    // initialising it here makes the answer right before that constructor too.
    case Kernel::kAvx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case Kernel::kSsse3:
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case Kernel::kSse2:
      return true;  // part of x86-64 itself
#endif
#if defined(__aarch64__)
    case Kernel::kNeon:
      return true;  // part of aarch64 itself
#endif
    default:
      return false;
  }
}

}  // namespace

std::vector<Kernel> SupportedKernels() {
  std::vector<Kernel> kernels;
  for (const Implementation& implementation : kImplementations) {
    if (Runs(implementation.kernel)) kernels.push_back(implementation.kernel);
  }
  return kernels;
}

namespace detail {

constinit std::atomic<unsigned char> activeKernel{kUnchosen};

Kernel ChooseKernel() noexcept {
  // Threads that race here all store the same choice.
  Kernel best = Kernel::kScalar;
  for (const Implementation& implementation : kImplementations) {
    if (Runs(implementation.kernel)) {
      best = implementation.kernel;
      break;
    }
  }
  activeKernel.store(static_cast<unsigned char>(best), std::memory_order_relaxed);
  return best;
}

}  // namespace detail

void UseKernel(Kernel kernel) noexcept {
  detail::activeKernel.store(static_cast<unsigned char>(kernel), std::memory_order_relaxed);
}

}  // namespace caseconv::kernels
