#include "styles/styles.hpp"

#include <array>
#include <cstdint>

#include "styles/pieces.hpp"
#include "unicode/style_properties.hpp"
#include "utf8/utf8.hpp"

namespace styles {
namespace {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;
using unicode::Kind;

// What a code point is to the segmentation.
enum class Class : std::uint8_t {
  kSeparator,
  kApostrophe,   // joins two letters, else separates
  kUpper,        // Lu
  kLower,        // Ll
  kTitle,        // Lt
  kOtherLetter,  // Lm, Lo
  kMark,
  kDigit,
  kReplacement,  // U+FFFD: a word character that is no letter
};

constexpr bool IsLetter(Class c) noexcept {
  return c == Class::kUpper || c == Class::kLower || c == Class::kTitle || c == Class::kOtherLetter;
}
constexpr bool InWord(Class c) noexcept {
  return c != Class::kSeparator && c != Class::kApostrophe;
}

constexpr Class ClassOfKind(Kind kind) noexcept {
  switch (kind) {
    case Kind::kUpper:
      return Class::kUpper;
    case Kind::kLower:
      return Class::kLower;
    case Kind::kTitle:
      return Class::kTitle;
    case Kind::kOtherLetter:
      return Class::kOtherLetter;
    case Kind::kMark:
      return Class::kMark;
    case Kind::kDigit:
      return Class::kDigit;
    case Kind::kOther:
      break;
  }
  return Class::kSeparator;
}

constexpr std::array<Class, 128> kAsciiClass = [] {
  std::array<Class, 128> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    classes[c] = c >= 'A' && c <= 'Z'   ? Class::kUpper
                 : c >= 'a' && c <= 'z' ? Class::kLower
                 : c >= '0' && c <= '9' ? Class::kDigit
                 : c == '\''            ? Class::kApostrophe
                                        : Class::kSeparator;
  }
  return classes;
}();

struct Unit {
  char32_t codePoint;
  std::size_t width;
  Class cls;
};

inline Unit Read(std::string_view text, std::size_t pos) noexcept {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return {byte, 1, kAsciiClass[byte]};
  const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
  const char32_t cp = decoded.codePoint;
  const Class cls = cp == utf8::kReplacement ? Class::kReplacement
                    : cp == U'\u2019'        ? Class::kApostrophe
                                             : ClassOfKind(unicode::KindOf(cp));
  return {cp, decoded.width, cls};
}

enum class Form : std::uint8_t { kLower, kUpper, kCapital };

struct Shape {
  char joiner;  // '\0': none
  Form first;   // the first word's form
  Form rest;
};

constexpr Shape ShapeOf(Style style) noexcept {
  switch (style) {
    case Style::kSnake:
      return {'_', Form::kLower, Form::kLower};
    case Style::kKebab:
      return {'-', Form::kLower, Form::kLower};
    case Style::kConstant:
      return {'_', Form::kUpper, Form::kUpper};
    case Style::kCamel:
      return {'\0', Form::kLower, Form::kCapital};
    case Style::kPascal:
      return {'\0', Form::kCapital, Form::kCapital};
    case Style::kTrain:
      return {'-', Form::kCapital, Form::kCapital};
    case Style::kTitle:
      return {' ', Form::kCapital, Form::kCapital};
  }
  return {'_', Form::kLower, Form::kLower};
}

void AppendMapping(std::string& out, const unicode::Mapping& mapping) {
  char bytes[4 * unicode::tables::kMaxFullMapping];
  char* end = bytes;
  for (std::size_t i = 0; i < mapping.length; ++i) end = utf8::Encode(end, mapping.codePoints[i]);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
}

// Whether, after position pos of the word, a cased letter follows with only
// case-ignorable code points before it (the "after" half of Final_Sigma).
bool CasedFollows(std::string_view word, std::size_t pos) noexcept {
  while (pos < word.size()) {
    const Unit unit = Read(word, pos);
    if (unicode::IsCased(unit.codePoint)) return true;
    if (!unicode::IsCaseIgnorable(unit.codePoint)) return false;
    pos += unit.width;
  }
  return false;
}

// Writes one word in a form. Apostrophes inside a word are joining ones:
// Title keeps them, the other styles drop them.
void AppendWord(std::string& out, std::string_view word, Form form, bool keepApostrophes) {
  bool casedBefore = false;  // a cased letter, then only case-ignorables
  bool first = true;
  for (std::size_t pos = 0; pos < word.size();) {
    const auto byte = static_cast<unsigned char>(word[pos]);
    if (byte < 0x80) {
      // ASCII letters are cased, digits neither cased nor case-ignorable,
      // the apostrophe case-ignorable.
      char c = static_cast<char>(byte);
      if (c == '\'') {
        if (keepApostrophes) out.push_back(c);
      } else {
        const bool upper = form == Form::kUpper || (form == Form::kCapital && first);
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        out.push_back(c);
        casedBefore = c > '9';
      }
      first = false;
      ++pos;
      continue;
    }
    const Unit unit = Read(word, pos);
    pos += unit.width;
    const char32_t cp = unit.codePoint;
    if (unit.cls == Class::kApostrophe) {
      if (keepApostrophes) AppendMapping(out, {1, {cp}});
      first = false;
      continue;
    }
    if (form == Form::kUpper) {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kUpper));
    } else if (form == Form::kCapital && first) {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kTitle));
    } else if (cp == unicode::tables::kCapitalSigma && casedBefore && !CasedFollows(word, pos)) {
      AppendMapping(out, {1, {unicode::tables::kFinalSmallSigma}});
    } else {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kLower));
    }
    if (unicode::IsCased(cp)) {
      casedBefore = true;
    } else if (!unicode::IsCaseIgnorable(cp)) {
      casedBefore = false;
    }
    first = false;
  }
}

