/*
 * Turns the command line into a filled Options, or into an error message for the user; an empty
 * string means success. Small readers split lists and parse numbers and field ranges.
 * ParseArguments first gathers settings for the words, fields, identifiers and JSON keys in
 * locals, since options may come in any order, then looks up the style, settles the single mode
 * and checks that each setting fits it. Only then does it pick the format, build the conversion
 * from it and collect the files.
 */
#include "cli/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "cli/shell_quote.hpp"

namespace cli {
namespace {

using formats::FieldRange;

// Codes for options without a short letter. They start at 256, above any one-byte letter, so that
// one switch can serve both kinds.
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
  kStopPaths,
  kNdjson,
  kLanguage,
  kFrom,
  kKeep,
  kRename,
  kNoKeepExtension,
};

// The last column is what getopt_long returns, so a long option with a letter there shares that
// letter's case. The all-zero entry ends the table and must stay last.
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
    {"stop-paths", required_argument, nullptr, kStopPaths},
    {"ndjson", no_argument, nullptr, kNdjson},
    {"language", required_argument, nullptr, kLanguage},
    {"from", required_argument, nullptr, kFrom},
    {"keep", required_argument, nullptr, kKeep},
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
  while (!list.empty()) {
    // Without a comma, find gives npos; clamping it to the size makes the rest of the list the
    // last item.
    const std::size_t comma = std::min(list.find(','), list.size());
    if (comma > 0) items.emplace_back(list.substr(0, comma));
    // The clamp matters for the last item, where comma + 1 is past the end and remove_prefix would
    // be undefined. A list like a,,b, adds a and b.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
}

// Adds the items of a comma-separated list whose items may hold a comma
// after a backslash (kept, with the backslash, for the item to read):
// patterns and paths, which give the backslash its meaning.
void AddEscapedList(std::string_view list, std::vector<std::string>& items) {
  std::string item;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == ',') {
      if (!item.empty()) items.push_back(std::move(item));
      // A moved-from string has an unspecified value, so it is cleared before the next item is
      // built in it.
      item.clear();
      continue;
    }
    item += list[i];
    // The byte after a backslash is copied without being looked at, so a comma there does not
    // split: a\,b,c gives a\,b and c. A backslash that ends the list stands alone.
    if (list[i] == '\\' && i + 1 < list.size()) item += list[++i];
  }
  if (!item.empty()) items.push_back(std::move(item));
}

// A decimal number of at least `least`, or false.
bool ReadCount(std::string_view text, std::size_t least, std::size_t& value) {
  // At most nine digits, leading zeros included, so the sum below stays within 999999999 and
  // cannot overflow even a 32-bit size_t.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    // Signs and spaces are refused too. `value` may already hold the digits before the bad one, so
    // callers must not use it after false.
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value >= least;
}

