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

namespace tables = unicode::tables;

// The code point that ends at `end` (> 0) in word, and where it starts; or
// U+FFFD where the byte before `end` is an ill-formed one (which stops every
// condition's scan).
struct Before {
  char32_t codePoint;
  std::size_t start;
};
Before CodePointBefore(std::string_view word, std::size_t end) noexcept {
  std::size_t start = end - 1;
  while (start > 0 && !utf8::IsCodePointBoundary(word, start)) --start;
  const Unit unit = Read(word, start);
  if (start + unit.width != end) return {utf8::kReplacement, end - 1};
  return {unit.codePoint, start};
}

// The conditions of Special_Casing, over the marks around word[at, next):
// scans stop at a code point of combining class 0 (or, but for the mark
// they look for, 230).
bool Holds(tables::Condition condition, std::string_view word, std::size_t at,
           std::size_t next) noexcept {
  switch (condition) {
    case tables::Condition::kNone:
      return true;
    case tables::Condition::kAfterI:
    case tables::Condition::kAfterSoftDotted:
      for (std::size_t end = at; end > 0;) {
        const Before before = CodePointBefore(word, end);
        const char32_t cp = before.codePoint;
        if (condition == tables::Condition::kAfterI ? cp == U'I' : unicode::IsSoftDotted(cp)) {
          return true;
        }
        if (!unicode::IsCombiningOther(cp)) return false;
        end = before.start;
      }
      return false;
    case tables::Condition::kNotBeforeDot:
    case tables::Condition::kMoreAbove:
      for (std::size_t pos = next; pos < word.size();) {
        const Unit unit = Read(word, pos);
        if (condition == tables::Condition::kNotBeforeDot
                ? unit.codePoint == 0x0307
                : unicode::IsCombiningAbove(unit.codePoint)) {
          return condition == tables::Condition::kMoreAbove;
        }
        if (!unicode::IsCombiningOther(unit.codePoint)) break;
        pos += unit.width;
      }
      return condition == tables::Condition::kNotBeforeDot;
  }
  return false;
}

constexpr tables::LocaleId IdOf(Locale locale) noexcept {
  return locale == Locale::kTr   ? tables::LocaleId::kTr
         : locale == Locale::kAz ? tables::LocaleId::kAz
                                 : tables::LocaleId::kLt;
}

// The language-specific mapping of the code point at word[at, next), if one
// applies: conditional entries come first in the table.
const tables::FullMapping* LocaleMappingOf(Locale locale, unicode::Case to, char32_t cp,
                                           std::string_view word, std::size_t at,
                                           std::size_t next) noexcept {
  // Every entry is low in the BMP: most code points need no search.
  constexpr char32_t kHighest = [] {
    char32_t highest = 0;
    for (const tables::LocaleMapping& entry : tables::kLocaleMappings) {
      if (entry.codePoint > highest) highest = entry.codePoint;
    }
    return highest;
  }();
  if (cp > kHighest) return nullptr;
  const tables::LocaleId id = IdOf(locale);
  const tables::Casing casing = to == unicode::Case::kLower   ? tables::Casing::kLowercase
                                : to == unicode::Case::kUpper ? tables::Casing::kUppercase
                                                              : tables::Casing::kTitlecase;
  for (const tables::LocaleMapping& entry : tables::kLocaleMappings) {
    if (entry.codePoint == cp && entry.locale == id && entry.casing == casing &&
        Holds(entry.condition, word, at, next)) {
      return &entry.mapping;
    }
  }
  return nullptr;
}

}  // namespace

void AppendWord(std::string& out, std::string_view word, Form form, bool keepApostrophes,
                WordCase& wordCase, Locale locale) {
  bool casedBefore = wordCase.casedBefore;
  bool first = wordCase.first;
  const bool root = locale == Locale::kRoot;
  for (std::size_t pos = 0; pos < word.size();) {
    const auto byte = static_cast<unsigned char>(word[pos]);
    if (byte < 0x80 && root) {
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
    const std::size_t at = pos;
    const Unit unit = Read(word, pos);
    pos += unit.width;
    const char32_t cp = unit.codePoint;
    if (unit.cls == Class::kApostrophe) {
      if (keepApostrophes) AppendMapping(out, {1, {cp}});
      first = false;
      continue;
    }
    const unicode::Case to = form == Form::kUpper              ? unicode::Case::kUpper
                             : form == Form::kCapital && first ? unicode::Case::kTitle
                                                               : unicode::Case::kLower;
    const tables::FullMapping* special =
        root ? nullptr : LocaleMappingOf(locale, to, cp, word, at, pos);
    if (special != nullptr) {
      unicode::Mapping mapping{special->length, {}};
      for (std::size_t i = 0; i < special->length; ++i)
        mapping.codePoints[i] = special->codePoints[i];
      AppendMapping(out, mapping);
    } else if (form == Form::kUpper) {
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
