// The tool's command line, read into a value: what to convert with, how
// lines end, which files, and the word styles' options. Parsing does no I/O.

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

// The conversion a name on the command line stands for, if it is one: a
// style's name, its name written in its own style or a common alias
// (snake_case, CONSTANT_CASE, camelCase, Sentence case, COBOL-CASE, ...),
// exactly or, where that names one conversion only, in any letter case.
bool ConversionNamed(std::string_view name, Conversion& conversion);

// The known name nearest to `name`, for a suggestion.
std::string NearestName(std::string_view name);

// Every style's first name, as --help lists them, comma-separated.
std::string StyleList();

struct Options {
  enum class Action : unsigned char { kConvert, kCheck, kHelp, kVersion };
  Action action = Action::kConvert;
  Conversion conversion;
  char terminator = '\n';
  styles::Options words;           // for the word styles only
  std::vector<std::string> files;  // "-" is standard input; never empty for kConvert
};

// Reads argv[1..argc) as getopt_long does (options anywhere before "--",
// long ones abbreviated, short ones bundled). Returns the empty string, or
// a usage error to report.
std::string ParseArguments(int argc, char** argv, Options& options);

}  // namespace cli
