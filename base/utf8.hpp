// UTF-8 decoding and encoding with a one-byte error rule: wherever the bytes
// do not start a well-formed sequence (shortest form, no surrogates, at most
// U+10FFFF), that single byte reads as U+FFFD and decoding resumes at the next
// byte. Every byte string therefore decodes, and ill-formed input never makes
// a reader skip or swallow well-formed text after it.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace caseconv::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t codePoint;
  std::size_t width;  // bytes consumed: 1 to 4
};

namespace detail {

constexpr unsigned char ByteAt(std::string_view text, std::size_t pos) noexcept {
  return static_cast<unsigned char>(text[pos]);
}

constexpr bool IsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace detail

// Decodes the code point that starts at text[pos]; pos must be < text.size().
// Reads no byte at or past text.size().
constexpr Decoded DecodeAt(std::string_view text, std::size_t pos) noexcept {
  using detail::ByteAt;
  using detail::IsContinuation;
  constexpr Decoded kInvalid{kReplacement, 1};

  const unsigned char lead = ByteAt(text, pos);
  if (lead < 0x80) return {lead, 1};
  const std::size_t left = text.size() - pos;

  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !IsContinuation(ByteAt(text, pos + 1))) return kInvalid;
    return {(char32_t{lead} & 0x1F) << 6 | (char32_t{ByteAt(text, pos + 1)} & 0x3F), 2};
  }

  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3) return kInvalid;
    const unsigned char second = ByteAt(text, pos + 1);
    // E0 must not be overlong (second >= A0); ED must not reach the surrogates.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (second < low || second > high || !IsContinuation(ByteAt(text, pos + 2))) return kInvalid;
    return {(char32_t{lead} & 0x0F) << 12 | (char32_t{second} & 0x3F) << 6 |
                (char32_t{ByteAt(text, pos + 2)} & 0x3F),
            3};
  }

  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4) return kInvalid;
    const unsigned char second = ByteAt(text, pos + 1);
    // F0 must not be overlong (second >= 90); F4 must stay within U+10FFFF.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high || !IsContinuation(ByteAt(text, pos + 2)) ||
        !IsContinuation(ByteAt(text, pos + 3))) {
      return kInvalid;
    }
    return {(char32_t{lead} & 0x07) << 18 | (char32_t{second} & 0x3F) << 12 |
                (char32_t{ByteAt(text, pos + 2)} & 0x3F) << 6 |
                (char32_t{ByteAt(text, pos + 3)} & 0x3F),
            4};
  }

  // Continuation bytes, C0/C1 (always overlong) and F5..FF (beyond U+10FFFF).
  return kInvalid;
}

// Whether decoding `text` whole starts a code point at `pos` (0 < pos <
// text.size()), judged from the bytes before and at pos alone: a byte that
// is not a continuation byte always starts one, and so does a continuation
// byte with three continuation bytes before it (no sequence is that long).
constexpr bool IsCodePointBoundary(std::string_view text, std::size_t pos) noexcept {
  const auto continuation = [&](std::size_t at) {
    return detail::IsContinuation(detail::ByteAt(text, at));
  };
  if (!continuation(pos)) return true;
  return pos >= 3 && continuation(pos - 1) && continuation(pos - 2) && continuation(pos - 3);
}

// Writes the shortest UTF-8 form of a Unicode scalar value at `at`, which
// has room for 4 bytes; returns the position after it.
inline char* Encode(char* at, char32_t codePoint) noexcept {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (codePoint < 0x80) {
    *at++ = byte(codePoint);
  } else if (codePoint < 0x800) {
    *at++ = byte(0xC0 | codePoint >> 6);
    *at++ = byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *at++ = byte(0xE0 | codePoint >> 12);
    *at++ = byte(0x80 | (codePoint >> 6 & 0x3F));
    *at++ = byte(0x80 | (codePoint & 0x3F));
  } else {
    *at++ = byte(0xF0 | codePoint >> 18);
    *at++ = byte(0x80 | (codePoint >> 12 & 0x3F));
    *at++ = byte(0x80 | (codePoint >> 6 & 0x3F));
    *at++ = byte(0x80 | (codePoint & 0x3F));
  }
  return at;
}

// Appends the shortest UTF-8 form of a Unicode scalar value.
inline void Append(std::string& out, char32_t codePoint) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(Encode(bytes, codePoint) - bytes));
}

}  // namespace caseconv::utf8
