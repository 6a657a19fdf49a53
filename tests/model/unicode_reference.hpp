// The generator's plain Unicode reference data (unicode/reference.txt),
// loaded into flat per-code-point arrays. Test-only; obviously right, not fast.

#pragma once

#include <string>
#include <vector>

namespace model {

inline constexpr char32_t kCodePoints = 0x110000;

struct UnicodeReference {
  std::vector<bool> letter;
  std::vector<bool> decimalNumber;
  std::vector<bool> whiteSpace;
  std::vector<char32_t> lower;  // identity where there is no mapping
  std::vector<char32_t> title;  // identity where there is no mapping
  std::size_t lines = 0;
};

// Loaded once from the committed file; throws if it cannot be read or parsed.
const UnicodeReference& Reference();

std::string Hex(char32_t codePoint);  // "U+1F600", for failure messages

}  // namespace model
