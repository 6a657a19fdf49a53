// Where the str conversions start a word: after a separator. Internal.

#pragma once

#include "unicode/properties.hpp"

namespace str::internal {

namespace unicode = caseconv::unicode;

// Whether a word starts after this code point. In ASCII only letters, digits
// and the underscore continue a word; above it, letters and decimal digits
// continue one, white space ends one, and everything else (punctuation,
// symbols, marks, U+FFFD) continues one too.
constexpr bool IsSeparator(char32_t codePoint) noexcept {
  if (codePoint < 0x80) {
    return !(unicode::IsLetter(codePoint) || unicode::IsDecimalNumber(codePoint) ||
             codePoint == U'_');
  }
  if (codePoint >= unicode::tables::kSeparatorLimit) return false;
  return (unicode::tables::kSeparatorBits[codePoint / 64] >> (codePoint % 64) & 1) != 0;
}

}  // namespace str::internal
