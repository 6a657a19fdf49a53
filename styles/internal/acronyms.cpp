#include "styles/internal/acronyms.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "unicode/style_properties.hpp"

namespace styles::internal {
namespace {

namespace unicode = caseconv::unicode;

// The full lower-case mapping of text, apostrophes left out (a word drops
// those that join it), stopping (false) once it is longer than `limit` code
// points.
bool Lowered(std::string_view text, std::size_t limit, std::u32string& out) {
  out.clear();
  for (std::size_t pos = 0; pos < text.size();) {
    const caseconv::utf8::Decoded decoded = caseconv::utf8::DecodeAt(text, pos);
    pos += decoded.width;
    if (decoded.codePoint == U'\'' || decoded.codePoint == U'\u2019') continue;
    const unicode::Mapping lower = unicode::FullMapping(decoded.codePoint, unicode::Case::kLower);
    out.append(lower.codePoints, lower.length);
    if (out.size() > limit) return false;
  }
  return true;
}

}  // namespace

Acronyms::Acronyms(const std::vector<std::string>& words) {
  std::u32string lowered;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    Lowered(word, std::u32string::npos - 1, lowered);
    longest_ = std::max(longest_, lowered.size());
    lowered_.push_back(lowered);
  }
}

bool Acronyms::Contains(std::string_view word) const {
  std::u32string lowered;
  if (!Lowered(word, longest_, lowered)) return false;
  return std::find(lowered_.begin(), lowered_.end(), lowered) != lowered_.end();
}

}  // namespace styles::internal
