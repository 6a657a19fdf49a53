// Streams lines from file descriptors through one conversion into an output
// descriptor. Lines of any length are converted in pieces as they arrive, so
// memory stays at the I/O buffers whatever the input holds (for the word
// styles: plus a few KiB of a run of word characters not yet settled, or a
// run of marks and other case-ignorable code points, which is held whole).

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "styles/internal/acronyms.hpp"
#include "styles/internal/affixes.hpp"
#include "styles/internal/segment.hpp"
#include "styles/internal/shapes.hpp"
#include "styles/internal/strip_marks.hpp"

namespace cli {

// Thrown when the output cannot be written; carries errno.
struct WriteError {
  int error;
};

class LineConverter {
 public:
  // `words` (the word styles' options) must outlive the converter.
  LineConverter(Conversion conversion, const styles::Options& words, char terminator, int outputFd);

  // Converts every line readable from fd. With `mayBlock` (a terminal or a
  // pipe), what is converted is written out before each read, so lines
  // appear as they arrive. Returns 0, or the errno of a failed read (what came
  // before it is converted; a partial line ends there). Throws WriteError.
  int ConvertAll(int fd, bool mayBlock);

  // Forgets the line in progress after a failure, keeping every complete
  // line and everything already written.
  void AbandonLine() noexcept;

  // Writes out what is converted. Throws WriteError.
  void Flush();

 private:
  void ConvertPiece(std::string_view piece);
  // Converts complete and partial lines at once, for the styles that can.
  void ConvertLines(std::string_view lines);
  // Converts the rest of the current line and ends it.
  void FinishLine(std::string_view rest, bool terminated);
  void LowerFirstIfKnown(bool lineEnded);
  void StartLine() noexcept;
  void ConvertSettledWords();
  // Writes the line's leading affixes as they are; returns what follows.
  std::string_view CopyLeadingAffixes(std::string_view piece);
  // The piece with its marks stripped, when asked for (into stripped_).
  std::string_view StripMarks(std::string_view piece, bool lineEnds);

  Conversion conversion_;
  const styles::Options& words_;
  styles::internal::Acronyms acronyms_;
  styles::internal::Shape shape_;
  char terminator_;
  int outputFd_;
  // Bytes read, after room for the tail of the previous read that did not
  // yet end a code point.
  std::vector<char> input_;
  std::size_t carried_ = 0;
  std::string output_;
  std::size_t lineStart_ = 0;  // where the current line's output begins in output_
  bool wordStart_ = true;
  bool lowerPending_ = false;  // lcfirst: the line's first code point is not lowered yet
  // The word styles: the line's bytes after its last separator, how many of
  // them have been searched for one, and whether the line has had a word.
  std::string pending_;
  std::size_t searched_ = 0;
  styles::internal::Progress progress_;
  // With affixes: whether the line is still in its leading run; where the
  // run of affixes that ends pending_ starts (it may be the line's trailing
  // run, so it waits), and how much of pending_ has been scanned for it.
  bool leadingAffixes_ = false;
  styles::internal::MarkStripper stripper_{styles::Locale::kRoot};  // set by StartLine
  std::string stripped_;
  std::size_t affixRun_ = styles::internal::kNoRun;
  std::size_t affixScanned_ = 0;
};

}  // namespace cli
