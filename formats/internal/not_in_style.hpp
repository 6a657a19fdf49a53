// The report of a name not in the style, which --check makes of keys,
// fields and identifiers alike; the caller places it. Internal.

#pragma once

#include <string>
#include <utility>

#include "formats/formats.hpp"

namespace formats::internal {

// `what` ("key", "field", "identifier") is `first` and would be `result`,
// both quoted as the mode shows names.
inline Report NotInStyle(const char* what, std::string first, std::string result) {
  Report report;
  report.kind = Report::Kind::kNotInStyle;
  report.detail = what;
  report.first = std::move(first);
  report.result = std::move(result);
  return report;
}

}  // namespace formats::internal