// cut's field list: N, N-M, N- and -M, comma-separated, from 1.
bool ReadFields(std::string_view list, std::vector<FieldRange>& fields) {
  if (list.empty()) return false;
  for (;;) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view item = list.substr(0, comma);
    const std::size_t dash = item.find('-');
    FieldRange range{};
    if (dash == std::string_view::npos) {
      if (!ReadCount(item, 1, range.first)) return false;
      range.last = range.first;
    } else {
      const std::string_view from = item.substr(0, dash);
      // With the dash last, dash + 1 equals the size, which substr allows, and `to` is empty. In
      // 1-2-3 `to` is 2-3, which ReadCount refuses.
      const std::string_view to = item.substr(dash + 1);
      if (from.empty() && to.empty()) return false;
      // The open ends, replaced below by the numbers that are given: -4 becomes 1 to 4, and 3-
      // becomes 3 to kAllAfter.
      range.first = 1;
      range.last = FieldRange::kAllAfter;
      if (!from.empty() && !ReadCount(from, 1, range.first)) return false;
      if (!to.empty() && !ReadCount(to, 1, range.last)) return false;
      if (range.last < range.first) return false;
    }
    // Ranges are kept in the order given, neither sorted nor merged, and a repeated -f adds to
    // them. Those read before a bad item stay in `fields`.
    fields.push_back(range);
    // Leaving here keeps comma + 1 within the list below. After a trailing comma, as in 1, the
    // next round reads an empty item and fails.
    if (comma == list.size()) return true;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

// On an error `options` may be partly filled, so the caller should use it only when the result is
// empty.
std::string ParseArguments(int argc, char** argv, Options& options) {
  formats::Options words;
  formats::Fields fields;
  formats::Identifiers identifiers;
  formats::JsonKeys json;
  bool delimiterGiven = false;
  bool csv = false;
  bool renameOption = false;
  bool identifierOption = false;
  std::vector<Options::Mode> modes;
  // getopt_long keeps its place in globals: start afresh, and report
  // nothing itself (the messages are the tool's own).
  optind = 0;
  opterr = 0;
  // The leading colon in the letters makes a missing value come back as ':' and not as '?', which
  // gives it a message of its own.
  for (int option = 0;
       (option = getopt_long(argc, argv, ":zhVd:f:wkij:nvr", kLongOptions, nullptr)) != -1;) {
    const std::string_view given = argv[optind - 1];
    switch (option) {
      case 'z':
        options.terminator = '\0';
        break;
      case 'h':
        // Help and version end the parsing at once: later arguments go unread, no STYLE is needed
        // and no conversion is built. An error in an earlier option still comes first.
        options.action = Options::Action::kHelp;
        return {};
      case 'V':
        options.action = Options::Action::kVersion;
        return {};
      case kCheck:
        options.action = Options::Action::kCheck;
        break;
      case kAffixes:
        words.affixes = optarg;
        break;
      case kSeparateNumbers:
        words.separateNumbers = true;
        break;
      case kJoiner:
        words.joiner = optarg;
        break;
      case kAcronyms:
        // Added to any given before.
        AddListed(optarg, words.acronyms);
        break;
      case 'd':
        // Counted in bytes, so an empty value, a multi-byte UTF-8 character or a backslash
        // followed by t is refused.
        if (std::string_view(optarg).size() != 1) {
          return "the delimiter must be one byte, not " + ShellQuote(optarg, true);
        }
        fields.delimiter = optarg[0];
        // Whether -d is a mode or just a setting of --csv is known only after the loop, so it is
        // noted here and not added to `modes`.
        delimiterGiven = true;
        break;
      case kCsv:
        csv = true;
        break;
      case 'f':
        if (!ReadFields(optarg, fields.fields)) {
          return "invalid field list " + ShellQuote(optarg, true) + " (like 1,3-5,7-)";
        }
        break;
      case kHeader:
        fields.header = true;
        break;
      case 'w':
        modes.push_back(Options::Mode::kIdentifiers);
        break;
      case kHyphenated:
        identifiers.hyphenated = true;
        break;
      case 'k':
        modes.push_back(Options::Mode::kJsonKeys);
        break;
      case kDepth:
        // The minimum of 1 leaves zero to mean that no depth was given, which the check for -k
        // relies on. The number of jobs works the same way.
        if (!ReadCount(optarg, 1, json.rules.depth)) {
          return "invalid depth " + ShellQuote(optarg, true) + " (a number from 1)";
        }
        break;
      case kExclude:
        AddEscapedList(optarg, json.rules.exclude);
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
        // Noted apart from the settings, so that the check after the loop can refuse them without
        // --rename, wherever on the line it stands.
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

      case kStopPaths:
        AddEscapedList(optarg, json.rules.stopPaths);
        break;
      case kNdjson:
        json.ndjson = true;
        break;
      case kLanguage:
        if (!formats::KnownLanguage(optarg)) return formats::UnknownLanguageMessage(optarg);
        identifiers.language = optarg;
        identifierOption = true;
        break;
      case kFrom:
        identifiers.from = formats::Lookup(optarg);
        if (!identifiers.from) return formats::UnknownStyleMessage(optarg);
        identifierOption = true;
        break;
      case kKeep:
        AddListed(optarg, identifiers.keep);
        identifierOption = true;
        break;
      case kStripMarks:
        words.stripMarks = true;
        break;
      case kLocale: {
        const std::optional<styles::Locale> locale = formats::LocaleNamed(optarg);
        // An empty name is refused here whatever LocaleNamed makes of it.
        if (!locale || std::string_view(optarg).empty()) {
          return formats::UnknownLocaleMessage(optarg);
        }
        words.locale = *locale;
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
  // getopt_long has by now left optind at the first argument that is not an option: STYLE, with
  // the FILEs after it.
  if (optind >= argc) return "missing STYLE";
  const std::string_view style = argv[optind++];
  const std::optional<formats::Named> named = formats::Lookup(style);
  if (!named) return formats::UnknownStyleMessage(style);
  if (words.AnyGiven() && named->kind != formats::Kind::kWords) {
    return "--affixes, --separate-numbers, --joiner, --acronyms, --locale and --strip-marks are "
           "for the word styles, not " +
           formats::Quoted(style);
  }
  if (csv) modes.push_back(Options::Mode::kCsv);
  // With --csv, -d only sets the delimiter, so -d ';' --csv is one mode, while -w -k makes two and
  // is refused below.
  if (delimiterGiven && !csv) modes.push_back(Options::Mode::kFields);
  if (modes.size() > 1) return "-d, --csv, -w, -k and --rename are modes: choose one";
  // With no mode option, the mode that `options` came in with stands.
  if (!modes.empty()) options.mode = modes.front();
  using Mode = Options::Mode;
  const Mode mode = options.mode;
  if (!fields.fields.empty() && mode != Mode::kFields && mode != Mode::kCsv) {
    return "-f needs -d or --csv";
  }
  if (fields.header && mode != Mode::kFields && mode != Mode::kCsv) {
    return "--header needs -d or --csv";
  }
  if ((identifiers.hyphenated || identifierOption) && mode != Mode::kIdentifiers) {
    return "--hyphenated, --language, --from and --keep need -w";
  }
  options.languageByExtension = identifiers.language.empty();
  if ((json.rules.depth != 0 || !json.rules.exclude.empty() || !json.rules.stopPaths.empty() ||
       json.ndjson) &&
      mode != Mode::kJsonKeys) {
    return "--depth, --exclude, --stop-paths and --ndjson need -k";
  }
  if (renameOption && mode != Mode::kRename) {
    return "--no-keep-extension, -n, -v and -r need --rename";
  }
  const bool check = options.action == Options::Action::kCheck;
  if (check && mode == Mode::kRename) return "--check cannot be used with --rename";
  if (check && options.inPlace) return "--check cannot be used with -i";
  // Copied into all three, as only the switch below decides which becomes the format.
  fields.check = check;
  identifiers.check = check;
  json.check = check;
  if (options.inPlace && mode == Mode::kRename) return "-i cannot be used with --rename";
  if (options.jobs != 0 && mode == Mode::kRename) return "-j cannot be used with --rename";
  // Fields serves both -d and --csv; this flag tells them apart.
  fields.csv = mode == Mode::kCsv;
  fields.terminator = options.terminator;
  switch (mode) {
    case Mode::kFields:
    case Mode::kCsv:
      options.format = fields;
      break;
    case Mode::kIdentifiers:
      options.format = identifiers;
      break;
    case Mode::kJsonKeys:
      options.format = json;
      break;
    case Mode::kLines:
    // Renaming takes the line format too, so names are converted under the same use as whole
    // lines.
    case Mode::kRename:
      options.format = formats::Lines{options.terminator};
      break;
  }
  // Built only now, since it needs the complete word options and the format chosen above.
  options.conversion.emplace(*named, words, formats::UseOf(options.format));
  for (; optind < argc; ++optind) options.files.emplace_back(argv[optind]);
  // Checked before the default below: otherwise -i without files would find the added "-" and
  // complain of standard input.
  if (options.inPlace) {
    if (options.files.empty()) return "-i needs FILEs to rewrite";
    if (std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
      return "-i cannot rewrite standard input";
    }
  }
  // "-" stands for standard input. Renaming has no such default, so its list may stay empty.
  if (options.files.empty() && mode != Mode::kRename) options.files.emplace_back("-");
  return {};
}

}  // namespace cli
