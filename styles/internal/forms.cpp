#include "styles/internal/forms.hpp"

#include "styles/internal/classes.hpp"

namespace styles::internal {
namespace {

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

}  // namespace

void AppendWord(std::string& out, std::string_view word, Form form, bool keepApostrophes,
                WordCase& wordCase) {
  bool casedBefore = wordCase.casedBefore;
  bool first = wordCase.first;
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
  wordCase = {first, casedBefore};
}

}  // namespace styles::internal
