// The tool's command line, read into a value: what to convert with, what in
// the input, which files. Parsing does no I/O.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/formats.hpp"

namespace cli {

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
  // (-d) or of a CSV record, each identifier, each JSON key (all through
  // `format`), or the last component of each path named.
  enum class Mode : unsigned char { kLines, kFields, kCsv, kIdentifiers, kJsonKeys, kRename };
  Action action = Action::kConvert;
  Mode mode = Mode::kLines;
  // Set for kConvert and kCheck, made for the mode's use.
  std::optional<formats::Conversion> conversion;
  formats::Format format = formats::Lines{};
  char terminator = '\n';
  bool inPlace = false;
  // -w without --language: each file's language by its extension.
  bool languageByExtension = true;
  // -j: threads for a large regular file (0: one per processor).
  std::size_t jobs = 0;
  RenameSettings rename;
  // "-" is standard input; never empty for kConvert but with --rename, where
  // none means paths are read from standard input.
  std::vector<std::string> files;
};

// Reads argv[1..argc) as getopt_long does (options anywhere before "--",
// long ones abbreviated, short ones bundled). Returns the empty string, or
// a usage error to report.
std::string ParseArguments(int argc, char** argv, Options& options);

}  // namespace cli
