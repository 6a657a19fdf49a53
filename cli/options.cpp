/*
 * Turns the command line into an Options and style names into conversions. ParseArguments gathers
 * the options first, resolves STYLE through ConversionNamed, then checks which options go
 * together, because they may come in any order, and last collects the files. Faults come back as
 * message text and an empty string means success; after a fault the Options may be partly filled.
 * One table of names serves the lookup, the suggestion for an unknown style and the list of
 * styles, so a style added there reaches all three.
 */
#include "cli/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "cli/shell_quote.hpp"

namespace cli {
namespace {

using Kind = Conversion::Kind;
using styles::Style;

// One accepted spelling; several rows may share a conversion. Exactly one row of each conversion
// is marked `listed`, or StyleList would repeat or drop it.
struct Named {
  std::string_view name;
  Conversion conversion;
  bool listed;  // the name --help lists first for it
};

// Row order shows: StyleList prints in this order, and NearestName settles a tie for the earlier
// row.
constexpr Named kNames[] = {
    {"snake", {Kind::kWords, Style::kSnake}, true},
    {"snake_case", {Kind::kWords, Style::kSnake}, false},
    {"kebab", {Kind::kWords, Style::kKebab}, true},
    {"kebab-case", {Kind::kWords, Style::kKebab}, false},
    {"constant", {Kind::kWords, Style::kConstant}, true},
    {"CONSTANT_CASE", {Kind::kWords, Style::kConstant}, false},
    {"SCREAMING_SNAKE_CASE", {Kind::kWords, Style::kConstant}, false},
    {"camel", {Kind::kWords, Style::kCamel}, true},
    {"camelCase", {Kind::kWords, Style::kCamel}, false},
    {"lowerCamelCase", {Kind::kWords, Style::kCamel}, false},
    {"pascal", {Kind::kWords, Style::kPascal}, true},
    {"PascalCase", {Kind::kWords, Style::kPascal}, false},
    {"UpperCamelCase", {Kind::kWords, Style::kPascal}, false},
    {"train", {Kind::kWords, Style::kTrain}, true},
    {"Train-Case", {Kind::kWords, Style::kTrain}, false},
    {"title", {Kind::kWords, Style::kTitle}, true},
    {"Title Case", {Kind::kWords, Style::kTitle}, false},
    {"dot", {Kind::kWords, Style::kDot}, true},
    {"dot.case", {Kind::kWords, Style::kDot}, false},
    {"path", {Kind::kWords, Style::kPath}, true},
    {"path/case", {Kind::kWords, Style::kPath}, false},
    {"lower", {Kind::kWords, Style::kLower}, true},
    {"lower case", {Kind::kWords, Style::kLower}, false},
    {"upper", {Kind::kWords, Style::kUpper}, true},
    {"UPPER CASE", {Kind::kWords, Style::kUpper}, false},
    {"sentence", {Kind::kWords, Style::kSentence}, true},
    {"Sentence case", {Kind::kWords, Style::kSentence}, false},
    {"screaming-kebab", {Kind::kWords, Style::kScreamingKebab}, true},
    {"cobol", {Kind::kWords, Style::kScreamingKebab}, false},
    {"SCREAMING-KEBAB-CASE", {Kind::kWords, Style::kScreamingKebab}, false},
    {"COBOL-CASE", {Kind::kWords, Style::kScreamingKebab}, false},
    {"pascal-snake", {Kind::kWords, Style::kPascalSnake}, true},
    {"ada", {Kind::kWords, Style::kPascalSnake}, false},
    {"Pascal_Snake_Case", {Kind::kWords, Style::kPascalSnake}, false},
    {"flat", {Kind::kWords, Style::kFlat}, true},
    {"flatcase", {Kind::kWords, Style::kFlat}, false},
    {"upper-flat", {Kind::kWords, Style::kUpperFlat}, true},
    {"UPPERFLATCASE", {Kind::kWords, Style::kUpperFlat}, false},
    {"studly", {Kind::kStudly}, true},
    {"ucwords", {Kind::kUCWords}, true},
    {"lcfirst", {Kind::kLCFirst}, true},
};

// Works on bytes and ignores the C locale, so the bytes of a multi-byte UTF-8 character pass
// unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many bytes from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The edit distance of a and b, letter case aside.
std::size_t Distance(std::string_view a, std::string_view b) {
  // One row of the edit-distance table is enough. After round i, row[j] is the cost of turning the
  // first i bytes of a into the first j bytes of b; the starting row is j insertions from nothing.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous round's row[j - 1], which the inner loop has already overwritten by the
    // time it is needed.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
      // The cheapest of dropping a's byte, inserting b's byte, and keeping or replacing it. "snak"
      // against "snake" ends at 1, a single insertion.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Numbered from 256, above any char value, so that an option with no short letter can't collide
// with one that has it in the switch of ParseArguments.
enum : int {
  kCheck = 256,
  kAffixes,
  kSeparateNumbers,
  kJoiner,
  kAcronyms,
  kLocale,
  kStripMarks,
  kCsv,
  kHeader,
  kHyphenated,
  kDepth,
  kExclude,
  kRename,
  kNoKeepExtension,
};

// A null flag pointer makes getopt_long return the last column, so a long option with a short
// letter lands in the same case as that letter. The all-zero row ends the table and must stay
// last.
constexpr option kLongOptions[] = {
    {"null", no_argument, nullptr, 'z'},
    {"check", no_argument, nullptr, kCheck},
    {"affixes", required_argument, nullptr, kAffixes},
    {"separate-numbers", no_argument, nullptr, kSeparateNumbers},
    {"joiner", required_argument, nullptr, kJoiner},
    {"acronyms", required_argument, nullptr, kAcronyms},
    {"locale", required_argument, nullptr, kLocale},
    {"strip-marks", no_argument, nullptr, kStripMarks},
    {"delimiter", required_argument, nullptr, 'd'},
    {"csv", no_argument, nullptr, kCsv},
    {"fields", required_argument, nullptr, 'f'},
    {"header", no_argument, nullptr, kHeader},
    {"identifiers", no_argument, nullptr, 'w'},
    {"hyphenated", no_argument, nullptr, kHyphenated},
    {"json-keys", no_argument, nullptr, 'k'},
    {"depth", required_argument, nullptr, kDepth},
    {"exclude", required_argument, nullptr, kExclude},
    {"in-place", no_argument, nullptr, 'i'},
    {"jobs", required_argument, nullptr, 'j'},
    {"rename", no_argument, nullptr, kRename},
    {"no-keep-extension", no_argument, nullptr, kNoKeepExtension},
    {"dry-run", no_argument, nullptr, 'n'},
    {"verbose", no_argument, nullptr, 'v'},
    {"recursive", no_argument, nullptr, 'r'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Adds the items of a comma-separated list, empty ones left out.
void AddListed(std::string_view list, std::vector<std::string>& items) {
  // "id,,url" gives "id" and "url": the second comma is found at position 0, so nothing is added
  // and only the comma is removed.
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    if (comma > 0) items.emplace_back(list.substr(0, comma));
    // The last item has no comma after it, so comma + 1 would pass the end; remove_prefix must not
    // be asked for more than is there.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
}

// A decimal number of at least `least`, or false.
bool ReadCount(std::string_view text, std::size_t least, std::size_t& value) {
  // Nine digits reach 999999999 at most, which fits even a 32-bit size_t, so the loop needs no
  // overflow check. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  // On failure `value` may already be overwritten, so callers must go by the result.
  return value >= least;
}

// cut's field list: N, N-M, N- and -M, comma-separated, from 1.
bool ReadFields(std::string_view list, std::vector<FieldRange>& fields) {
  if (list.empty()) return false;
  // Empty items are refused, unlike in AddListed: "1," leaves an empty item after the comma, which
  // ReadCount rejects.
  for (;;) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view item = list.substr(0, comma);
    // Only the first dash splits the item; in "1-2-3" the upper end becomes "2-3", which ReadCount
    // refuses.
    const std::size_t dash = item.find('-');
    FieldRange range{};
    if (dash == std::string_view::npos) {
      if (!ReadCount(item, 1, range.first)) return false;
      range.last = range.first;
    } else {
      const std::string_view from = item.substr(0, dash);
      const std::string_view to = item.substr(dash + 1);
      if (from.empty() && to.empty()) return false;
      // A missing end keeps these defaults: "-3" becomes 1 to 3, and "7-" becomes 7 to kAllAfter.
      // A lone "-" was refused above.
      range.first = 1;
      range.last = FieldRange::kAllAfter;
      if (!from.empty() && !ReadCount(from, 1, range.first)) return false;
      if (!to.empty() && !ReadCount(to, 1, range.last)) return false;
      if (range.last < range.first) return false;
    }
    // Ranges are kept as given, unsorted and possibly overlapping, which FieldChosen allows for. A
    // second -f adds to the first.
    fields.push_back(range);
    if (comma == list.size()) return true;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

// No list means every field. Fields count from 1, and both ends of a range belong to it.
bool FieldChosen(const std::vector<FieldRange>& fields, std::size_t field) noexcept {
  if (fields.empty()) return true;
  return std::any_of(fields.begin(), fields.end(), [&](const FieldRange& range) {
    return field >= range.first && field <= range.last;
  });
}

// An exact match wins at once; only then is letter case ignored, so "SNAKE_CASE" still finds
// snake_case.
bool ConversionNamed(std::string_view name, Conversion& conversion) {
  for (const Named& known : kNames) {
    if (name == known.name) {
      conversion = known.conversion;
      return true;
    }
  }
  // In another letter case, only where every name that matches so agrees.
  bool found = false;
  for (const Named& known : kNames) {
    if (!EqualIgnoringCase(name, known.name)) continue;
    // Two rows that agree, as aliases do, are no conflict. No names in the table differ by case
    // alone at present, so this matters when adding one. On this return `conversion` holds the
    // earlier match and must not be used.
    if (found && !(known.conversion == conversion)) return false;
    conversion = known.conversion;
    found = true;
  }
  return found;
}

std::string NearestName(std::string_view name) {
  std::string_view nearest = kNames[0].name;
  std::size_t best = Distance(name, nearest);
  for (const Named& known : kNames) {
    // Strictly less, so the earlier row keeps a tie. Some name is returned however far off the
    // input is.
    if (const std::size_t distance = Distance(name, known.name); distance < best) {
      best = distance;
      nearest = known.name;
    }
  }
  return std::string(nearest);
}

std::string StyleList() {
  std::string list;
  for (const Named& known : kNames) {
    if (!known.listed) continue;
    if (!list.empty()) list += ", ";
    list += known.name;
  }
  return list;
}

// Expects `options` to hold its defaults: list options append, and several checks below take a
// value other than 0 or a non-empty list to mean that the option was given.
std::string ParseArguments(int argc, char** argv, Options& options) {
  bool wordOption = false;
  bool delimiterGiven = false;
  bool csv = false;
  bool affixesGiven = false;
  bool renameOption = false;
  std::vector<Options::Mode> modes;
  // getopt_long keeps its place in globals: start afresh, and report
  // nothing itself (the messages are the tool's own).
  optind = 0;
  opterr = 0;
  // The leading colon makes getopt_long return ':' for a missing value, apart from the '?' for an
  // unknown option, so each gets its own message.
  for (int option = 0;
       (option = getopt_long(argc, argv, ":zhVd:f:wkij:nvr", kLongOptions, nullptr)) != -1;) {
    const std::string_view given = argv[optind - 1];
    switch (option) {
      case 'z':
        options.terminator = '\0';
        break;
      case 'h':
        options.action = Options::Action::kHelp;
        // Help and version return at once: later arguments aren't looked at and STYLE isn't
        // required, but a fault earlier on the line is still reported first.
        return {};
      case 'V':
        options.action = Options::Action::kVersion;
        return {};
      case kCheck:
        options.action = Options::Action::kCheck;
        break;
      case kAffixes:
        options.words.affixes = optarg;
        // Kept apart from the value, because an empty --affixes= must also hold off the underscore
        // default set for -w below.
        affixesGiven = true;
        wordOption = true;
        break;
      case kSeparateNumbers:
        options.words.separateNumbers = true;
        wordOption = true;
        break;
      case kJoiner:
        options.words.joiner = optarg;
        wordOption = true;
        break;
      case kAcronyms:
        // Added to any given before.
        AddListed(optarg, options.words.acronyms);
        wordOption = true;
        break;
      case 'd':
        // Counts bytes, not characters: an empty value is refused, and so is "é", which is two
        // bytes in UTF-8.
        if (std::string_view(optarg).size() != 1) {
          return "the delimiter must be one byte, not " + ShellQuote(optarg, true);
        }
        options.delimiter = optarg[0];
        delimiterGiven = true;
        break;
      case kCsv:
        // Not put among the modes yet: whether -d is a mode of its own or just sets the CSV
        // delimiter is known only after the loop.
        csv = true;
        break;
      case 'f':
        if (!ReadFields(optarg, options.fields)) {
          return "invalid field list " + ShellQuote(optarg, true) + " (like 1,3-5,7-)";
        }
        break;
      case kHeader:
        options.header = true;
        break;
      case 'w':
        // Modes are collected rather than assigned, so that a second one is noticed instead of
        // quietly replacing the first.
        modes.push_back(Options::Mode::kIdentifiers);
        break;
      case kHyphenated:
        options.hyphenated = true;
        break;
      case 'k':
        modes.push_back(Options::Mode::kJsonKeys);
        break;
      case kDepth:
        // The least value of 1 keeps 0 free to mean "not given" in the checks below; -j relies on
        // the same.
        if (!ReadCount(optarg, 1, options.json.maxDepth)) {
          return "invalid depth " + ShellQuote(optarg, true) + " (a number from 1)";
        }
        break;
      case kExclude:
        AddListed(optarg, options.json.exclude);
        break;
      case 'i':
        options.inPlace = true;
        break;
      case 'j':
        if (!ReadCount(optarg, 1, options.jobs)) {
          return "invalid number of jobs " + ShellQuote(optarg, true) + " (a number from 1)";
        }
        break;
      case kRename:
        modes.push_back(Options::Mode::kRename);
        break;
      case kNoKeepExtension:
        options.rename.keepExtension = false;
        renameOption = true;
        break;
      case 'n':
        options.rename.dryRun = true;
        renameOption = true;
        break;
      case 'v':
        options.rename.verbose = true;
        renameOption = true;
        break;
      case 'r':
        options.rename.recursive = true;
        renameOption = true;
        break;

      case kStripMarks:
        options.words.stripMarks = true;
        wordOption = true;
        break;
      case kLocale: {
        const std::string_view locale = optarg;
        if (locale == "tr") {
          options.words.locale = styles::Locale::kTr;
        } else if (locale == "az") {
          options.words.locale = styles::Locale::kAz;
        } else if (locale == "lt") {
          options.words.locale = styles::Locale::kLt;
        } else {
          return "unknown locale " + ShellQuote(locale, true) + " (tr, az or lt)";
        }
        wordOption = true;
        break;
      }
      case ':':
        return "option " + ShellQuote(given, true) + " needs a value";
      default:
        if (optopt != 0)
          return "unknown option " + ShellQuote(std::string("-") + static_cast<char>(optopt), true);
        return "unknown option " + ShellQuote(given, true);
    }
  }
  // GNU getopt_long moves the other arguments behind the options as it goes, unless
  // POSIXLY_CORRECT is set. After "snake -w a.c" optind therefore points at "snake", with "a.c"
  // following.
  if (optind >= argc) return "missing STYLE";
  const std::string_view style = argv[optind++];
  if (!ConversionNamed(style, options.conversion)) {
    return "unknown style " + ShellQuote(style, true) + "; did you mean " +
           ShellQuote(NearestName(style), true) + "? Styles: " + StyleList();
  }
  // Can't be checked in the loop, since STYLE may come after the options.
  if (wordOption && options.conversion.kind != Conversion::Kind::kWords) {
    return "--affixes, --separate-numbers, --joiner, --acronyms, --locale and --strip-marks are "
           "for the word styles, not " +
           ShellQuote(style, true);
  }
  if (csv) modes.push_back(Options::Mode::kCsv);
  // With --csv, -d adds no mode: "--csv -d ;" is the CSV mode alone, with ';' as its delimiter.
  if (delimiterGiven && !csv) modes.push_back(Options::Mode::kFields);
  if (modes.size() > 1) return "-d, --csv, -w, -k and --rename are modes: choose one";
  if (!modes.empty()) options.mode = modes.front();
  using Mode = Options::Mode;
  const Mode mode = options.mode;
  // A successful ReadFields adds at least one range, so a non-empty list shows that -f was given.
  if (!options.fields.empty() && mode != Mode::kFields && mode != Mode::kCsv) {
    return "-f needs -d or --csv";
  }
  if (options.header && mode != Mode::kFields && mode != Mode::kCsv) {
    return "--header needs -d or --csv";
  }
  if (options.hyphenated && mode != Mode::kIdentifiers) return "--hyphenated needs -w";
  if ((options.json.maxDepth != 0 || !options.json.exclude.empty()) && mode != Mode::kJsonKeys) {
    return "--depth and --exclude need -k";
  }
  if (renameOption && mode != Mode::kRename) {
    return "--no-keep-extension, -n, -v and -r need --rename";
  }
  if (options.action == Options::Action::kCheck && mode != Mode::kLines) {
    return "--check is for whole lines only";
  }
  // Whole lines and --rename take other paths in main.cpp that never read inPlace or jobs, so -i
  // and -j are refused here rather than ignored.
  if (options.inPlace && (mode == Mode::kLines || mode == Mode::kRename)) {
    return "-i needs -d, --csv, -w or -k";
  }
  if (options.jobs != 0 && (mode == Mode::kLines || mode == Mode::kRename)) {
    return "-j needs -d, --csv, -w or -k";
  }
  if (mode == Mode::kIdentifiers && options.conversion.kind == Conversion::Kind::kWords &&
      !affixesGiven) {
    // An identifier's leading and trailing underscores are part of what it
    // means (_private, __init__).
    options.words.affixes = "_";
  }
  for (; optind < argc; ++optind) options.files.emplace_back(argv[optind]);
  if (options.inPlace) {
    if (options.files.empty()) return "-i needs FILEs to rewrite";
    // To RewriteInPlace "-" would be just a path. A file of that name can still be given as "./-".
    if (std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
      return "-i cannot rewrite standard input";
    }
  }
  // Under --rename the list stays empty, because that is how RunRename knows to read paths from
  // standard input; a "-" would be taken as a path to rename.
  if (options.files.empty() && mode != Mode::kRename) options.files.emplace_back("-");
  return {};
}

}  // namespace cli
