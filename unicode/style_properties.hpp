// Unicode 12.0 facts for the word styles: a code point's kind (which letter,
// mark, digit, or a separator), Cased and Case_Ignorable for Final_Sigma, and
// full case mappings (Special_Casing's unconditional entries, else the simple
// mappings). Two table look-ups per code point; ASCII callers go faster with
// their own tables.

#pragma once

#include <cstddef>
#include <cstdint>

#include "unicode/tables.hpp"

namespace caseconv::unicode {

using tables::Kind;

namespace detail {

constexpr const tables::StyleRecord& StyleRecordOf(char32_t codePoint) noexcept {
  if (codePoint >= tables::kCodePointCount) return tables::kStyleRecords[0];
  const auto block = tables::kStyleStage1[codePoint >> tables::kStyleBlockShift];
  const auto offset = codePoint & (tables::kStyleBlockSize - 1);
  return tables::kStyleRecords[tables::kStyleStage2[block * tables::kStyleBlockSize + offset]];
}

constexpr bool StyleTablesAreConsistent() noexcept {
  if (tables::kStyleStage1.size() != tables::kCodePointCount >> tables::kStyleBlockShift) {
    return false;
  }
  if (tables::kStyleStage2.size() != tables::kStyleBlockCount * tables::kStyleBlockSize) {
    return false;
  }
  for (const auto block : tables::kStyleStage1) {
    if (block >= tables::kStyleBlockCount) return false;
  }
  for (const auto record : tables::kStyleStage2) {
    if (record >= tables::kStyleRecords.size()) return false;
  }
  for (const auto& record : tables::kStyleRecords) {
    if (record.special > tables::kSpecialCasing.size()) return false;
  }
  const auto& none = tables::kStyleRecords[0];
  return none.flags == 0 && none.lowerDelta == 0 && none.upperDelta == 0 && none.titleDelta == 0 &&
         none.special == 0;
}
static_assert(StyleTablesAreConsistent());

}  // namespace detail

constexpr Kind KindOf(char32_t codePoint) noexcept {
  static_assert(tables::kKindMask < tables::kCased);
  return static_cast<Kind>(detail::StyleRecordOf(codePoint).flags & tables::kKindMask);
}

constexpr bool IsCased(char32_t codePoint) noexcept {
  return (detail::StyleRecordOf(codePoint).flags & tables::kCased) != 0;
}

constexpr bool IsCaseIgnorable(char32_t codePoint) noexcept {
  return (detail::StyleRecordOf(codePoint).flags & tables::kCaseIgnorable) != 0;
}

// Canonical combining class 230 (Above), and any class but 0 and 230: what
// the conditions of the language-specific mappings read.
constexpr bool IsCombiningAbove(char32_t codePoint) noexcept {
  return (detail::StyleRecordOf(codePoint).flags & tables::kCombiningAbove) != 0;
}
constexpr bool IsCombiningOther(char32_t codePoint) noexcept {
  return (detail::StyleRecordOf(codePoint).flags & tables::kCombiningOther) != 0;
}

constexpr bool IsSoftDotted(char32_t codePoint) noexcept {
  return (detail::StyleRecordOf(codePoint).flags & tables::kSoftDotted) != 0;
}

namespace detail {

template <std::size_t N>
constexpr bool InRanges(const std::array<tables::Range, N>& ranges, char32_t codePoint) noexcept {
  std::size_t low = 0;
  std::size_t high = N;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (ranges[middle].last < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < N && ranges[low].first <= codePoint;
}

}  // namespace detail

// For stripping marks: letters of the Latin, Greek and Cyrillic scripts,
// nonspacing marks (Mn), and the base a letter decomposes to (itself when
// it does not decompose into a base and nonspacing marks).
constexpr bool IsLatinGreekCyrillicLetter(char32_t codePoint) noexcept {
  return detail::InRanges(tables::kLatinGreekCyrillicLetters, codePoint);
}
constexpr bool IsNonspacingMark(char32_t codePoint) noexcept {
  return detail::InRanges(tables::kNonspacingMarks, codePoint);
}
constexpr char32_t StripBaseOf(char32_t codePoint) noexcept {
  std::size_t low = 0;
  std::size_t high = tables::kStripBases.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (tables::kStripBases[middle].codePoint < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < tables::kStripBases.size() && tables::kStripBases[low].codePoint == codePoint
             ? tables::kStripBases[low].base
             : codePoint;
}

// A full case mapping: one to three code points.
struct Mapping {
  std::uint8_t length;
  char32_t codePoints[tables::kMaxFullMapping];
};

enum class Case : std::uint8_t { kLower, kUpper, kTitle };

constexpr Mapping FullMapping(char32_t codePoint, Case to) noexcept {
  const auto& record = detail::StyleRecordOf(codePoint);
  if (record.special != 0) {
    const auto& special = tables::kSpecialCasing[record.special - 1u];
    const auto& full = to == Case::kLower   ? special.lower
                       : to == Case::kUpper ? special.upper
                                            : special.title;
    Mapping mapping{full.length, {}};
    for (std::size_t i = 0; i < tables::kMaxFullMapping; ++i)
      mapping.codePoints[i] = full.codePoints[i];
    return mapping;
  }
  const std::int32_t delta = to == Case::kLower   ? record.lowerDelta
                             : to == Case::kUpper ? record.upperDelta
                                                  : record.titleDelta;
  return Mapping{1, {static_cast<char32_t>(static_cast<std::int32_t>(codePoint) + delta)}};
}

}  // namespace caseconv::unicode
