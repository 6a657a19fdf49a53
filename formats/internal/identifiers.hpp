// Each identifier in a text converted, every other byte copied.
//
// An identifier starts with a letter or '_' and runs over letters, marks,
// decimal digits and '_' (of any script); a hyphen is a minus, as in C,
// unless `hyphenated` (CSS, Lisp): then a hyphen between an identifier and
// a letter or digit joins them. A run that starts with a digit is a number
// and is copied with whatever letters follow it (0x1F, 1E10, 3rd). Strings
// and comments are not told apart from code. An identifier is held whole
// while it is read; everything else streams. Internal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/internal/prepared.hpp"

namespace formats::internal {

class IdentifierConverter final : public StreamConverter {
 public:
  IdentifierConverter(const Conversion& conversion, const Identifiers& settings) noexcept
      : conversion_(conversion),
        prepared_(PreparedOf(conversion_)),
        hyphenated_(settings.hyphenated) {}

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  [[nodiscard]] bool AtBoundary() const noexcept override {
    return state_ == State::kOutside && carried_.empty();
  }

 private:
  enum class State : unsigned char { kOutside, kIdentifier, kHyphen, kNumber };

  // Converts `text` up to its last whole code point, or all of it at the end.
  std::size_t Convert(std::string_view text, std::string& out, bool atEnd);
  void EndIdentifier(std::string& out);

  Conversion conversion_;
  const Prepared& prepared_;
  bool hyphenated_;
  State state_ = State::kOutside;
  std::string identifier_;
  std::string carried_;  // the start of a code point cut by the piece's end
};

}  // namespace formats::internal
