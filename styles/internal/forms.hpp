// A word written in a form: full case mappings, Final_Sigma within the
// word, and apostrophes kept or dropped. Internal.

#pragma once

#include <string>
#include <string_view>

#include "styles/internal/shapes.hpp"

namespace styles::internal {

// Where writing a word stands, so that a word can be written in pieces.
struct WordCase {
  bool first = true;         // the next code point is the word's first
  bool casedBefore = false;  // a cased letter came before, then only case-ignorables
};

// Appends `word`, or the next piece of one, in `form`. Apostrophes inside a
// word are joining ones: written where `keepApostrophes`, else dropped.
// Final_Sigma looks only inside `word`, so a word cut into pieces gives the
// bytes of the whole word when no piece but the last ends in a capital
// sigma or a case-ignorable code point.
// Under a locale, its language-specific mappings come first; their
// conditions look only at the marks next to a letter, which stay in its word.
void AppendWord(std::string& out, std::string_view word, Form form, bool keepApostrophes,
                WordCase& wordCase, Locale locale = Locale::kRoot);

}  // namespace styles::internal
