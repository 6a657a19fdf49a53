#include "styles/internal/segment.hpp"

#include "base/append_written.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/forms.hpp"
#include "styles/internal/shapes.hpp"

namespace styles::internal {
namespace {

using caseconv::base::kStoreSlack;

// The class of the code point at pos, skipping marks and, unless the style
// keeps them, apostrophes that join (they are dropped, so the case rules see
// past them).
Class NextBase(std::string_view text, std::size_t pos, bool keepApostrophes) noexcept {
  while (pos < text.size()) {
    const Unit unit = Read(text, pos);
    if (unit.cls == Class::kMark) {
      pos += unit.width;
      continue;
    }
    if (unit.cls == Class::kApostrophe && !keepApostrophes && pos + unit.width < text.size() &&
        IsLetter(Read(text, pos + unit.width).cls)) {
      pos += unit.width;
      continue;
    }
    return unit.cls;
  }
  return Class::kSeparator;
}

// Whether the last byte of text may belong to a word character or a
// joining apostrophe.
bool EndsInWordByte(std::string_view text) noexcept {
  if (text.empty()) return false;
  const auto last = static_cast<unsigned char>(text.back());
  return last >= 0x80 || kAsciiClass[last] != Class::kSeparator;
}

// Whether nothing after the code point `unit`, which ends at `end` in text,
// can change how the text up to `end` converts (see CutInRun).
bool CanCutAfter(const Unit& unit, std::string_view text, std::size_t end) noexcept {
  switch (unit.cls) {
    case Class::kLower:
    case Class::kOtherLetter:
    case Class::kDigit:
    case Class::kReplacement:
      break;
    case Class::kUpper:
    case Class::kTitle: {
      if (end >= text.size()) return false;
      const Class next = Read(text, end).cls;
      if (next == Class::kLower || !InWord(next) || next == Class::kMark) return false;
      break;
    }
    default:
      return false;
  }
  return !unicode::IsCaseIgnorable(unit.codePoint) &&
         unit.codePoint != unicode::tables::kCapitalSigma;
}

}  // namespace

void AppendWords(std::string& out, std::string_view text, Style style, Progress& progress,
                 bool more) {
  const Shape& shape = ShapeOf(style);
  if (text.empty()) {
    if (!more) progress.inRun = false;
    return;
  }
  const bool continuing = progress.inRun;
  progress.inRun = false;
  // The plain writers convert texts whole: not a piece that goes on from the
  // last one, nor one that may end inside a run that the next goes on with.
  if (!continuing && !(more && EndsInWordByte(text))) {
    if (text.size() <= kShortText) {
      // Written in place; if the text turns out not to be plain, nothing is.
      bool plain = true;
      caseconv::base::AppendWritten(out, 2 * text.size() + kStoreSlack, [&](char* begin, char*) {
        char* const end = WriteIfShortPlain(begin, text, shape, progress.afterWord);
        plain = end != nullptr;
        return plain ? end : begin;
      });
      if (plain) return;
    } else if (IsPlainAscii(text)) {
      AppendPlainAscii(out, text, shape, progress.afterWord);
      return;
    }
  }

  // A word continued from the last piece goes on in its form and case state.
  WordCase wordCase{!continuing, continuing && progress.casedBefore};
  // Writes text[from, to) as a word, or as the rest of the continued one.
  const auto emit = [&](std::size_t from, std::size_t to, bool continued) {
    if (!continued) {
      if (progress.afterWord && shape.joiner != '\0') out.push_back(shape.joiner);
      progress.firstWord = !progress.afterWord;
      wordCase = WordCase{};
    }
    AppendWord(out, text.substr(from, to - from), progress.firstWord ? shape.first : shape.rest,
               shape.keepsApostrophes, wordCase);
    progress.afterWord = true;
  };

  std::size_t pos = 0;
  bool continues = continuing;  // the run at pos began in an earlier piece
  while (pos < text.size()) {
    if (!continues) {
      if (const std::size_t ascii = AsciiRunLength(text, pos); ascii != 0) {
        // A run bounded by separators is a plain-ASCII text of its own; an
        // apostrophe after it may join, a mark or letter above ASCII would
        // continue it, and so may the next piece.
        const std::size_t end = pos + ascii;
        const bool bounded =
            end < text.size()
                ? static_cast<unsigned char>(text[end]) < 0x80 &&
                      kAsciiClass[static_cast<unsigned char>(text[end])] == Class::kSeparator
                : !more;
        if (bounded) {
          AppendPlainAscii(out, text.substr(pos, ascii), shape, progress.afterWord);
          pos = end;
          continue;
        }
      }
    }
    Unit unit = Read(text, pos);
    if (continues ? unit.cls == Class::kSeparator : !InWord(unit.cls)) {
      continues = false;
      pos += unit.width;
      continue;
    }
    // A run of word characters and joining apostrophes.
    std::size_t wordStart = pos;
    Class previous = continues ? progress.previous : Class::kSeparator;  // the last no mark
    bool reachedEnd = false;
    for (;;) {
      const std::size_t next = pos + unit.width;
      if (unit.cls == Class::kApostrophe) {
        // Joins only after a letter (marks between allowed), before a letter.
        if (!IsLetter(previous) || next >= text.size() || !IsLetter(Read(text, next).cls)) break;
        if (shape.keepsApostrophes) previous = Class::kApostrophe;
      } else {
        if ((pos != wordStart || continues) && StartsWordInRun(previous, unit.cls, [&] {
              return NextBase(text, next, shape.keepsApostrophes);
            })) {
          emit(wordStart, pos, continues);
          continues = false;
          wordStart = pos;
        }
        if (unit.cls != Class::kMark) previous = unit.cls;
      }
      pos = next;
      if (pos >= text.size()) {
        reachedEnd = true;
        break;
      }
      unit = Read(text, pos);
      if (unit.cls == Class::kSeparator) break;
    }
    emit(wordStart, pos, continues);
    continues = false;
    if (reachedEnd && more) {
      progress.inRun = true;
      progress.previous = previous;
      progress.casedBefore = wordCase.casedBefore;
    }
  }
}

std::size_t ConvertiblePrefix(std::string_view text, const Progress& progress,
                              std::size_t from) noexcept {
  std::size_t prefix = 0;
  // From the first code point that starts at or after `from`. What came
  // before it is unknown after a later `from`: a mark, which might follow a
  // letter, is the safe guess.
  std::size_t pos = from;
  while (pos != 0 && pos < text.size() && !utf8::IsCodePointBoundary(text, pos)) ++pos;
  Class before = pos != 0 ? Class::kMark : progress.inRun ? progress.previous : Class::kSeparator;
  while (pos < text.size()) {
    const Unit unit = Read(text, pos);
    pos += unit.width;
    if (unit.cls == Class::kSeparator) {
      prefix = pos;
    } else if (unit.cls == Class::kApostrophe) {
      // An apostrophe after anything but a letter or mark is outside a run;
      // one before anything but a letter ends it.
      if ((!IsLetter(before) && before != Class::kMark) ||
          (pos < text.size() && !IsLetter(Read(text, pos).cls))) {
        prefix = pos;
      }
    }
    before = unit.cls;
  }
  return prefix;
}

std::size_t CutInRun(std::string_view text) noexcept {
  // The last few code points suffice for a run of letters or digits: a
  // longer search would find a cut only in text of marks and the like.
  constexpr std::size_t kSearchBytes = 64;
  const std::size_t stop = text.size() > kSearchBytes ? text.size() - kSearchBytes : 0;
  for (std::size_t pos = text.size(); pos-- > stop;) {
    if (pos != 0 && !utf8::IsCodePointBoundary(text, pos)) continue;
    const Unit unit = Read(text, pos);
    if (CanCutAfter(unit, text, pos + unit.width)) return pos + unit.width;
  }
  return 0;
}

}  // namespace styles::internal
