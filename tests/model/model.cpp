/*
 * Turns UTF-8 bytes into code points and back, and builds word conversions on top of that.
 * DecodeAt is the base: Decode, IsWellFormed and LCFirst step through text by the width it
 * returns, so they agree on where an ill-formed byte ends. UCWords decodes, maps and re-encodes
 * with the tables behind Reference(), and Studly and Camel stack further passes on it.
 */
#include "tests/model/model.hpp"

#include <algorithm>

#include "tests/model/unicode_reference.hpp"

namespace model {

// Requires pos < bytes.size(), as the lead byte is read unchecked.
CodePoint DecodeAt(std::string_view bytes, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
  const unsigned char lead = byte(0);
  std::size_t width;
  char32_t value;
  char32_t smallest;
  if (lead <= 0x7F) return {lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    width = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  // Tested before any continuation byte is read, so the loop stays inside the text.
  if (bytes.size() - pos < width) return {0xFFFD, 1};
  for (std::size_t i = 1; i < width; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0xFFFD, 1};
    value = value << 6 | (byte(i) & 0x3Fu);
  }
  // C0 AF gives 0x2F, below the two-byte minimum 0x80, so only C0 is consumed and AF is then
  // decoded by itself.
  const bool shortest = value >= smallest;
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (!shortest || surrogate || value > 0x10FFFF) return {0xFFFD, 1};
  return {value, width};
}

std::vector<char32_t> Decode(std::string_view bytes) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePoint cp = DecodeAt(bytes, pos);
    out.push_back(cp.value);
    pos += cp.width;
  }
  return out;
}

// U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Values above 0x10FFFF are not checked
// for.
std::string Encode(char32_t value) {
  std::string out;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | value >> 6);
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | value >> 12);
    out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | value >> 18);
    out += static_cast<char>(0x80 | (value >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
  return out;
}

bool IsWellFormed(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePoint cp = DecodeAt(bytes, pos);
    // U+FFFD read from its own three bytes is well-formed; from one byte it is not.
    if (cp.value == 0xFFFD && cp.width == 1) return false;
    pos += cp.width;
  }
  return true;
}

// Underscore does not separate, so UCWords turns "a_b-c" into "A_b-C".
bool IsSeparator(char32_t value) {
  if (value < 0x80) {
    const bool digit = value >= U'0' && value <= U'9';
    const bool letter = (value >= U'a' && value <= U'z') || (value >= U'A' && value <= U'Z');
    return !(digit || letter || value == U'_');
  }
  const UnicodeReference& ref = Reference();
  if (ref.letter[value] || ref.decimalNumber[value]) return false;
  return ref.whiteSpace[value];
}

std::string UCWords(std::string_view text) {
  const UnicodeReference& ref = Reference();
  std::string out;
  // A space before the text makes its first code point a word start.
  char32_t previous = U' ';
  for (const char32_t cp : Decode(text)) {
    out += Encode(IsSeparator(previous) ? ref.title[cp] : cp);
    previous = cp;
  }
  return out;
}

std::string Studly(std::string_view text) {
  std::string spaced(text);
  // Both become spaces, so that UCWords sees a word start and the erase removes them:
  // "foo_bar-baz" ends as "FooBarBaz". Tabs and other white space remain.
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  std::string titled = UCWords(spaced);
  titled.erase(std::remove(titled.begin(), titled.end(), ' '), titled.end());
  return titled;
}

std::string LCFirst(std::string_view text) {
  if (text.empty()) return {};
  const CodePoint first = DecodeAt(text, 0);
  // Only the first code point is re-encoded; later bytes are copied as they are, ill-formed ones
  // included.
  return Encode(Reference().lower[first.value]) + std::string(text.substr(first.width));
}

std::string Camel(std::string_view text) { return LCFirst(Studly(text)); }

}  // namespace model