// The class of the code point at pos, skipping marks and, unless Title,
// apostrophes that join (they are dropped, so the case rules see past them).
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

}  // namespace

namespace detail {

void AppendWords(std::string& out, std::string_view text, Style style, bool& afterWord) {
  const Shape shape = ShapeOf(style);
  const bool keepApostrophes = style == Style::kTitle;
  const auto emit = [&](std::size_t from, std::size_t to) {
    if (afterWord && shape.joiner != '\0') out.push_back(shape.joiner);
    AppendWord(out, text.substr(from, to - from), afterWord ? shape.rest : shape.first,
               keepApostrophes);
    afterWord = true;
  };
  out.reserve(out.size() + text.size() + 16);
  std::size_t pos = 0;
  while (pos < text.size()) {
    Unit unit = Read(text, pos);
    if (!InWord(unit.cls)) {
      pos += unit.width;
      continue;
    }
    // A run of word characters and joining apostrophes.
    std::size_t wordStart = pos;
    Class previous = Class::kSeparator;  // the last code point that is no mark
    for (;;) {
      const std::size_t next = pos + unit.width;
      if (unit.cls == Class::kApostrophe) {
        // Joins only after a letter (marks between allowed), before a letter.
        if (!IsLetter(previous) || next >= text.size() || !IsLetter(Read(text, next).cls)) break;
        if (keepApostrophes) previous = Class::kApostrophe;
      } else {
        if ((unit.cls == Class::kUpper || unit.cls == Class::kTitle) && pos != wordStart &&
            (previous == Class::kLower || previous == Class::kDigit ||
             (previous == Class::kUpper &&
              NextBase(text, next, keepApostrophes) == Class::kLower))) {
          emit(wordStart, pos);
          wordStart = pos;
        }
        if (unit.cls != Class::kMark) previous = unit.cls;
      }
      pos = next;
      if (pos >= text.size()) break;
      unit = Read(text, pos);
      if (unit.cls == Class::kSeparator) break;
    }
    emit(wordStart, pos);
  }
}

std::size_t ConvertiblePrefix(std::string_view text, std::size_t from) noexcept {
  std::size_t prefix = 0;
  for (std::size_t pos = from; pos < text.size();) {
    const Unit unit = Read(text, pos);
    pos += unit.width;
    if (unit.cls == Class::kSeparator) prefix = pos;
  }
  return prefix;
}

}  // namespace detail

void AppendTo(std::string& out, std::string_view text, Style style) {
  bool afterWord = false;
  detail::AppendWords(out, text, style, afterWord);
}

std::string Convert(std::string_view text, Style style) {
  std::string out;
  AppendTo(out, text, style);
  return out;
}

std::string Snake(std::string_view text) { return Convert(text, Style::kSnake); }
std::string Kebab(std::string_view text) { return Convert(text, Style::kKebab); }
std::string Constant(std::string_view text) { return Convert(text, Style::kConstant); }
std::string Camel(std::string_view text) { return Convert(text, Style::kCamel); }
std::string Pascal(std::string_view text) { return Convert(text, Style::kPascal); }
std::string Train(std::string_view text) { return Convert(text, Style::kTrain); }
std::string Title(std::string_view text) { return Convert(text, Style::kTitle); }

}  // namespace styles
