// Peers for the word styles, measured beside them: the same rules written
// plainly (per code point, a vector of word strings, std::string appends)
// and on ICU's character and case-mapping functions (root locale).

#pragma once

#include <string>
#include <string_view>

#include "styles/styles.hpp"

namespace styles_peers {

std::string Reference(std::string_view text, styles::Style style);
std::string Icu(std::string_view text, styles::Style style);

}  // namespace styles_peers
