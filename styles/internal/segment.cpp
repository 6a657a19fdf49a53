#include "styles/internal/segment.hpp"

#include <vector>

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

// Whether text holds at most `limit` code points, apostrophes aside.
bool CodePointsUpTo(std::string_view text, std::size_t limit) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Unit unit = Read(text, pos);
    if (unit.cls != Class::kApostrophe && ++count > limit) return false;
    pos += unit.width;
  }
  return true;
}

// Whether nothing after the code point `unit`, which ends at `end` in text,
// can change how the text up to `end` converts (see CutInRun).
bool CanCutAfter(const Unit& unit, std::string_view text, std::size_t end) noexcept {
  // Never between a letter and its marks: the conditions of the
  // language-specific mappings read them together.
  if (end >= text.size() || Read(text, end).cls == Class::kMark) return false;
  switch (unit.cls) {
    case Class::kLower:
    case Class::kOtherLetter:
    case Class::kDigit:
    case Class::kReplacement:
      break;
    case Class::kUpper:
    case Class::kTitle: {
      const Class next = Read(text, end).cls;  // present, and no mark (above)
      if (next == Class::kLower || !InWord(next)) return false;
      break;
    }
    default:
      return false;
  }
  return !unicode::IsCaseIgnorable(unit.codePoint) &&
         unit.codePoint != unicode::tables::kCapitalSigma;
}

}  // namespace

