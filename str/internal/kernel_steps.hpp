// What every kernel of the conversion core shares: the two conversions, the
// ASCII separators, and the step that converts code points one at a time,
// which each vector kernel falls back on where a block holds a byte above
// ASCII. Internal.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/utf8.hpp"
#include "str/internal/core.hpp"
#include "str/internal/separator.hpp"
#include "unicode/properties.hpp"

namespace str::internal {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;
using caseconv::base::kStoreSlack;

// The two conversions of the core: UCWords, and what Studly computes on a miss.
enum class Conversion { kUCWords, kStudly };

constexpr bool IsRemovedInStudly(unsigned char byte) {
  return byte == ' ' || byte == '-' || byte == '_';
}

// For Studly, hyphens and underscores act as spaces, and all three are
// dropped while reading. That equals dropping the spaces from the
// title-cased text because no code point title-cases to a space.
template <Conversion conversion>
inline constexpr std::array<bool, 128> kAsciiSeparator = [] {
  std::array<bool, 128> table{};
  for (char32_t c = 0; c < 128; ++c) {
    table[c] = IsSeparator(c) || (conversion == Conversion::kStudly && c == U'_');
  }
  return table;
}();

// The vector kernels' word bytes by nibble, for byte-shuffle look-ups: an
// ASCII byte is a word byte when the entries of its low and its high nibble
// share a bit. Bit 0 digits, bit 1 letters in 0x41..0x4F and 0x61..0x6F,
// bit 2 letters in 0x50..0x5A and 0x70..0x7A, bit 3 the underscore (a word
// byte for UCWords only).
inline constexpr std::array<std::uint8_t, 16> kWordByLowNibble = {5, 7, 7, 7, 7, 7, 7, 7,
                                                                  7, 7, 6, 2, 2, 2, 2, 10};
template <Conversion conversion>
inline constexpr std::array<std::uint8_t, 16> kWordByHighNibble = {
    0, 0, 0, 1, 2, conversion == Conversion::kUCWords ? 12 : 4, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0};

template <Conversion conversion>
constexpr bool NibblesGiveTheSeparators() {
  for (std::size_t c = 0; c < 128; ++c) {
    const bool word = (kWordByLowNibble[c & 0x0F] & kWordByHighNibble<conversion>[c >> 4]) != 0;
    if (word == kAsciiSeparator<conversion>[c]) return false;
  }
  return true;
}
static_assert(NibblesGiveTheSeparators<Conversion::kUCWords>() &&
              NibblesGiveTheSeparators<Conversion::kStudly>());

// The word state before text[pos]: the separator test of the byte before
// it when that is ASCII; otherwise `wordStart`, the state carried along.
template <Conversion conversion>
inline bool WordStateAt(std::string_view text, std::size_t pos, bool wordStart) noexcept {
  if (pos == 0) return wordStart;
  const auto before = static_cast<unsigned char>(text[pos - 1]);
  return before < 0x80 ? kAsciiSeparator<conversion>[before] : wordStart;
}

// The step of the portable kernel and of the 16-byte vector kernels.
inline constexpr std::size_t kBlock = 16;

// Converts code points from `pos` until at least `stop`, one at a time:
// ASCII inline, the rest through the decoder and the Unicode tables.
// Returns the position reached (a code point may run past `stop`).
template <Conversion conversion>
inline std::size_t ScalarRun(std::string_view text, std::size_t pos, std::size_t stop,
                             bool& wordStart, char*& outAt) {
  char* at = outAt;
  bool start = wordStart;
  while (pos < stop) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      if (conversion == Conversion::kStudly && IsRemovedInStudly(byte)) {
        start = true;
        continue;
      }
      const bool upper = start && byte >= 'a' && byte <= 'z';
      *at++ = static_cast<char>(byte - (upper ? 0x20 : 0));
      start = kAsciiSeparator<conversion>[byte];
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
    const char32_t cp = decoded.codePoint;
    if (decoded.width == 1) {
      // An ill-formed byte: U+FFFD, which has no title-case form and does not end a word.
      *at++ = '\xEF';
      *at++ = '\xBF';
      *at++ = '\xBD';
    } else if (const char32_t title = start ? unicode::ToTitle(cp) : cp; title != cp) {
      at = utf8::Encode(at, title);
    } else {
      // Copy the well-formed bytes as they are: one 4-byte move where the
      // input has 4 bytes left (the output always has room to spare).
      const char* from = text.data() + pos;
      if (text.size() - pos >= 4) {
        std::memcpy(at, from, 4);
      } else {
        std::memcpy(at, from, decoded.width);
      }
      at += decoded.width;
    }
    start = IsSeparator(cp);
    pos += decoded.width;
  }
  outAt = at;
  wordStart = start;
  return pos;
}

// Each kernel converts `text` from `pos` into [at, outEnd) while a step's
// room (kStoreSlack) is left, and returns the position reached; with
// WriteRoom of what is left, it reaches the end. `wordStart` is the word
// state before `pos`, and after the position reached.
template <Conversion conversion>
inline std::size_t RunScalar(std::string_view text, std::size_t pos, char*& outAt, char* outEnd,
                             bool& wordStartInOut) {
  char* at = outAt;
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  while (pos < text.size() && outEnd - at >= static_cast<std::ptrdiff_t>(kStoreSlack)) {
    const std::size_t stop = text.size() - pos < kBlock ? text.size() : pos + kBlock;
    pos = ScalarRun<conversion>(text, pos, stop, wordStart, at);
  }
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

template <Conversion conversion>
std::size_t RunSse2(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart);
template <Conversion conversion>
std::size_t RunSsse3(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                     bool& wordStart);
template <Conversion conversion>
std::size_t RunAvx2(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart);
template <Conversion conversion>
std::size_t RunNeon(std::string_view text, std::size_t pos, char*& at, char* outEnd,
                    bool& wordStart);

// A whole text of fewer than 32 ASCII bytes, the common identifier, in one
// AVX2 block to `out` (WriteRoom of its size); nullptr, and nothing written,
// when it has a byte above ASCII.
template <Conversion conversion>
char* WriteShortAsciiAvx2(char* out, std::string_view text, bool& wordStart);

}  // namespace str::internal
