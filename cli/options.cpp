#include "cli/options.hpp"

#include <utility>

#include "cli/shell_quote.hpp"

namespace cli {
namespace {

using Kind = Conversion::Kind;
using styles::Style;

constexpr std::pair<std::string_view, Conversion> kConversionNames[] = {
    {"snake", {Kind::kWords, Style::kSnake}},
    {"kebab", {Kind::kWords, Style::kKebab}},
    {"constant", {Kind::kWords, Style::kConstant}},
    {"camel", {Kind::kWords, Style::kCamel}},
    {"pascal", {Kind::kWords, Style::kPascal}},
    {"train", {Kind::kWords, Style::kTrain}},
    {"title", {Kind::kWords, Style::kTitle}},
    {"dot", {Kind::kWords, Style::kDot}},
    {"path", {Kind::kWords, Style::kPath}},
    {"lower", {Kind::kWords, Style::kLower}},
    {"upper", {Kind::kWords, Style::kUpper}},
    {"sentence", {Kind::kWords, Style::kSentence}},
    {"screaming-kebab", {Kind::kWords, Style::kScreamingKebab}},
    {"cobol", {Kind::kWords, Style::kScreamingKebab}},
    {"pascal-snake", {Kind::kWords, Style::kPascalSnake}},
    {"ada", {Kind::kWords, Style::kPascalSnake}},
    {"flat", {Kind::kWords, Style::kFlat}},
    {"upper-flat", {Kind::kWords, Style::kUpperFlat}},
    {"studly", {Kind::kStudly}},
    {"ucwords", {Kind::kUCWords}},
    {"lcfirst", {Kind::kLCFirst}},
};

}  // namespace

bool ConversionNamed(std::string_view name, Conversion& conversion) {
  for (const auto& [known, value] : kConversionNames) {
    if (name == known) {
      conversion = value;
      return true;
    }
  }
  return false;
}

std::string ParseArguments(int argc, const char* const* argv, Options& options) {
  bool haveConversion = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "-z" || arg == "--null") {
        options.terminator = '\0';
      } else if (arg == "-h" || arg == "--help") {
        options.action = Options::Action::kHelp;
        return {};
      } else if (arg == "-V" || arg == "--version") {
        options.action = Options::Action::kVersion;
        return {};
      } else {
        return "unknown option " + ShellQuote(arg, true);
      }
    } else if (!haveConversion) {
      if (!ConversionNamed(arg, options.conversion))
        return "unknown style " + ShellQuote(arg, true);
      haveConversion = true;
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (!haveConversion) return "missing STYLE";
  if (options.files.empty()) options.files.emplace_back("-");
  return {};
}

}  // namespace cli
