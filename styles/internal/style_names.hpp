// The names by which the Python package and the PostgreSQL extension take a
// style: each style's tool name, in the order of Style, then the aliases
// cobol and ada. Internal.

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "styles/styles.hpp"

namespace styles::internal {

struct StyleName {
  std::string_view name;  // a literal, so name.data() ends with a NUL
  Style style;
};

inline constexpr std::array<StyleName, 18> kStyleNames = {{
    {"snake", Style::kSnake},
    {"kebab", Style::kKebab},
    {"constant", Style::kConstant},
    {"camel", Style::kCamel},
    {"pascal", Style::kPascal},
    {"train", Style::kTrain},
    {"title", Style::kTitle},
    {"dot", Style::kDot},
    {"path", Style::kPath},
    {"lower", Style::kLower},
    {"upper", Style::kUpper},
    {"sentence", Style::kSentence},
    {"screaming-kebab", Style::kScreamingKebab},
    {"pascal-snake", Style::kPascalSnake},
    {"flat", Style::kFlat},
    {"upper-flat", Style::kUpperFlat},
    {"cobol", Style::kScreamingKebab},
    {"ada", Style::kPascalSnake},
}};

// kStyleNames[k] names the style whose value is k, for every style.
static_assert([] {
  for (std::size_t k = 0; k <= static_cast<std::size_t>(Style::kUpperFlat); ++k) {
    if (static_cast<std::size_t>(kStyleNames[k].style) != k) return false;
  }
  return true;
}());

// The tool name of `style`, NUL-terminated.
constexpr std::string_view ToolNameOf(Style style) noexcept {
  return kStyleNames[static_cast<std::size_t>(style)].name;
}

// The style a name or alias names, exactly as spelt.
constexpr std::optional<Style> StyleNamed(std::string_view name) noexcept {
  for (const StyleName& known : kStyleNames) {
    if (known.name == name) return known.style;
  }
  return std::nullopt;
}

}  // namespace styles::internal
