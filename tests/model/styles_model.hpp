// The word styles written the plainest way, as an oracle: decode to code
// points, mark what each is from the plain reference data, split into a
// vector of words, re-case each, join. Style numbers follow styles::Style:
// snake, kebab, constant, camel, pascal, train, title, dot, path, lower,
// upper, sentence, screaming kebab, pascal snake, flat, upper flat.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace model {

inline constexpr int kStyleCount = 16;

// What styles::Options asks for, kept apart from the library's own type.
struct StyleOptions {
  std::string affixes{};  // characters kept at both ends
  bool separateNumbers = false;
  bool hasJoiner = false;
  std::string joiner{};
  std::vector<std::string> acronyms{};
  std::string locale{};  // tr, az, lt, or empty for none
  bool stripMarks = false;
};

// The words a style sees (apostrophes kept only for title and sentence).
std::vector<std::u32string> StyleWords(std::string_view text, int style,
                                       bool separateNumbers = false);

std::string ConvertStyle(std::string_view text, int style, const StyleOptions& options = {});

}  // namespace model
