// The runs of affix characters (Options::affixes) that a conversion keeps
// as they are at the start and the end of a text. Internal.

#pragma once

#include <cstddef>
#include <string_view>

namespace styles::internal {

inline constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

// Whether the code point at text[pos] (pos < text.size()) is one of
// `affixes`, compared byte for byte; its width goes to `width`.
bool IsAffixAt(std::string_view text, std::size_t pos, std::string_view affixes,
               std::size_t& width) noexcept;

// The length of text's leading run of affixes.
std::size_t LeadingAffixes(std::string_view text, std::string_view affixes) noexcept;

// Where text's leading run of affixes ends and its trailing run starts
// (the trailing run never reaches into the leading one).
struct AffixRuns {
  std::size_t leadingEnd;
  std::size_t trailingStart;
};
// FindAffixRuns for a text that may have an affix at either end.
AffixRuns FindAffixRunsAtEnds(std::string_view text, std::string_view affixes) noexcept;

// Inline for the common case, which is most texts: neither end is an
// affix. An ASCII byte at either end is a code point of its own, and is an
// affix only if it is in the list. (A loop, not find: affixes are a few
// characters, and memchr's call would cost more than the search.)
inline AffixRuns FindAffixRuns(std::string_view text, std::string_view affixes) noexcept {
  const auto plainEnd = [&](char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    for (const char affix : affixes) {
      if (affix == c) return false;
    }
    return true;
  };
  if (text.empty() || (plainEnd(text.front()) && plainEnd(text.back()))) return {0, text.size()};
  return FindAffixRunsAtEnds(text, affixes);
}

// Where the run of affixes that ends text starts, or kNoRun: scanning on
// from `from`, a code point boundary, where the run that reaches `from`
// starts at `runStart` (kNoRun for none), so a growing text is scanned once.
std::size_t TrailingAffixRun(std::string_view text, std::string_view affixes, std::size_t from = 0,
                             std::size_t runStart = kNoRun) noexcept;

}  // namespace styles::internal
