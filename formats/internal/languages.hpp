// What the identifier converter knows of a programming language: how its
// comments and strings are written, and its reserved names (keywords,
// literals and the built-in names most code leans on), which are copied as
// they are. Internal.

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace formats::internal {

struct Language {
  std::string_view name;         // its usual extension
  std::string_view lineComment;  // "//", "#" or "--"; empty for none
  bool blockComments = false;    // /* ... */
  bool nestedBlockComments = false;
  // Quotes whose strings take backslash escapes; quotes whose strings take
  // none (a doubled quote stands for itself where doubledQuotes).
  std::string_view escapedQuotes;
  std::string_view plainQuotes;
  bool doubledQuotes = false;
  bool tripleQuotes = false;       // """ (and ''' where ' is a quote)
  char templateQuote = 0;          // ` with ${code} (JavaScript, TypeScript)
  char rawQuote = 0;               // ` with no escapes (Go)
  bool pythonStrings = false;      // r"", b"", f"{code}" and their kin
  bool cppRawStrings = false;      // R"delimiter(...)delimiter"
  bool rustStrings = false;        // r"", r#"..."#, b"", and 'a lifetimes beside 'c' chars
  bool csharpStrings = false;      // @"" verbatim, $"{code}" interpolated
  bool shellStrings = false;       // $name and ${code} inside "", # comments at a word's start
  bool css = false;                // class and id names and --custom properties only
  bool caseBlindReserved = false;  // SQL
  bool hyphenated = false;         // CSS
  // Sorted; a language that reserves another's names too has those in
  // `reserved` and its own in `ownReserved`.
  std::span<const std::string_view> reserved;
  std::span<const std::string_view> ownReserved;

  [[nodiscard]] bool Reserved(std::string_view identifier) const noexcept;
};

// The language a name stands for: its usual extension, or another that
// names the same (h, cc, hpp, jsx, mjs, tsx, bash, ...); nullptr if none.
const Language* LanguageNamed(std::string_view name) noexcept;

// Every language's name: "c, cpp, ... sql or css".
std::string LanguageList();

}  // namespace formats::internal
