// A test fixture that runs its test once per conversion kernel, forcing the
// kernel for the test's length; a kernel this processor cannot run is
// reported as skipped.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "str/kernels.hpp"
#include "str/str.hpp"

namespace testing_support {

class EachKernel : public testing::TestWithParam<str::detail::Kernel> {
 protected:
  void SetUp() override {
    const auto supported = str::detail::SupportedKernels();
    if (std::find(supported.begin(), supported.end(), GetParam()) == supported.end()) {
      GTEST_SKIP() << "this processor cannot run the " << str::detail::KernelName(GetParam())
                   << " kernel";
    }
    str::detail::UseKernel(GetParam());
  }
  void TearDown() override {
    str::detail::UseKernel(str::detail::SupportedKernels().front());
    str::StudlyCache.clear();
    str::CamelCache.clear();
  }
};

inline const auto kEveryKernel = testing::Values(
    str::detail::Kernel::kScalar, str::detail::Kernel::kSse2, str::detail::Kernel::kSsse3,
    str::detail::Kernel::kAvx2, str::detail::Kernel::kNeon);

inline std::string KernelTestName(const testing::TestParamInfo<str::detail::Kernel>& kernel) {
  return std::string(str::detail::KernelName(kernel.param));
}

}  // namespace testing_support
