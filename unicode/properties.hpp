// Unicode 12.0 facts about single code points, as the conversions need them.
// ASCII is answered inline; everything else costs two table look-ups.

#pragma once

#include <cstdint>

#include "unicode/tables.hpp"

namespace caseconv::unicode {

namespace detail {

constexpr const tables::Record& RecordOf(char32_t codePoint) noexcept {
  const auto block = tables::kStage1[codePoint >> tables::kBlockShift];
  const auto offset = codePoint & (tables::kBlockSize - 1);
  return tables::kRecords[tables::kStage2[block * tables::kBlockSize + offset]];
}

// Every stage-1 entry names an existing block and every stage-2 entry an
// existing record, so RecordOf() can never index out of bounds.
constexpr bool TablesAreConsistent() noexcept {
  if (tables::kStage1.size() != tables::kCodePointCount >> tables::kBlockShift) return false;
  if (tables::kStage2.size() != tables::kBlockCount * tables::kBlockSize) return false;
  for (const auto block : tables::kStage1) {
    if (block >= tables::kBlockCount) return false;
  }
  for (const auto record : tables::kStage2) {
    if (record >= tables::kRecords.size()) return false;
  }
  const auto& none = tables::kRecords[0];
  return none.flags == 0 && none.lowerDelta == 0 && none.titleDelta == 0;
}

// The separator bitmap agrees with the records below its limit (the sweep
// test covers every code point above it).
constexpr bool SeparatorBitsAreConsistent() noexcept {
  for (char32_t cp = 0; cp < tables::kSeparatorLimit; ++cp) {
    const auto flags = RecordOf(cp).flags;
    const bool separator = cp >= 0x80 && (flags & tables::kWhiteSpace) != 0 &&
                           (flags & (tables::kLetter | tables::kDecimalNumber)) == 0;
    const bool bit = (tables::kSeparatorBits[cp / 64] >> (cp % 64) & 1) != 0;
    if (separator != bit) return false;
  }
  return true;
}

static_assert(tables::kUnicodeMajor == 12 && tables::kUnicodeMinor == 0,
              "caseconv follows Unicode 12.0 exactly");
static_assert(TablesAreConsistent());
static_assert(SeparatorBitsAreConsistent());

}  // namespace detail

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsLetter(char32_t codePoint) noexcept {
  if (codePoint < 0x80) return (codePoint | 0x20) >= U'a' && (codePoint | 0x20) <= U'z';
  if (codePoint > kMaxCodePoint) return false;
  return (detail::RecordOf(codePoint).flags & tables::kLetter) != 0;
}

constexpr bool IsDecimalNumber(char32_t codePoint) noexcept {
  if (codePoint < 0x80) return codePoint >= U'0' && codePoint <= U'9';
  if (codePoint > kMaxCodePoint) return false;
  return (detail::RecordOf(codePoint).flags & tables::kDecimalNumber) != 0;
}

constexpr bool IsWhiteSpace(char32_t codePoint) noexcept {
  if (codePoint < 0x80) return codePoint == U' ' || (codePoint >= 0x09 && codePoint <= 0x0D);
  if (codePoint > kMaxCodePoint) return false;
  return (detail::RecordOf(codePoint).flags & tables::kWhiteSpace) != 0;
}

// Simple lower-case mapping; a code point without one maps to itself.
constexpr char32_t ToLower(char32_t codePoint) noexcept {
  if (codePoint < 0x80)
    return codePoint >= U'A' && codePoint <= U'Z' ? codePoint + 0x20 : codePoint;
  if (codePoint > kMaxCodePoint) return codePoint;
  return static_cast<char32_t>(static_cast<std::int32_t>(codePoint) +
                               detail::RecordOf(codePoint).lowerDelta);
}

// Simple title-case mapping, which differs from upper-case for digraphs
// such as U+01C6 (to U+01C5) and for Georgian.
constexpr char32_t ToTitle(char32_t codePoint) noexcept {
  if (codePoint < 0x80)
    return codePoint >= U'a' && codePoint <= U'z' ? codePoint - 0x20 : codePoint;
  if (codePoint > kMaxCodePoint) return codePoint;
  return static_cast<char32_t>(static_cast<std::int32_t>(codePoint) +
                               detail::RecordOf(codePoint).titleDelta);
}

}  // namespace caseconv::unicode
