#include "styles/internal/affixes.hpp"

#include <cstdint>

#include "base/utf8.hpp"

namespace styles::internal {

bool IsAffixAt(std::string_view text, std::size_t pos, std::string_view affixes,
               std::size_t& width) noexcept {
  width = caseconv::utf8::DecodeAt(text, pos).width;
  const std::string_view character = text.substr(pos, width);
  for (std::size_t at = 0; at < affixes.size();) {
    const std::size_t size = caseconv::utf8::DecodeAt(affixes, at).width;
    if (affixes.substr(at, size) == character) return true;
    at += size;
  }
  return false;
}

namespace {

// The affixes as a set of ASCII bytes, when they are all ASCII: then a run
// of them is a run of bytes, found without decoding.
// (Two words rather than an array, so that they stay in registers.)
struct AsciiSet {
  bool usable = true;
  std::uint64_t low = 0;   // bytes 0x00..0x3F
  std::uint64_t high = 0;  // bytes 0x40..0x7F

  explicit AsciiSet(std::string_view affixes) noexcept {
    for (const char c : affixes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) {
        usable = false;
        return;
      }
      (byte < 64 ? low : high) |= std::uint64_t{1} << (byte & 63);
    }
  }
  [[nodiscard]] bool Has(char c) const noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (((byte < 64 ? low : high) >> (byte & 63)) & 1) != 0;
  }
};

}  // namespace

AffixRuns FindAffixRunsAtEnds(std::string_view text, std::string_view affixes) noexcept {
  if (const AsciiSet ascii(affixes); ascii.usable) {
    std::size_t begin = 0;
    while (begin < text.size() && ascii.Has(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && ascii.Has(text[end - 1])) --end;
    return {begin, end};
  }
  const std::size_t begin = LeadingAffixes(text, affixes);
  // Back one code point at a time: the last start before `end` is where the
  // code point that ends there begins.
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && !caseconv::utf8::IsCodePointBoundary(text, start)) --start;
    std::size_t width = 0;
    if (!IsAffixAt(text, start, affixes, width) || start + width != end) break;
    end = start;
  }
  return {begin, end};
}

std::size_t LeadingAffixes(std::string_view text, std::string_view affixes) noexcept {
  if (const AsciiSet ascii(affixes); ascii.usable) {
    std::size_t end = 0;
    while (end < text.size() && ascii.Has(text[end])) ++end;
    return end;
  }
  std::size_t end = 0;
  for (std::size_t width = 0; end < text.size() && IsAffixAt(text, end, affixes, width);) {
    end += width;
  }
  return end;
}

std::size_t TrailingAffixRun(std::string_view text, std::string_view affixes, std::size_t from,
                             std::size_t runStart) noexcept {
  for (std::size_t pos = from, width = 0; pos < text.size(); pos += width) {
    if (IsAffixAt(text, pos, affixes, width)) {
      if (runStart == kNoRun) runStart = pos;
    } else {
      runStart = kNoRun;
    }
  }
  return runStart;
}

}  // namespace styles::internal
