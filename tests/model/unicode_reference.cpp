/*
 * Reads a line-based text file of Unicode properties and mappings into tables indexed by code
 * point. Load first sizes the flag tables and fills the simple mappings with identity, then sends
 * each line to a table by its leading property name, with ParseHex guarding each number.
 * Reference() runs it on first use and hands the same read-only result to callers from then on. An
 * unknown property or a bad number throws, so a damaged file cannot pass as a partial table.
 */
#include "tests/model/unicode_reference.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace model {
namespace {

// The whole text must be hexadecimal: "00E9" gives 0xE9, while "00E9;" stops after four characters
// and throws. The upper limit makes each result a valid index into the tables.
char32_t ParseHex(const std::string& text) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  if (used != text.size() || value >= kCodePoints)
    throw std::runtime_error("bad code point: " + text);
  return static_cast<char32_t>(value);
}

UnicodeReference Load(const char* path) {
  const auto flags = [] { return std::vector<bool>(kCodePoints); };
  const auto identity = [] {
    std::vector<char32_t> map(kCodePoints);
    for (char32_t cp = 0; cp < kCodePoints; ++cp) map[cp] = cp;
    return map;
  };
  UnicodeReference ref{flags(), flags(), flags(), identity(), identity(), flags(), flags(), flags(),
                       flags(), flags(), flags(), identity(), {},         {},      {}};
  // These members default to empty vectors, so they need their full size before a line sets a flag
  // or a caller indexes them.
  ref.combiningAbove = flags();
  ref.combiningOther = flags();
  ref.softDotted = flags();
  ref.latinGreekCyrillicLetter = flags();
  ref.nonspacingMark = flags();
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot open ") + path);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string property, first, second;
    // `first` stays text for now, because it may be a code point, a range or, for Locale_Mapping,
    // a language.
    fields >> property >> first;
    if (property == "Lowercase" || property == "Titlecase" || property == "Uppercase") {
      fields >> second;
      auto& map = property == "Lowercase"   ? ref.lower
                  : property == "Titlecase" ? ref.title
                                            : ref.upper;
      map[ParseHex(first)] = ParseHex(second);
    } else if (property.rfind("Full_", 0) == 0) {
      auto& map = property == "Full_Lowercase"   ? ref.fullLower
                  : property == "Full_Uppercase" ? ref.fullUpper
                  : property == "Full_Titlecase"
                      ? ref.fullTitle
                      : throw std::runtime_error("unknown line: " + line);
      // Targets are appended, so a repeated line would lengthen the list, whereas the simple
      // mappings overwrite.
      auto& to = map[ParseHex(first)];
      for (std::string cp; fields >> cp;) to.push_back(ParseHex(cp));
    } else if (property == "Locale_Mapping") {
      UnicodeReference::LocaleMapping mapping;
      mapping.locale = first;
      std::string from;
      // The code point comes after the casing and condition; whatever remains on the line is its
      // mapping, possibly empty.
      fields >> mapping.casing >> mapping.condition >> from;
      mapping.from = ParseHex(from);
      for (std::string cp; fields >> cp;) mapping.to.push_back(ParseHex(cp));
      ref.localeMappings.push_back(std::move(mapping));
    } else if (property == "Strip_Base") {
      fields >> second;
      ref.stripBase[ParseHex(first)] = ParseHex(second);
    } else if (property == "Final_Sigma") {
      fields >> second;
      ref.finalSigmaFrom = ParseHex(first);
      ref.finalSigmaTo = ParseHex(second);
    } else {
      // "0041..005A" gives 0x41 and 0x5A, both ends included. Without dots, substr takes the whole
      // field and the range is a single code point.
      const auto dots = first.find("..");
      const char32_t from = ParseHex(first.substr(0, dots));
      const char32_t to = dots == std::string::npos ? from : ParseHex(first.substr(dots + 2));
      auto& set = property == "Letter"             ? ref.letter
                  : property == "Decimal_Number"   ? ref.decimalNumber
                  : property == "White_Space"      ? ref.whiteSpace
                  : property == "Uppercase_Letter" ? ref.uppercaseLetter
                  : property == "Lowercase_Letter" ? ref.lowercaseLetter
                  : property == "Titlecase_Letter" ? ref.titlecaseLetter
                  : property == "Mark"             ? ref.mark
                  : property == "Cased"            ? ref.cased
                  : property == "Case_Ignorable"   ? ref.caseIgnorable
                  : property == "Combining_Above"  ? ref.combiningAbove
                  : property == "Combining_Other"  ? ref.combiningOther
                  : property == "Soft_Dotted"      ? ref.softDotted
                  : property == "Nonspacing_Mark"  ? ref.nonspacingMark
                  : property == "Latin_Greek_Cyrillic_Letter"
                      ? ref.latinGreekCyrillicLetter
                      : throw std::runtime_error("unknown line: " + line);
      for (char32_t cp = from; cp <= to; ++cp) set[cp] = true;
    }
    // Counts data lines only, as blank lines and comments have already been skipped.
    ++ref.lines;
  }
  return ref;
}

}  // namespace

const UnicodeReference& Reference() {
  // Initialised once, even with several threads calling. If Load throws, the next call tries
  // again.
  static const UnicodeReference ref = Load(CASECONV_UNICODE_REFERENCE);
  return ref;
}

std::string Hex(char32_t codePoint) {
  std::ostringstream text;
  // The cast makes the stream print a number. There is no padding: 0xE9 prints as "U+E9".
  text << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(codePoint);
  return text.str();
}

}  // namespace model
