// A test fixture that runs its test once per conversion kernel, forcing the
// kernel for the test's length; a kernel this processor cannot run is
// reported as skipped.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/kernels.hpp"
#include "str/str.hpp"

namespace testing_support {

class EachKernel : public testing::TestWithParam<caseconv::kernels::Kernel> {
 protected:
  void SetUp() override {
    const auto supported = caseconv::kernels::SupportedKernels();
    if (std::find(supported.begin(), supported.end(), GetParam()) == supported.end()) {
      GTEST_SKIP() << "this processor cannot run the " << caseconv::kernels::KernelName(GetParam())
                   << " kernel";
    }
    caseconv::kernels::UseKernel(GetParam());
  }
  void TearDown() override {
    caseconv::kernels::UseKernel(caseconv::kernels::SupportedKernels().front());
    str::StudlyCache.clear();
    str::CamelCache.clear();
  }
};

inline const auto kEveryKernel =
    testing::Values(caseconv::kernels::Kernel::kScalar, caseconv::kernels::Kernel::kSse2,
                    caseconv::kernels::Kernel::kSsse3, caseconv::kernels::Kernel::kAvx2,
                    caseconv::kernels::Kernel::kNeon);

inline std::string KernelTestName(const testing::TestParamInfo<caseconv::kernels::Kernel>& kernel) {
  return std::string(caseconv::kernels::KernelName(kernel.param));
}

}  // namespace testing_support
