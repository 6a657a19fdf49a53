// What a Conversion holds, made once: the options as given and as a word
// style writes them, and what the fast paths need. Internal.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "styles/internal/shapes.hpp"

namespace formats::internal {

struct Prepared {
  Named named;
  Options given;
  Use use = Use::kText;
  // The options a word style is written with: the use's affixes where none
  // were given.
  styles::Options words;
  // No option at all, the use's affixes aside: the plain writers' simplest
  // path serves.
  bool plain = false;
  // A word style's shape under the options, where the plain writers serve it.
  std::optional<styles::internal::Shape> plainShape;
  // A name without a letter is kept as it is (keys).
  bool keepsLetterless = false;

  // The conversion of `text`, taken whole, appended.
  void AppendTo(std::string& out, std::string_view text) const;
};

const Prepared& PreparedOf(const Conversion& conversion) noexcept;

// Whether `text` holds a letter (general category L) of any script.
bool HasLetter(std::string_view text) noexcept;

}  // namespace formats::internal
