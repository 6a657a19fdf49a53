// Sweeps every code point, comparing the compact tables with the plain
// reference data that the generator wrote beside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "str/internal/separator.hpp"
#include "tests/model/model.hpp"
#include "tests/model/unicode_reference.hpp"
#include "unicode/properties.hpp"
#include "unicode/style_properties.hpp"

namespace {

namespace unicode = caseconv::unicode;
using model::Hex;
using model::kCodePoints;

TEST(UnicodeTables, MatchReferenceForEveryCodePoint) {
  const model::UnicodeReference& ref = model::Reference();
  // ASSERT leaves the test at once, so a reference that came out short is reported here, before
  // the sweep indexes its tables.
  ASSERT_GT(ref.lines, 3000u);
  for (char32_t cp = 0; cp < kCodePoints; ++cp) {
    // ASSERT stops the sweep at the first mismatch, so one wrong range does not print a failure
    // for each code point in it; Hex(cp) names the one that failed.
    ASSERT_EQ(unicode::IsLetter(cp), ref.letter[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsDecimalNumber(cp), ref.decimalNumber[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsWhiteSpace(cp), ref.whiteSpace[cp]) << Hex(cp);
    ASSERT_EQ(unicode::ToLower(cp), ref.lower[cp]) << Hex(cp);
    ASSERT_EQ(unicode::ToTitle(cp), ref.title[cp]) << Hex(cp);
    ASSERT_EQ(str::internal::IsSeparator(cp), model::IsSeparator(cp)) << Hex(cp);
  }
}

// Looks for a multi-character mapping first and otherwise wraps the simple one in a one-element
// list, so both kinds compare as vectors. The simple table is indexed directly, so cp must lie
// within it.
std::vector<char32_t> FullOf(const std::map<char32_t, std::vector<char32_t>>& special,
                             const std::vector<char32_t>& simple, char32_t cp) {
  const auto it = special.find(cp);
  return it != special.end() ? it->second : std::vector<char32_t>{simple[cp]};
}

std::vector<char32_t> Mapped(char32_t cp, unicode::Case to) {
  const unicode::Mapping mapping = unicode::FullMapping(cp, to);
  // Two pointers cannot convert to char32_t, so the braces pick the iterator-range constructor and
  // copy mapping.length code points. Vector equality then checks the length as well as the values.
  return {mapping.codePoints, mapping.codePoints + mapping.length};
}

TEST(UnicodeTables, WordStyleTablesMatchReferenceForEveryCodePoint) {
  const model::UnicodeReference& ref = model::Reference();
  using unicode::Kind;
  for (char32_t cp = 0; cp < kCodePoints; ++cp) {
    // The order matters: upper, lower and title case are asked before the general letter flag,
    // which leaves kOtherLetter for letters with none of the three. 'A' is a letter too, and would
    // end up there if that flag came first.
    const Kind expected = ref.uppercaseLetter[cp]   ? Kind::kUpper
                          : ref.lowercaseLetter[cp] ? Kind::kLower
                          : ref.titlecaseLetter[cp] ? Kind::kTitle
                          : ref.letter[cp]          ? Kind::kOtherLetter
                          : ref.mark[cp]            ? Kind::kMark
                          : ref.decimalNumber[cp]   ? Kind::kDigit
                                                    : Kind::kOther;
    ASSERT_EQ(unicode::KindOf(cp), expected) << Hex(cp);
    ASSERT_EQ(unicode::IsCased(cp), ref.cased[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsCaseIgnorable(cp), ref.caseIgnorable[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsCombiningAbove(cp), ref.combiningAbove[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsCombiningOther(cp), ref.combiningOther[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsSoftDotted(cp), ref.softDotted[cp]) << Hex(cp);
    // Checks the reference itself: a mark may be in the "above" group or the "other" group, but
    // not in both.
    ASSERT_FALSE(ref.combiningAbove[cp] && ref.combiningOther[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsLatinGreekCyrillicLetter(cp), ref.latinGreekCyrillicLetter[cp]) << Hex(cp);
    ASSERT_EQ(unicode::IsNonspacingMark(cp), ref.nonspacingMark[cp]) << Hex(cp);
    // The map is sparse. A code point without an entry is its own base, so StripBaseOf has to
    // return it unchanged.
    const auto base = ref.stripBase.find(cp);
    ASSERT_EQ(unicode::StripBaseOf(cp), base == ref.stripBase.end() ? cp : base->second) << Hex(cp);
    ASSERT_EQ(Mapped(cp, unicode::Case::kLower), FullOf(ref.fullLower, ref.lower, cp)) << Hex(cp);
    ASSERT_EQ(Mapped(cp, unicode::Case::kUpper), FullOf(ref.fullUpper, ref.upper, cp)) << Hex(cp);
    ASSERT_EQ(Mapped(cp, unicode::Case::kTitle), FullOf(ref.fullTitle, ref.title, cp)) << Hex(cp);
  }
  // FullOf quietly falls back to the simple mapping when an entry is missing, so the size is
  // pinned on its own.
  EXPECT_EQ(ref.fullLower.size(), 103u);
  // Final sigma depends on the neighbouring letters, which a sweep of single code points cannot
  // show, so its two constants are compared here.
  EXPECT_EQ(unicode::tables::kCapitalSigma, ref.finalSigmaFrom);
  EXPECT_EQ(unicode::tables::kFinalSmallSigma, ref.finalSigmaTo);
  // One past U+10FFFF, the last code point: KindOf must still answer for a value out of range.
  EXPECT_EQ(unicode::KindOf(0x110000), Kind::kOther);
  // A few combining classes known by heart, and the size of the
  // language-specific list (SpecialCasing.txt of 12.0: 45 mappings over
  // tr, az and lt, each in three cases).
  EXPECT_TRUE(unicode::IsCombiningAbove(0x0301));  // acute, 230
  EXPECT_TRUE(unicode::IsCombiningAbove(0x0307));  // dot above, 230
  EXPECT_TRUE(unicode::IsCombiningOther(0x0316));  // grave below, 220
  EXPECT_TRUE(unicode::IsCombiningOther(0x0327));  // cedilla, 202
  EXPECT_FALSE(unicode::IsCombiningAbove(U'a') || unicode::IsCombiningOther(U'a'));
  EXPECT_TRUE(unicode::IsSoftDotted(U'i') && unicode::IsSoftDotted(U'j'));
  EXPECT_EQ(ref.localeMappings.size(), unicode::tables::kLocaleMappings.size());
  EXPECT_EQ(unicode::tables::kLocaleMappings.size(), 45u);
  EXPECT_EQ(unicode::StripBaseOf(0x00E9), U'e');
  // U+1EC7 decomposes to U+1EB9 U+0302, and U+1EB9 again to U+0065 U+0323, so one step of
  // stripping would not reach 'e'.
  EXPECT_EQ(unicode::StripBaseOf(0x1EC7), U'e');     // two marks
  EXPECT_EQ(unicode::StripBaseOf(0x00F8), 0x00F8u);  // no decomposition
  // U+304C does decompose, to U+304B U+3099, so it is the limit on scripts that keeps it
  // unchanged.
  EXPECT_EQ(unicode::StripBaseOf(0x304C), 0x304Cu);  // not of the three scripts
}

TEST(UnicodeTables, SeparatorsAboveAsciiAreTheOnesTheVectorKernelsKnowByTheirBytes) {
  // The AVX2 kernel finds these by their UTF-8 bytes rather than by the
  // tables; a new White_Space character would have to be added there.
  std::vector<char32_t> expected = {0x0085, 0x00A0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Adds the eleven code points U+2000 to U+200A to the eight above, nineteen in all. They land
  // after U+3000, hence the sort: the sweep below collects in ascending order and vectors compare
  // by position.
  for (char32_t cp = 0x2000; cp <= 0x200A; ++cp) expected.push_back(cp);
  std::sort(expected.begin(), expected.end());
  std::vector<char32_t> separators;
  for (char32_t cp = 0x80; cp < kCodePoints; ++cp) {
    if (str::internal::IsSeparator(cp)) separators.push_back(cp);
  }
  // Comparing whole lists catches a separator that was added as well as one that went missing.
  EXPECT_EQ(separators, expected);
}

TEST(UnicodeTables, MappingsYieldScalarValuesAndNeverASpace) {
  // Scalar values map to scalar values. The Studly pass drops spaces while reading; that is only
  // sound because no code point title-cases to U+0020.
  for (char32_t cp = 0; cp < kCodePoints; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // never decoded
    for (const char32_t mapped : {unicode::ToLower(cp), unicode::ToTitle(cp)}) {
      ASSERT_LE(mapped, unicode::kMaxCodePoint) << Hex(cp);
      ASSERT_FALSE(mapped >= 0xD800 && mapped <= 0xDFFF) << Hex(cp);
    }
    // The space maps to itself, so it is the one code point left out of this check.
    if (cp != U' ') {
      ASSERT_NE(unicode::ToTitle(cp), U' ') << Hex(cp);
    }
  }
}

TEST(UnicodeTables, AreUnicode12NotALaterVersion) {
  struct Mapping {
    char32_t from, lower, title;
  };
  // Each row is a code point, its simple lower case and its simple title case. U+01C4 has a title
  // form, U+01C5, apart from its upper case. U+10D0 has an upper case but titles to itself. U+A7C4
  // came with 12.0, so older tables would miss its lower case, while U+2C2F and U+A7C7 must map to
  // themselves because only later versions assign them. U+1E921 covers a pair beyond the 16-bit
  // range.
  const Mapping known[] = {
      {0x01C6, 0x01C6, 0x01C5},    {0x01C4, 0x01C6, 0x01C5}, {0x10D0, 0x10D0, 0x10D0},
      {0x00DF, 0x00DF, 0x00DF},    {0x0130, 0x0069, 0x0130}, {0x023A, 0x2C65, 0x023A},
      {0xA7C4, 0xA794, 0xA7C4},    {0x2C2F, 0x2C2F, 0x2C2F}, {0xA7C7, 0xA7C7, 0xA7C7},
      {0x1E921, 0x1E943, 0x1E921},
  };
  for (const auto& m : known) {
    EXPECT_EQ(unicode::ToLower(m.from), m.lower) << Hex(m.from);
    EXPECT_EQ(unicode::ToTitle(m.from), m.title) << Hex(m.from);
  }
  std::vector<char32_t> separators;
  for (char32_t cp = 0x80; cp < kCodePoints; ++cp) {
    if (str::internal::IsSeparator(cp)) separators.push_back(cp);
  }
  const std::vector<char32_t> expected = {0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                          0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                          0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  EXPECT_EQ(separators, expected);
  EXPECT_FALSE(unicode::IsLetter(0x2C2F));  // assigned only in Unicode 14.0
  EXPECT_TRUE(unicode::IsLetter(0x10D0));
}

}  // namespace
