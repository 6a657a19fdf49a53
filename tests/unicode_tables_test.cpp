// Sweeps every code point, comparing the compact tables with the plain
// reference data that the generator wrote beside them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "unicode/properties.hpp"

namespace {

namespace unicode = caseconv::unicode;
constexpr char32_t kCodePoints = 0x110000;

struct Reference {
  std::vector<bool> letter = std::vector<bool>(kCodePoints);
  std::vector<bool> decimalNumber = std::vector<bool>(kCodePoints);
  std::vector<bool> whiteSpace = std::vector<bool>(kCodePoints);
  std::vector<char32_t> lower = std::vector<char32_t>(kCodePoints);
  std::vector<char32_t> title = std::vector<char32_t>(kCodePoints);
  std::size_t lines = 0;
};

std::string Hex(char32_t cp) {
  std::ostringstream text;
  text << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(cp);
  return text.str();
}

char32_t ParseHex(const std::string& text) { return static_cast<char32_t>(std::stoul(text, nullptr, 16)); }

Reference LoadReference() {
  Reference ref;
  for (char32_t cp = 0; cp < kCodePoints; ++cp) ref.lower[cp] = ref.title[cp] = cp;
  std::ifstream file(CASECONV_UNICODE_REFERENCE);
  if (!file) throw std::runtime_error("cannot open " CASECONV_UNICODE_REFERENCE);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string property, first, second;
    fields >> property >> first >> second;
    if (property == "Lowercase" || property == "Titlecase") {
      (property == "Lowercase" ? ref.lower : ref.title)[ParseHex(first)] = ParseHex(second);
    } else {
      const auto dots = first.find("..");
      const char32_t from = ParseHex(first.substr(0, dots));
      const char32_t to = dots == std::string::npos ? from : ParseHex(first.substr(dots + 2));
      auto& set = property == "Letter"           ? ref.letter
                  : property == "Decimal_Number" ? ref.decimalNumber
                  : property == "White_Space"    ? ref.whiteSpace
                                                 : throw std::runtime_error("unknown line: " + line);
      for (char32_t cp = from; cp <= to; ++cp) set[cp] = true;
    }
    ++ref.lines;
  }
  return ref;
}

const Reference& Ref() {
  static const Reference ref = LoadReference();
  return ref;
}

bool ReferenceSeparator(char32_t cp) {
  if (cp < 0x80) {
    const bool word = (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') ||
                      (cp >= U'A' && cp <= U'Z') || cp == U'_';
    return !word;
  }
  return !Ref().letter[cp] && !Ref().decimalNumber[cp] && Ref().whiteSpace[cp];
}

TEST(UnicodeTables, MatchReferenceForEveryCodePoint) {
  const Reference& ref = Ref();
  ASSERT_GT(ref.lines, 3000u);
  for (char32_t cp = 0; cp < kCodePoints; ++cp) {
    ASSERT_EQ(unicode::IsLetter(cp), ref.letter[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsDecimalNumber(cp), ref.decimalNumber[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsWhiteSpace(cp), ref.whiteSpace[cp]) << Hex(cp);
    ASSERT_EQ(unicode::ToLower(cp), ref.lower[cp]) << Hex(cp);
    ASSERT_EQ(unicode::ToTitle(cp), ref.title[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsSeparator(cp), ReferenceSeparator(cp)) << Hex(cp);
  }
}

TEST(UnicodeTables, MappingsYieldScalarValuesAndNeverASpace) {
  // Scalar values map to scalar values. The Studly pass drops spaces while reading; that is only sound because
  // no code point title-cases to U+0020.
  for (char32_t cp = 0; cp < kCodePoints; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // never decoded
    for (const char32_t mapped : {unicode::ToLower(cp), unicode::ToTitle(cp)}) {
      ASSERT_LE(mapped, unicode::kMaxCodePoint) << Hex(cp);
      ASSERT_FALSE(mapped >= 0xD800 && mapped <= 0xDFFF) << Hex(cp);
    }
    if (cp != U' ') {
      ASSERT_NE(unicode::ToTitle(cp), U' ') << Hex(cp);
    }
  }
}

TEST(UnicodeTables, AreUnicode12NotALaterVersion) {
  struct Mapping {
    char32_t from, lower, title;
  };
  const Mapping known[] = {
      {0x01C6, 0x01C6, 0x01C5}, {0x01C4, 0x01C6, 0x01C5}, {0x10D0, 0x10D0, 0x10D0},
      {0x00DF, 0x00DF, 0x00DF}, {0x0130, 0x0069, 0x0130}, {0x023A, 0x2C65, 0x023A},
      {0xA7C4, 0xA794, 0xA7C4}, {0x2C2F, 0x2C2F, 0x2C2F}, {0xA7C7, 0xA7C7, 0xA7C7},
      {0x1E921, 0x1E943, 0x1E921},
  };
  for (const auto& m : known) {
    EXPECT_EQ(unicode::ToLower(m.from), m.lower) << Hex(m.from);
    EXPECT_EQ(unicode::ToTitle(m.from), m.title) << Hex(m.from);
  }
  std::vector<char32_t> separators;
  for (char32_t cp = 0x80; cp < kCodePoints; ++cp) {
    if (unicode::IsSeparator(cp)) separators.push_back(cp);
  }
  const std::vector<char32_t> expected = {0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                          0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                          0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  EXPECT_EQ(separators, expected);
  EXPECT_FALSE(unicode::IsLetter(0x2C2F));  // assigned only in Unicode 14.0
  EXPECT_TRUE(unicode::IsLetter(0x10D0));
}

}  // namespace