namespace {

// Finds the words of text, from where `progress` stands, and hands each to
// the sink: sink.Word(from, to, continued), `continued` when it goes on
// with a word of an earlier piece; sink.PlainRun(from, to) for a run of
// ASCII letters and digits bounded by separators, when the sink takes
// those whole (sink.TakesPlainRuns()). Leaves `progress` where the text
// ends.
//
// With acronyms to match, a word that reaches the end of a piece that more
// follows, and is short enough to be one, is not handed over: Segment
// returns where it starts, with `progress` standing before it, so that it is
// judged whole with the next piece. Otherwise it returns text.size().
template <class Sink>
std::size_t Segment(std::string_view text, const Shape& shape, Progress& progress, bool more,
                    bool continuing, Sink& sink) {
  std::size_t pos = 0;
  bool continues = continuing;  // the run at pos began in an earlier piece
  while (pos < text.size()) {
    if (!continues && sink.TakesPlainRuns()) {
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
          sink.PlainRun(pos, end);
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
    bool wordStartsRun = !continues;  // and where the word began: the run's start, or
    Class beforeWord = previous;      // after a code point of this class
    bool reachedEnd = false;
    for (;;) {
      const std::size_t next = pos + unit.width;
      if (unit.cls == Class::kApostrophe) {
        // Joins only after a letter (marks between allowed), before a letter.
        if (!IsLetter(previous) || next >= text.size() || !IsLetter(Read(text, next).cls)) break;
        if (shape.keepsApostrophes) previous = Class::kApostrophe;
      } else {
        if ((pos != wordStart || continues) &&
            StartsWordInRun(
                previous, unit.cls, [&] { return NextBase(text, next, shape.keepsApostrophes); },
                shape.separateNumbers)) {
          sink.Word(wordStart, pos, continues);
          continues = false;
          wordStart = pos;
          wordStartsRun = false;
          beforeWord = previous;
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
    if (reachedEnd && more && !continues && shape.acronyms != nullptr &&
        CodePointsUpTo(text.substr(wordStart), shape.acronyms->LongestMatch())) {
      progress.inRun = !wordStartsRun;
      progress.previous = beforeWord;
      progress.casedBefore = false;
      return wordStart;
    }
    sink.Word(wordStart, pos, continues);
    continues = false;
    if (reachedEnd && more) {
      progress.inRun = true;
      progress.previous = previous;
      progress.casedBefore = sink.CasedBefore();
    }
  }
  return text.size();
}

// Writes each word in its form, with the joiner between words.
class WordWriter {
 public:
  WordWriter(std::string& out, std::string_view text, const Shape& shape, Progress& progress,
             bool continuing)
      : out_(out),
        text_(text),
        shape_(shape),
        progress_(progress),
        wordCase_{!continuing, continuing && progress.casedBefore},
        wordForm_(progress.firstWord ? shape.first : shape.rest) {}

  void Word(std::size_t from, std::size_t to, bool continued) {
    if (!continued) {
      if (progress_.afterWord) {
        if (shape_.longJoiner) {
          out_.append(shape_.joinerText);
        } else if (shape_.joiner != '\0') {
          out_.push_back(shape_.joiner);
        }
      }
      progress_.firstWord = !progress_.afterWord;
      wordCase_ = WordCase{};
      const std::string_view word = text_.substr(from, to - from);
      const Form form = progress_.firstWord ? shape_.first : shape_.rest;
      wordForm_ = shape_.acronyms != nullptr && shape_.acronyms->Contains(word)
                      ? AcronymForm(shape_, form)
                      : form;
    }
    AppendWord(out_, text_.substr(from, to - from), wordForm_, shape_.keepsApostrophes, wordCase_,
               shape_.locale);
    progress_.afterWord = true;
  }

  // The plain writers write one-byte joiners only.
  [[nodiscard]] bool TakesPlainRuns() const noexcept { return PlainWritersFit(shape_); }
  void PlainRun(std::size_t from, std::size_t to) {
    AppendPlainAscii(out_, text_.substr(from, to - from), shape_, progress_.afterWord);
  }

  [[nodiscard]] bool CasedBefore() const noexcept { return wordCase_.casedBefore; }

 private:
  std::string& out_;
  std::string_view text_;
  const Shape& shape_;
  Progress& progress_;
  WordCase wordCase_;
  Form wordForm_ = Form::kLower;  // of the word being written
};

// Collects each word's range, a trailing apostrophe (which a split leaves
// between two words) left out.
class WordCollector {
 public:
  WordCollector(std::string_view text, std::vector<std::string_view>& words)
      : text_(text), words_(words) {}

  void Word(std::size_t from, std::size_t to, bool /*continued*/) {
    std::string_view word = text_.substr(from, to - from);
    while (!word.empty()) {
      if (word.back() == '\'') {
        word.remove_suffix(1);
      } else if (word.size() >= 3 && word.substr(word.size() - 3) == "\u2019") {
        word.remove_suffix(3);
      } else {
        break;
      }
    }
    if (!word.empty()) words_.push_back(word);
  }
  [[nodiscard]] static bool TakesPlainRuns() noexcept { return false; }
  void PlainRun(std::size_t, std::size_t) {}
  [[nodiscard]] static bool CasedBefore() noexcept { return false; }

 private:
  std::string_view text_;
  std::vector<std::string_view>& words_;
};

}  // namespace

std::size_t AppendWords(std::string& out, std::string_view text, const Shape& shape,
                        Progress& progress, bool more) {
  if (text.empty()) {
    if (!more) progress.inRun = false;
    return 0;
  }
  const bool continuing = progress.inRun;
  progress.inRun = false;
  // The plain writers convert texts whole: not a piece that goes on from the
  // last one, nor one that may end inside a run that the next goes on with,
  // nor with a joiner they cannot write.
  if (!continuing && !(more && EndsInWordByte(text)) && PlainWritersFit(shape)) {
    if (text.size() <= kShortText) {
      // Written in place; if the text turns out not to be plain, nothing is.
      bool plain = true;
      caseconv::base::AppendWritten(out, 2 * text.size() + kStoreSlack, [&](char* begin, char*) {
        char* const end = WriteIfShortPlain(begin, text, shape, progress.afterWord);
        plain = end != nullptr;
        return plain ? end : begin;
      });
      if (plain) return text.size();
    } else if (IsPlainAscii(text)) {
      AppendPlainAscii(out, text, shape, progress.afterWord);
      return text.size();
    }
  }
  WordWriter writer(out, text, shape, progress, continuing);
  return Segment(text, shape, progress, more, continuing, writer);
}

void CollectWords(std::string_view text, const Shape& shape, std::vector<std::string_view>& words) {
  Progress progress;
  WordCollector collector(text, words);
  Segment(text, shape, progress, false, false, collector);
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
