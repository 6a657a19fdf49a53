// Each word style as one row: the joiner between words and the form of the
// first word and of the others. Internal.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "styles/styles.hpp"

namespace styles::internal {

enum class Form : std::uint8_t {
  kLower,
  kUpper,
  kCapital,  // the first code point title-cased, the rest lower-cased
};

struct Shape {
  Style style;
  char joiner;  // '\0': none
  Form first;   // the first word's form
  Form rest;
  bool keepsApostrophes;  // a joining apostrophe is written, not dropped
  // What options change, none of it in the rows below.
  bool separateNumbers = false;  // a word starts where letters and digits meet
  // A joiner the plain writers cannot write (longer than a byte, or a NUL),
  // written instead of `joiner` when `longJoiner`.
  bool longJoiner = false;
  std::string_view joinerText{};
};

inline constexpr Shape kShapes[] = {
    {Style::kSnake, '_', Form::kLower, Form::kLower, false},
    {Style::kKebab, '-', Form::kLower, Form::kLower, false},
    {Style::kConstant, '_', Form::kUpper, Form::kUpper, false},
    {Style::kCamel, '\0', Form::kLower, Form::kCapital, false},
    {Style::kPascal, '\0', Form::kCapital, Form::kCapital, false},
    {Style::kTrain, '-', Form::kCapital, Form::kCapital, false},
    {Style::kTitle, ' ', Form::kCapital, Form::kCapital, true},
    {Style::kDot, '.', Form::kLower, Form::kLower, false},
    {Style::kPath, '/', Form::kLower, Form::kLower, false},
    {Style::kLower, ' ', Form::kLower, Form::kLower, false},
    {Style::kUpper, ' ', Form::kUpper, Form::kUpper, false},
    {Style::kSentence, ' ', Form::kCapital, Form::kLower, true},
    {Style::kScreamingKebab, '-', Form::kUpper, Form::kUpper, false},
    {Style::kPascalSnake, '_', Form::kCapital, Form::kCapital, false},
    {Style::kFlat, '\0', Form::kLower, Form::kLower, false},
    {Style::kUpperFlat, '\0', Form::kUpper, Form::kUpper, false},
};

constexpr bool RowsFollowTheStyles() noexcept {
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    if (static_cast<std::size_t>(kShapes[i].style) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheStyles(), "kShapes has one row per Style, in its order");

constexpr const Shape& ShapeOf(Style style) noexcept {
  const auto row = static_cast<std::size_t>(style);
  return row < std::size(kShapes) ? kShapes[row] : kShapes[0];
}

// A style's row as options change it.
inline Shape ShapeOf(Style style, const Options& options) noexcept {
  Shape shape = ShapeOf(style);
  shape.separateNumbers = options.separateNumbers;
  if (options.joiner) {
    const std::string& joiner = *options.joiner;
    if (joiner.empty()) {
      shape.joiner = '\0';
    } else if (joiner.size() == 1 && joiner[0] != '\0') {
      shape.joiner = joiner[0];
    } else {
      shape.longJoiner = true;
      shape.joinerText = joiner;
    }
  }
  return shape;
}

}  // namespace styles::internal
