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

// -f: fields by number from 1, as cut reads them (1,3-5,7-).
struct FieldRange {
  std::size_t first;
  std::size_t last;  // inclusive; kAllAfter for an open range
  static constexpr std::size_t kAllAfter = static_cast<std::size_t>(-1);
};

// -k's own settings.
struct JsonKeySettings {
  // Keys inside more objects than this stay as they are (0: no limit). A
  // key of a top-level object is at depth 1; arrays add no depth.
  std::size_t maxDepth = 0;
  // Keys (as decoded) left as they are; what they hold is converted still.
  std::vector<std::string> exclude;
};

// --rename's own settings.
struct RenameSettings {
  bool keepExtension = true;
  bool dryRun = false;
  bool verbose = false;
  bool recursive = false;
};

struct Options {
  enum class Action : unsigned char { kConvert, kCheck, kHelp, kVersion };
  // What in the input is converted: each line whole, each field of a line
  // (-d) or of a CSV record, each identifier, each JSON key, or the last
  // component of each path named.
  enum class Mode : unsigned char { kLines, kFields, kCsv, kIdentifiers, kJsonKeys, kRename };
  Action action = Action::kConvert;
  Mode mode = Mode::kLines;
  Conversion conversion;
  char terminator = '\n';
  styles::Options words;  // for the word styles only
  char delimiter = ',';
  std::vector<FieldRange> fields;  // empty: every field
  bool header = false;             // only the first line or record
  bool hyphenated = false;         // -w: a hyphen inside an identifier joins it
  bool inPlace = false;
  // -j: threads for a large regular file (0: one per processor).
  std::size_t jobs = 0;
  JsonKeySettings json;
  RenameSettings rename;
  // "-" is standard input; never empty for kConvert but with --rename, where
  // none means paths are read from standard input.
  std::vector<std::string> files;
};

// Whether field number `field` (from 1) is one of `fields` (all if empty).
bool FieldChosen(const std::vector<FieldRange>& fields, std::size_t field) noexcept;

// Reads argv[1..argc) as getopt_long does (options anywhere before "--",
// long ones abbreviated, short ones bundled). Returns the empty string, or
// a usage error to report.
std::string ParseArguments(int argc, char** argv, Options& options);

}  // namespace cli
