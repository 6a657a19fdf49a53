// The word styles' segmentation: where words start and end, each word
// written in its form with the style's joiner. A text may arrive in pieces
// (the tool reads lines of any length): each piece is converted once it
// ends where nothing after it can change how it converts, so what is held
// is a bounded look-ahead, not the run since the last separator. Internal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "styles/internal/classes.hpp"
#include "styles/internal/shapes.hpp"

namespace styles::internal {

// Where a text converted in pieces stands after a piece.
struct Progress {
  bool afterWord = false;  // a word has been written
  // The piece ended inside a run of word characters, which the next piece
  // may continue; then the rest describes the word written last.
  bool inRun = false;
  bool firstWord = false;              // it is the text's first word
  Class previous = Class::kSeparator;  // the class of its last code point
  bool casedBefore = false;            // Final_Sigma's "before" half at its end
};

// Appends the conversion of `text`, the piece of a longer text that follows
// those which brought `progress` where it is, and updates `progress`. `more`
// says that the longer text goes on after this piece. Converting a text
// piece by piece gives the bytes of converting it whole when each piece but
// the last ends at a ConvertiblePrefix or a CutInRun of the text from where
// it starts. Returns how much of text it converted: all of it, except that
// with acronyms to match (Shape::acronyms) a short word at the end of a
// piece that more follows waits, to be handed over again with what follows.
std::size_t AppendWords(std::string& out, std::string_view text, const Shape& shape,
                        Progress& progress, bool more);

// Appends the range of each word of text to `words` (see styles::Words).
void CollectWords(std::string_view text, const Shape& shape, std::vector<std::string_view>& words);

// The length of the longest prefix of text, the next piece after
// `progress`, that ends right after a code point that certainly separates
// words: a separator, or an apostrophe that cannot join (no letter or mark
// before it, or no letter after it); or 0. Searching from `from` (any byte:
// a search that starts inside a UTF-8 sequence finds no false separator)
// finds those from there on; an apostrophe right at `from` is judged by
// what follows it only.
std::size_t ConvertiblePrefix(std::string_view text, const Progress& progress,
                              std::size_t from = 0) noexcept;

// A cut inside the last run of word characters of text, among its last few
// code points, after which nothing in text can change how the bytes before
// the cut convert: after a letter, digit or U+FFFD that is not
// case-ignorable, not a capital sigma (Final_Sigma looks on to the end of
// its word), followed in text by a code point that is no mark (the
// language-specific mappings read a letter's marks) and, after an upper- or
// title-case letter, by a word character that is no lower-case letter or
// apostrophe (the acronym rule looks one letter on). Returns the length before the cut, or
// 0 if there is none there: a text that ends in a run of marks or other
// case-ignorable code points waits until the run ends.
std::size_t CutInRun(std::string_view text) noexcept;

}  // namespace styles::internal
