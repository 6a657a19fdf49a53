// The generator's plain Unicode reference data (unicode/reference.txt),
// loaded into flat per-code-point arrays. Test-only; obviously right, not fast.

#pragma once

#include <map>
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
  // For the word styles.
  std::vector<bool> uppercaseLetter;
  std::vector<bool> lowercaseLetter;
  std::vector<bool> titlecaseLetter;
  std::vector<bool> mark;
  std::vector<bool> cased;
  std::vector<bool> caseIgnorable;
  std::vector<char32_t> upper;  // identity where there is no mapping
  // Special_Casing's unconditional mappings, where there is one.
  std::map<char32_t, std::vector<char32_t>> fullLower, fullUpper, fullTitle;
  char32_t finalSigmaFrom = 0;
  char32_t finalSigmaTo = 0;
  // Canonical combining class 230, and any class but 0 and 230.
  std::vector<bool> combiningAbove{};
  std::vector<bool> combiningOther{};
  std::vector<bool> softDotted{};
  std::vector<bool> latinGreekCyrillicLetter{};
  std::vector<bool> nonspacingMark{};
  std::map<char32_t, char32_t> stripBase{};
  // Special_Casing's language-specific mappings, in the file's order.
  struct LocaleMapping {
    std::string locale;     // tr, az, lt
    std::string casing;     // Lowercase, Uppercase, Titlecase
    std::string condition;  // "-" for none
    char32_t from;
    std::vector<char32_t> to;
  };
  std::vector<LocaleMapping> localeMappings{};
  std::size_t lines = 0;
};

// Loaded once from the committed file; throws if it cannot be read or parsed.
const UnicodeReference& Reference();

std::string Hex(char32_t codePoint);  // "U+1F600", for failure messages

}  // namespace model
