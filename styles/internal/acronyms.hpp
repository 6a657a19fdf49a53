// Options::acronyms prepared for matching: each lower-cased once, so that a
// word is compared by lower-casing it. Internal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace styles::internal {

class Acronyms {
 public:
  explicit Acronyms(const std::vector<std::string>& words);

  [[nodiscard]] bool empty() const noexcept { return lowered_.empty(); }

  // Whether `word` is one of them, letter case aside (full lower-case
  // mappings on both sides).
  [[nodiscard]] bool Contains(std::string_view word) const;

  // A word of more code points than this can be none of them (a code point
  // lower-cases to at least one), so it may be written before it ends.
  [[nodiscard]] std::size_t LongestMatch() const noexcept { return longest_; }

 private:
  std::vector<std::u32string> lowered_;
  std::size_t longest_ = 0;
};

}  // namespace styles::internal
