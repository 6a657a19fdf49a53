/*
 * Turns a name into one shell word in two passes over its code points. The first pass classifies
 * each code point and picks the form: the name unchanged, one double-quoted string, or a chain of
 * pieces. The second pass runs only for the chain, switching between '...', \' and $'...' as the
 * characters demand. The pieces touch, so a shell joins them back into one word.
 */
#include "cli/shell_quote.hpp"

#include <cstddef>

#include "base/utf8.hpp"

namespace cli {
namespace {

namespace utf8 = caseconv::utf8;

// An ill-formed byte decodes as a one-byte U+FFFD; the real one takes three.
bool IsWellFormed(const utf8::Decoded& decoded) {
  return decoded.codePoint != utf8::kReplacement || decoded.width != 1;
}

// How each code point of a name is written.
enum class Kind { kPlain, kSpecial, kUnprintable };

// Ill-formed input is tested first, since its code point is U+FFFD and would otherwise pass as
// plain. Well-formed code points from U+00A0 up are plain.
Kind KindOf(char32_t codePoint, bool wellFormed) {
  if (!wellFormed || codePoint < 0x20 || codePoint == 0x7F ||
      (codePoint >= 0x80 && codePoint < 0xA0)) {
    return Kind::kUnprintable;
  }
  if (codePoint < 0x80 &&
      std::string_view(" !\"#$&'()*;<>?[\\]^`{|}~").find(static_cast<char>(codePoint)) !=
          std::string_view::npos) {
    return Kind::kSpecial;
  }
  return Kind::kPlain;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // Three octal digits, high bits first: 0x1B gives 0, 3, 3, written \033.
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string ShellQuote(std::string_view name, bool always) {
  bool special = always || name.empty();
  bool unprintable = false;
  bool doubleQuotable = true;  // no byte a double-quoted word would change
  bool singleQuote = false;
  for (std::size_t pos = 0; pos < name.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
    const bool wellFormed = IsWellFormed(decoded);
    switch (KindOf(decoded.codePoint, wellFormed)) {
      case Kind::kPlain:
        break;
      case Kind::kSpecial:
        special = true;
        break;
      case Kind::kUnprintable:
        unprintable = true;
        break;
    }
    // The lead byte is enough here: the bytes sought are ASCII, which never occur inside a
    // multi-byte sequence.
    const char c = name[pos];
    singleQuote = singleQuote || c == '\'';
    doubleQuotable =
        doubleQuotable && std::string_view("\"$`\\!").find(c) == std::string_view::npos;
    pos += decoded.width;
  }
  if (!special && !unprintable) return std::string(name);
  // As a shell writes it: "it's" rather than 'it'\''s'.
  if (!unprintable && singleQuote && doubleQuotable) {
    std::string quoted(1, '"');
    quoted.append(name);
    quoted += '"';
    return quoted;
  }

  std::string out;
  bool inQuotes = false;   // inside '...'
  bool inEscapes = false;  // inside $'...'
  // Ends whichever quote is open; does nothing when none is.
  const auto close = [&] {
    if (inQuotes || inEscapes) out += '\'';
    inQuotes = inEscapes = false;
  };
  for (std::size_t pos = 0; pos < name.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
    const bool wellFormed = IsWellFormed(decoded);
    const std::size_t width = decoded.width;
    if (KindOf(decoded.codePoint, wellFormed) == Kind::kUnprintable) {
      if (!inEscapes) {
        close();
        out += "$'";
        inEscapes = true;
      }
      // Escapes go byte by byte, so U+0085 becomes \302\205.
      for (std::size_t i = 0; i < width; ++i) {
        AppendEscaped(out, static_cast<unsigned char>(name[pos + i]));
      }
    } else if (name[pos] == '\'') {
      // Nothing can escape a quote inside '...', so it is written between pieces: a'b" becomes
      // 'a'\''b"'.
      close();
      out += "\\'";
    } else {
      if (!inQuotes) {
        close();
        out += '\'';
        inQuotes = true;
      }
      out.append(name.substr(pos, width));
    }
    pos += width;
  }
  close();
  // Only an empty name leaves nothing written.
  return out.empty() ? "''" : out;
}

}  // namespace cli
