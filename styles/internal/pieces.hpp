// The word styles over a text that arrives in pieces, for the command-line
// tool. Internal: not installed.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "styles/styles.hpp"

namespace styles::internal {

// Appends the conversion of `text`, a piece of a longer text, to out. `afterWord` says whether an
// earlier piece of the same text produced a word (false at the start of a
// text) and is updated. Converting a text piece by piece gives the bytes of
// converting it whole when every piece but the last is a ConvertiblePrefix.
void AppendWords(std::string& out, std::string_view text, Style style, bool& afterWord);

// The length of the longest prefix of text that ends right after a code
// point that separates words (not an apostrophe, which may join), or 0.
// Searching from `from` (any byte: a search that starts inside a UTF-8
// sequence finds no false separator) finds the separators from there on.
std::size_t ConvertiblePrefix(std::string_view text, std::size_t from = 0) noexcept;

}  // namespace styles::internal
