#include "str/conversion.hpp"

#include <array>
#include <cstddef>

#include "unicode/properties.hpp"
#include "utf8/utf8.hpp"

namespace str::detail {
namespace {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;

constexpr std::array<bool, 128> kAsciiSeparator = [] {
  std::array<bool, 128> table{};
  for (char32_t c = 0; c < 128; ++c) table[c] = unicode::IsSeparator(c);
  return table;
}();

constexpr char kReplacementBytes[] = "\xEF\xBF\xBD";

enum class Style { kUCWords, kStudly };

// One pass over the text. For Studly, hyphens and underscores act as spaces
// and spaces are dropped; no code point title-cases to a space, so dropping
// them while reading is the same as dropping them from the title-cased text.
template <Style style>
std::string TitleCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool wordStart = true;  // the text begins as if after a space
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (style == Style::kStudly && (byte == ' ' || byte == '-' || byte == '_')) {
        wordStart = true;
      } else {
        const bool lower = byte >= 'a' && byte <= 'z';
        out.push_back(static_cast<char>(wordStart && lower ? byte - 0x20 : byte));
        wordStart = kAsciiSeparator[byte];
      }
      ++pos;
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
    if (decoded.width == 1) {
      // An ill-formed byte: U+FFFD, which has no title-case form and does not end a word.
      out.append(kReplacementBytes, 3);
    } else if (const char32_t title = unicode::ToTitle(decoded.codePoint);
               wordStart && title != decoded.codePoint) {
      utf8::Append(out, title);
    } else {
      out.append(text.substr(pos, decoded.width));
    }
    wordStart = unicode::IsSeparator(decoded.codePoint);
    pos += decoded.width;
  }
  return out;
}

}  // namespace

std::string TitleCaseWords(std::string_view text) { return TitleCase<Style::kUCWords>(text); }

std::string StudlyForm(std::string_view text) { return TitleCase<Style::kStudly>(text); }

std::string LowerFirst(std::string_view text) {
  if (text.empty()) return {};
  const utf8::Decoded first = utf8::DecodeAt(text, 0);
  const std::string_view rest = text.substr(first.width);
  std::string out;
  out.reserve(4 + rest.size());
  utf8::Append(out, unicode::ToLower(first.codePoint));
  out.append(rest);
  return out;
}

}  // namespace str::detail
