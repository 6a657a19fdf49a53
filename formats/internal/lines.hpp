// Each line converted whole, in pieces as it arrives, so memory stays at
// what a piece holds whatever a line's length (for the word styles: plus a
// few KiB of a run of word characters not yet settled, or a run of marks
// and other case-ignorable code points, which is held whole). Internal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/internal/prepared.hpp"
#include "styles/internal/acronyms.hpp"
#include "styles/internal/affixes.hpp"
#include "styles/internal/segment.hpp"
#include "styles/internal/shapes.hpp"
#include "styles/internal/strip_marks.hpp"

namespace formats::internal {

class LineConverter final : public StreamConverter {
 public:
  LineConverter(Conversion conversion, const Lines& settings);

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  // At a line's start, nothing held.
  [[nodiscard]] bool AtBoundary() const noexcept override;
  void ContinuesAnInput() noexcept override { markSeen_ = 4; }

 private:
  // Converts lines and the start of one, up to its last whole code point;
  // what follows that waits in carried_.
  void ConvertText(std::string_view text);
  void ConvertPiece(std::string_view piece);
  // Converts complete and partial lines at once, for the styles that can.
  void ConvertLines(std::string_view lines);
  // Converts the short plain-ASCII lines that `text` starts with, whole;
  // returns how many of its bytes they took.
  std::size_t ConvertPlainLines(std::string_view text);
  std::size_t ConvertPlainLinesNow(std::string_view text);
  // Converts the rest of the current line and ends it.
  void FinishLine(std::string_view rest, bool terminated);
  void LowerFirstIfKnown(bool lineEnded);
  void StartLine() noexcept;
  void ConvertSettledWords();
  // Writes the line's leading affixes as they are; returns what follows.
  std::string_view CopyLeadingAffixes(std::string_view piece);
  // The piece with its marks stripped, when asked for (into stripped_).
  std::string_view StripMarks(std::string_view piece, bool lineEnds);
  // Around a Feed or a Finish: where output goes, and what of it waits.
  void Begin(std::string& out);
  void End();

  Conversion conversion_;
  const Prepared& prepared_;
  const styles::Options& words_;
  styles::internal::Acronyms acronyms_;
  styles::internal::Shape shape_;
  char terminator_;
  // Whether whole short lines of plain ASCII can go to the plain writers
  // straight: a word style without affixes, marks to strip or options the
  // writers do not take.
  bool plainLines_;
  std::size_t plainSkip_ = 0;     // lines the streaming path takes before the next try
  std::size_t plainBackoff_ = 1;  // what plainSkip_ becomes after a try that took nothing
  std::string* output_ = nullptr;
  // The start of a code point cut by the last piece's end.
  std::string carried_;
  // lcfirst: the line's output so far, while its first code point may still
  // change (fewer than four bytes of it, a few pieces cut short).
  std::string held_;
  std::size_t lineStart_ = 0;  // where the current line's output begins in *output_
  bool atLineStart_ = true;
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
  // The bytes of a byte order mark read at the input's start (past its
  // size: done).
  std::size_t markSeen_ = 0;
};

}  // namespace formats::internal
