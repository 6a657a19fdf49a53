// One whole name converted at a time, by any of the tool's conversions: what
// the fields, identifiers and JSON keys modes share.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/options.hpp"
#include "styles/internal/shapes.hpp"

namespace cli {

class NameConverter {
 public:
  // `words` (the word styles' options) must outlive the converter.
  NameConverter(Conversion conversion, const styles::Options& words) noexcept;

  // Appends the conversion of `name`, taken as the whole of a line would be.
  void AppendTo(std::string& out, std::string_view name) const;

  [[nodiscard]] const styles::Options& words() const noexcept { return words_; }

 private:
  Conversion conversion_;
  const styles::Options& words_;
  // A word style's shape under the options, read once, where the plain
  // writers serve it.
  std::optional<styles::internal::Shape> plainShape_;
};

}  // namespace cli
