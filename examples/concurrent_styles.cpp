// Several threads converting through the word styles at once, with no lock:
// the styles share no state. CI runs this under ThreadSanitizer, which would
// report a race if they did.

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "styles/styles.hpp"

int main() {
  constexpr int kThreads = 8;
  constexpr int kTexts = 2000;
  const std::array<std::string, 4> texts = {"XMLHttpRequest", "user_id-Number 7",
                                            "\u0130stanbul \u039F\u0394\u03A5\u03A3",
                                            "don't \xFF stop"};
  std::vector<std::string> expected;
  for (const auto& text : texts) expected.push_back(styles::Snake(text) + styles::Title(text));
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &texts, &expected, &wrong] {
      std::string out;
      for (int i = 0; i < kTexts; ++i) {
        const auto k = static_cast<std::size_t>((i + t) % 4);
        out.clear();
        styles::AppendTo(out, texts[k], styles::Style::kSnake);
        styles::AppendTo(out, texts[k], styles::Style::kTitle);
        if (out != expected[k]) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const int count : wrong) {
    if (count != 0) return 1;
  }
  return 0;
}
