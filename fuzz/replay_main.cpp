// Runs a fuzz target over files and folders of inputs, so the targets build
// and run with any compiler and the committed corpus stays exercised.
//
//   caseconv-fuzz-replay [--kernel=NAME] FILE_OR_FOLDER...
//
// --kernel converts with that kernel; one this processor cannot run makes
// the replay exit 77 (skipped).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/kernels.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--kernel=")) {
    const std::string_view name = std::string_view(argv[1]).substr(9);
    bool found = false;
    for (const auto kernel : caseconv::kernels::SupportedKernels()) {
      if (caseconv::kernels::KernelName(kernel) == name) {
        caseconv::kernels::UseKernel(kernel);
        found = true;
      }
    }
    if (!found) {
      std::printf("kernel %.*s: not run by this processor, skipped\n",
                  static_cast<int>(name.size()), name.data());
      return 77;
    }
    first = 2;
  }
  std::size_t count = 0;
  for (int i = first; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) Replay(entry.path()), ++count;
      }
    } else {
      Replay(path), ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return count == 0 ? 1 : 0;
}
