// Each word style as one row: the joiner between words and the form of the
// first word and of the others. Internal.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "styles/internal/acronyms.hpp"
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
  bool separateNumbers = false;   // a word starts where letters and digits meet
  Locale locale = Locale::kRoot;  // whose language-specific mappings apply
  // A joiner the plain writers cannot write (longer than a byte, or a NUL),
  // written instead of `joiner` when `longJoiner`.
  bool longJoiner = false;
  std::string_view joinerText{};
  // Words written in upper case where the style capitalises (and, in
  // Sentence, everywhere); null: none.
  const Acronyms* acronyms = nullptr;
};

// Whether the plain writers can write the shape: one-byte joiners, no
// acronyms to look for.
constexpr bool PlainWritersFit(const Shape& shape) noexcept {
  return !shape.longJoiner && shape.acronyms == nullptr && shape.locale == Locale::kRoot;
}

// The form a word takes: a listed acronym is upper-cased where the style
// capitalises, and everywhere in Sentence.
constexpr Form AcronymForm(const Shape& shape, Form form) noexcept {
  return form == Form::kCapital || shape.style == Style::kSentence ? Form::kUpper : form;
}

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

// A style's row as options change it; `acronyms` (Options::acronyms
// prepared) must outlive the shape.
inline Shape ShapeOf(Style style, const Options& options,
                     const Acronyms* acronyms = nullptr) noexcept {
  Shape shape = ShapeOf(style);
  if (acronyms != nullptr && !acronyms->empty()) shape.acronyms = acronyms;
  shape.locale = options.locale;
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

// The shape the plain writers write a style in under `options`, or none
// where they do not serve: nothing they cannot write (acronyms, a locale's
// mappings, marks to strip, a long joiner).
inline std::optional<Shape> PlainShapeOf(Style style, const Options& options) noexcept {
  if (!options.acronyms.empty() || options.locale != Locale::kRoot || options.stripMarks) {
    return std::nullopt;
  }
  const Shape shape = ShapeOf(style, options);
  if (!PlainWritersFit(shape)) return std::nullopt;
  return shape;
}

}  // namespace styles::internal
