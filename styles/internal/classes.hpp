// What a code point is to the word styles' segmentation, and the rule of
// where a word starts inside a run of word characters, written once for
// the code-point segmentation and the ASCII writers. Internal.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.hpp"
#include "unicode/style_properties.hpp"

namespace styles::internal {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;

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

// Whether a word starts, inside a run, at a code point of class `current`
// whose neighbours are of class `previous` (before it) and next() (after
// it), marks skipped: at an upper- or title-case letter after a lower-case
// letter or a digit, or after an upper-case letter when a lower-case one
// follows (the end of an acronym); with `separateNumbers`, also where a
// letter and a digit meet. next() is asked only when that decides.
template <class Next>
constexpr bool StartsWordInRun(Class previous, Class current, Next next,
                               bool separateNumbers = false) {
  if (separateNumbers && ((IsLetter(previous) && current == Class::kDigit) ||
                          (previous == Class::kDigit && IsLetter(current)))) {
    return true;
  }
  if (current != Class::kUpper && current != Class::kTitle) return false;
  if (previous == Class::kLower || previous == Class::kDigit) return true;
  return previous == Class::kUpper && next() == Class::kLower;
}

constexpr Class ClassOfKind(unicode::Kind kind) noexcept {
  switch (kind) {
    case unicode::Kind::kUpper:
      return Class::kUpper;
    case unicode::Kind::kLower:
      return Class::kLower;
    case unicode::Kind::kTitle:
      return Class::kTitle;
    case unicode::Kind::kOtherLetter:
      return Class::kOtherLetter;
    case unicode::Kind::kMark:
      return Class::kMark;
    case unicode::Kind::kDigit:
      return Class::kDigit;
    case unicode::Kind::kOther:
      break;
  }
  return Class::kSeparator;
}

inline constexpr std::array<Class, 128> kAsciiClass = [] {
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

// The code point at text[pos] (pos < text.size()) and its class.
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

}  // namespace styles::internal
