// The tool's command line, read into a value: what to convert with, how
// lines end, and which files. Parsing does no I/O.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "styles/styles.hpp"

namespace cli {

// What each line is converted with: a word style, or one of the str
// conversions, which keep each letter's case.
struct Conversion {
  enum class Kind : unsigned char { kWords, kStudly, kUCWords, kLCFirst };
  Kind kind = Kind::kWords;
  styles::Style style = styles::Style::kSnake;  // for kWords

  friend bool operator==(const Conversion&, const Conversion&) = default;
};

// The conversion a name on the command line stands for, if it is one.
bool ConversionNamed(std::string_view name, Conversion& conversion);

struct Options {
  enum class Action : unsigned char { kConvert, kHelp, kVersion };
  Action action = Action::kConvert;
  Conversion conversion;
  char terminator = '\n';
  std::vector<std::string> files;  // "-" is standard input; never empty for kConvert
};

// Reads argv[1..argc). Returns the empty string, or a usage error to report.
std::string ParseArguments(int argc, const char* const* argv, Options& options);

}  // namespace cli
