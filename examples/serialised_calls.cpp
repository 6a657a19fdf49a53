// Several threads converting through one mutex: the way to share the
// caches, which carry no lock of their own. CI runs this under
// ThreadSanitizer, which would report the race if the lock were missing.

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "str/str.hpp"

namespace {

std::mutex caseconvMutex;

std::string CamelLocked(std::string_view text) {
  std::lock_guard lock(caseconvMutex);
  return str::Camel(text);
}

}  // namespace

int main() {
  constexpr int kThreads = 4;
  constexpr int kTexts = 2000;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kTexts; ++i) {
        // Half the texts are shared by all threads, half are each thread's own.
        const std::string id =
            i % 2 == 0 ? std::to_string(i) : std::to_string(t) + "x" + std::to_string(i);
        if (CamelLocked("user-id_" + id) != "userId" + id) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const int count : wrong) {
    if (count != 0) return 1;
  }
  return str::CamelCache.size() == kTexts / 2 + kThreads * kTexts / 2 ? 0 : 1;
}
