// Each identifier in a text converted, every other byte copied.
//
// An identifier starts with a letter or '_' and runs over letters, marks,
// decimal digits and '_' (of any script); a hyphen is a minus, as in C,
// unless `hyphenated` (CSS, Lisp): then a hyphen between an identifier and
// a letter or digit joins them. A run that starts with a digit is a number
// and is copied with whatever letters follow it (0x1F, 1E10, 3rd). With a
// language, its comments and string literals are copied as they are (the
// code inside a template literal's ${...}, an f-string's {...} and the like
// excepted) and its reserved names kept. An identifier is held whole while
// it is read; everything else streams. Internal.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"
#include "formats/internal/languages.hpp"
#include "formats/internal/prepared.hpp"

namespace formats::internal {

class IdentifierConverter final : public StreamConverter {
 public:
  IdentifierConverter(Conversion conversion, const Identifiers& settings);

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  [[nodiscard]] bool AtBoundary() const noexcept override;

 private:
  // Where in the text the reading is: code, or inside something copied.
  enum class Mode : unsigned char {
    kCode,
    kLineComment,
    kBlockComment,
    kString,  // closed by closer_; escapes_ and doubledQuotes_ say how
  };
  enum class State : unsigned char { kOutside, kIdentifier, kHyphen, kNumber };

  // Converts `text` up to its last whole code point, or all of it at the
  // end, or up to where what follows must be seen to go on (a comment or
  // string's opening or closing cut short); returns how far it went.
  std::size_t Convert(std::string_view text, std::string& out, bool atEnd);
  // In code: the byte at text[i] may open a comment or a string. Returns how
  // many bytes it read (0: none of that, it is a byte of code), or npos when
  // text must go on past `end` to tell.
  std::size_t OpenAt(std::string_view text, std::size_t i, std::size_t end, bool atEnd,
                     std::string& out);
  // Inside a comment or string from text[i]: copies up to its end or to
  // `end`; returns where it stopped (npos: must see more).
  std::size_t CopyQuoted(std::string_view text, std::size_t i, std::size_t end, bool atEnd,
                         std::string& out);
  // An identifier read whole, at (line, column) where checked.
  void Write(std::string& out, std::string_view identifier, std::size_t line, std::size_t column);
  void EndIdentifier(std::string& out);
  [[nodiscard]] bool Kept(std::string_view identifier) const;
  // Lines and columns, counted only where checked: up to text[at].
  void PlaceTo(std::string_view text, std::size_t at);

  Conversion conversion_;
  const Prepared& prepared_;
  std::optional<Conversion> from_;
  std::vector<std::string> keep_;  // sorted
  const Language* language_;
  bool hyphenated_;
  bool check_;

  Mode mode_ = Mode::kCode;
  State state_ = State::kOutside;
  std::string identifier_;
  std::size_t identifierLine_ = 0;
  std::size_t identifierColumn_ = 0;
  std::string carried_;  // what a piece's end cut short

  // Inside a string: what closes it, whether a backslash escapes, whether
  // its closing quote doubled stands for itself, and whether `interpolation_`
  // opens code inside it ("${" or "{"; "$" for shell variables).
  std::string closer_;
  bool escapes_ = false;
  bool doubledQuotes_ = false;
  std::string_view interpolation_;
  unsigned blockDepth_ = 0;  // nested block comments
  // Strings with code inside, open around the code being read: per level,
  // the string to go back to and the braces open in its code.
  struct Interpolated {
    std::string closer;
    bool escapes;
    std::string_view interpolation;
    unsigned braces;
  };
  std::vector<Interpolated> interpolated_;
  // CSS: how deep in rule blocks, whether in a declaration's value, and
  // whether the next identifier is kept (after '@', ':' of a pseudo-class,
  // or a property's name).
  unsigned cssDepth_ = 0;
  bool cssValue_ = false;
  bool cssAtRule_ = false;
  bool atRuleName_ = false;      // the next identifier names the at-rule
  bool cssRulesInside_ = false;  // its block holds rules (@media), not declarations
  std::vector<bool> cssBlocks_;  // per open block: whether it holds declarations
  bool keepNext_ = false;
  bool customName_ = false;
  char previous_ = '\n';            // the last byte of code (shell: where # comments)
  char lastTwo_[2] = {'\n', '\n'};  // the bytes before the text being converted

  // Checking: the line and column of the place counted to.
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

}  // namespace formats::internal
