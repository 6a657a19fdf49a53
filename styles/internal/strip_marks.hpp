// Options::stripMarks: accents off letters of the Latin, Greek and Cyrillic
// scripts. A letter that decomposes canonically into a base and nonspacing
// marks becomes its base, and the nonspacing marks that follow such a
// letter are dropped; other marks, and every mark of other scripts, stay.
// Under tr and az, the dotted capital I (U+0130, or I before a combining
// dot above) is a letter of its own and keeps its dot. Works on a text fed
// in pieces: the state crosses them. Internal.

#pragma once

#include <string>
#include <string_view>

#include "styles/styles.hpp"

namespace styles::internal {

class MarkStripper {
 public:
  explicit MarkStripper(Locale locale) noexcept
      : turkic_(locale == Locale::kTr || locale == Locale::kAz) {}

  // Appends `piece`, the next piece of the text (ending at a code point
  // boundary), with its marks stripped.
  void Append(std::string& out, std::string_view piece);

  // Ends the text: writes what was held back.
  void Finish(std::string& out);

 private:
  bool turkic_;
  bool afterLetter_ = false;  // in the marks after a Latin, Greek or Cyrillic letter
  bool holdingI_ = false;     // turkic: an I whose marks may yet hold a dot above
};

}  // namespace styles::internal
