// The caseconv command-line tool as a process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "str/str.hpp"
#include "styles/styles.hpp"
#include "tests/process.hpp"

namespace {

using namespace std::string_literals;
using testing_support::Outcome;
using testing_support::Stdout;
using testing_support::TempFile;

// The tests start the executable at this path as a child process, so argument parsing, the
// standard streams and the exit status are covered along with the conversions.
const std::string kTool = CASECONV_CLI_PATH;

using testing_support::kSanitizerNeedsAddressSpace;

// Sends the input to the tool's standard input. Tests that need stdout on a file or device, a
// memory limit or a pipe that stays open go to testing_support::Run or Conversation directly.
Outcome RunOn(const std::vector<std::string>& args, const std::string& input) {
  return testing_support::RunOnInput(kTool, args, input);
}

// Every style the tool knows, by its first name: the word styles in the
// order of styles::Style, then the str ones.
const std::string kStyleNames[] = {
    "snake", "kebab",      "constant", "camel",   "pascal",   "train",           "title",
    "dot",   "path",       "lower",    "upper",   "sentence", "screaming-kebab", "pascal-snake",
    "flat",  "upper-flat", "studly",   "ucwords", "lcfirst"};
// Kept apart from kStyleNames because the index arithmetic in ConvertLikeTheTool allows no extra
// entries there. Only the size of this array is used: in a static_assert beside the alias checks
// and in the count of names that --help lists.
const std::string kStyleAliases[] = {"cobol", "ada"};

// Gives the expected output for one line by calling the library in the test process. The line
// comes without its terminator, and callers append it themselves, so they also decide whether a CR
// belongs to the line or to its end.
std::string ConvertLikeTheTool(const std::string& style, std::string_view line) {
  if (style == "studly") return str::Studly(line);
  if (style == "ucwords") return str::UCWords(line);
  if (style == "lcfirst") return str::LCFirst(line);
  // The bound leaves out the last three names, which are the str styles handled above. A name's
  // position doubles as its enum value: "kebab" at index 1 becomes static_cast<styles::Style>(1).
  // Reordering the array or the enum alone would compare the tool with the wrong style, and a
  // fourth str style needs the 3 changed.
  for (std::size_t i = 0; i + 3 < std::size(kStyleNames); ++i) {
    if (style == kStyleNames[i]) return styles::Convert(line, static_cast<styles::Style>(i));
  }
  // ASSERT and FAIL macros return void, so they cannot be used in a function that returns a
  // string. This records the failure and lets the caller go on with an empty result.
  ADD_FAILURE() << "no style " << style;
  return {};
}

struct LinesCase {
  std::vector<std::string> args;
  std::string input;
  std::string expected;
};

TEST(Cli, ConvertsEachLineKeepingItsTerminator) {
  // Inputs that contain a NUL carry the s suffix, since a plain literal would be cut at the first
  // NUL when it becomes a std::string. One expected value is split into two literals because the B
  // after \xBD is a hex digit and would otherwise be read as part of the escape.
  const LinesCase cases[] = {
      {{"camel"}, "foo_bar-baz\nhello world\n123-ldfjl-sdf", "fooBarBaz\nhelloWorld\n123LdfjlSdf"},
      {{"studly"}, "a-b\nc_d\n", "AB\nCD\n"},
      {{"ucwords"}, "hello big-world\n\n", "Hello Big-World\n\n"},
      {{"lcfirst"}, "ABC\n\u00C9T\u00C9\n", "aBC\n\u00E9T\u00C9\n"},
      {{"studly"}, "", ""},
      {{"studly"}, "\n", "\n"},
      {{"camel"}, "a\r\nb c\r\n", "a\r\nbC\r\n"},  // only the newline terminates
      {{"studly"},
       "a\xFF-b\0c\n"s,
       "A\xEF\xBF\xBD"
       "B\0C\n"s},
      {{"-z", "studly"}, "a-b\0c\nd\0e"s, "AB\0C\nD\0E"s},
      {{"camel", "--null"}, "x-y\0"s, "xY\0"s},
      {{"camel", "-"}, "a-b\n", "aB\n"},
      {{"camel", "--", "-"}, "a-b\n", "aB\n"},
      {{"camel"}, "HTTP_SERVER\nuser_id\n", "httpServer\nuserId\n"},
      {{"snake"}, "XMLHttpRequest\nfooBar baz\n", "xml_http_request\nfoo_bar_baz\n"},
      {{"kebab"}, "userID\n", "user-id\n"},
      {{"constant"}, "stra\u00DFe-x\n", "STRASSE_X\n"},
      {{"pascal"}, "foo_bar-baz\n", "FooBarBaz\n"},
      {{"train"}, "foo_bar-baz", "Foo-Bar-Baz"},
      {{"title"}, "don't_stop\n", "Don't Stop\n"},
      // In the word styles a CR before the newline is part of the terminator;
      // elsewhere, and with -z, it is a separator.
      {{"snake"}, "fooBar\r\n\r\nx\ry\r", "foo_bar\r\n\r\nx_y"},
      {{"-z", "snake"}, "fooBar\r\0"s, "foo_bar\0"s},
      {{"studly"}, "a-b\r\n", "AB\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunOn(c.args, c.input);
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
    EXPECT_EQ(outcome.out, c.expected) << testing::PrintToString(c.input);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

TEST(Cli, ReadsFilesInOrderAndGoesOnPastOnesItCannotRead) {
  const TempFile first("one-a\n");
  const TempFile second("two-b");  // no final newline
  // The two operands that fail stand between ones that succeed, so the output shows that a failure
  // neither stops the run nor disturbs the order. "-" takes its turn in the list like a file: the
  // stdin text comes out between those of the two files.
  const Outcome outcome =
      RunOn({"studly", first.path(), "/nonexistent/file", "-", "/", second.path()}, "stdin-c\n");
  EXPECT_EQ(outcome.out, "OneA\nStdinC\nTwoB");
  EXPECT_EQ(outcome.err,
            "caseconv: /nonexistent/file: No such file or directory\n"
            "caseconv: /: Is a directory\n");
  // The exit status still remembers the failures although the last operand was converted without
  // trouble.
  EXPECT_EQ(outcome.exitCode, 1);
}

TEST(Cli, UsageErrorsExitTwoWithOneLine) {
  // In turn: no style, an unknown style, an unknown short and an unknown long option, an option
  // without a style, and two names with a newline inside. The last two would break the one-line
  // promise if the message echoed them raw.
  const std::vector<std::vector<std::string>> argumentLists = {
      {}, {"dromedary"}, {"-q", "camel"}, {"camel", "--nope"}, {"-z"}, {"ke\nbab"}, {"--x\ny"}};
  for (const auto& args : argumentLists) {
    const Outcome outcome = RunOn(args, "a-b\n");
    EXPECT_EQ(outcome.exitCode, 2) << testing::PrintToString(args);
    EXPECT_EQ(outcome.out, "");
    // Must come before the newline check: with an empty message, find gives npos and size() - 1
    // wraps round to the same value, so that check would pass.
    ASSERT_FALSE(outcome.err.empty());
    // The first newline is also the last character, which means exactly one line, and a finished
    // one.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the text.
    EXPECT_EQ(outcome.err.rfind("caseconv: ", 0), 0u) << outcome.err;
  }
}

TEST(Cli, HelpAndVersion) {
  for (const std::string option : {"--help", "-h"}) {
    // A valid style follows the option, and stdin is empty: help has to win over converting. Only
    // the usage line is compared here; the lists further down are compared with the man page in
    // ManPageListsWhatHelpLists.
    const Outcome help = RunOn({option, "camel"}, "");
    EXPECT_EQ(help.exitCode, 0) << option;
    EXPECT_EQ(help.out.rfind("Usage: caseconv [OPTION]... STYLE [FILE]...\n", 0), 0u) << option;
    EXPECT_EQ(help.err, "");
  }
  for (const std::string option : {"--version", "-V"}) {
    const Outcome version = RunOn({option}, "");
    EXPECT_EQ(version.exitCode, 0) << option;
    EXPECT_EQ(version.out, "caseconv " CASECONV_VERSION "\n") << option;
  }
}

TEST(Cli, QuotesNamesThatAShellWouldSplitOrATerminalWouldNotShow) {
  // None of these files exist, so the error message is what echoes the name. An apostrophe alone
  // leads to double quotes, but with a $ beside it the name goes into single quotes with the
  // apostrophe escaped outside them. Bytes that cannot be shown appear in octal inside $'...':
  // 0xFF is \377 and 0x1B is \033.
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/plain-name.txt", "/nonexistent/plain-name.txt"},
      {"/nonexistent/\u00E9t\u00E9", "/nonexistent/\u00E9t\u00E9"},
      {"/nonexistent/a b", "'/nonexistent/a b'"},
      {"/nonexistent/bad\nname", "'/nonexistent/bad'$'\\n''name'"},
      {"/nonexistent/it's", "\"/nonexistent/it's\""},
      {"/nonexistent/$x'\t", "'/nonexistent/$x'\\'$'\\t'"},
      {"/nonexistent/x\xFF\x1By", "'/nonexistent/x'$'\\377\\033''y'"},
  };
  for (const auto& [name, quoted] : cases) {
    const Outcome outcome = RunOn({"camel", name}, "");
    EXPECT_EQ(outcome.err, "caseconv: " + quoted + ": No such file or directory\n");
    EXPECT_EQ(outcome.exitCode, 1);
  }
}

TEST(Cli, ReportsAFailedWrite) {
  const TempFile input("a-b\n");
  // Writes to /dev/full fail with ENOSPC. The converted text is only the three bytes "aB\n", so if
  // output is buffered the error first appears at the final flush, and it must still reach stderr
  // and the exit status.
  const Outcome full = testing_support::Run(kTool, {"camel", input.path()}, Stdout::kDevFull);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "caseconv: write error: No space left on device\n");
  const Outcome helpFull = testing_support::Run(kTool, {"--help"}, Stdout::kDevFull);
  EXPECT_EQ(helpFull.exitCode, 1);
}

TEST(Cli, MatchesTheLibraryOnLongAndVariedLines) {
  // Lines far longer than the tool's read blocks, and lines of every kind of
  // byte, must come out exactly as the library converts them.
  std::mt19937 random(5);
  // No piece holds a newline, which would split a line, or a CR, which the word styles count as
  // part of the terminator when it ends a line. Either would make the line-by-line expectation
  // below wrong. "\xE2\x82" is a three-byte sequence without its last byte, and the NUL needs the
  // s suffix to be kept.
  const std::string pieces[] = {"a",      "B",    "-",        "_",          " ",  "\t", "\u00E9",
                                "\u01C6", "\xFF", "\xE2\x82", "\U0001F600", "x1", "\0"s};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    // Six of the 300 lines (i = 0, 50, ..., 250) get 100000 pieces. The others get 0 to 39, so
    // empty lines occur as well, for instance at i = 40.
    const std::size_t count = i % 50 == 0 ? 100000 : static_cast<std::size_t>(i % 40);
    std::string line;
    for (std::size_t n = 0; n < count; ++n) line += pieces[pick(random)];
    lines.push_back(line);
  }
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  for (const std::string& style : kStyleNames) {
    std::string expected;
    for (const auto& line : lines) expected += ConvertLikeTheTool(style, line) + "\n";
    const Outcome outcome = RunOn({style}, input);
    ASSERT_EQ(outcome.exitCode, 0) << style;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, and
    // they run to megabytes.
    EXPECT_TRUE(outcome.out == expected) << style;
  }
  // An alias converts as the style it names.
  const std::pair<std::string, std::string> aliases[] = {{"cobol", "screaming-kebab"},
                                                         {"ada", "pascal-snake"}};
  // Stops the build when an alias is added to kStyleAliases without a row here.
  static_assert(std::size(aliases) == std::size(kStyleAliases));
  for (const auto& [alias, style] : aliases) {
    EXPECT_TRUE(RunOn({alias}, input).out == RunOn({style}, input).out) << alias;
  }
  // ConvertLikeTheTool runs the library in this process, so whatever these caches hold would stay
  // for later tests. That matters to StreamsInBoundedMemory, where the size of the test process
  // counts in a child's peak.
  str::CamelCache.clear();
  str::StudlyCache.clear();
}

TEST(Cli, WordOptionsMatchTheLibraryOnLongAndVariedLines) {
  // The affixes' runs are held while the tool streams; lines far longer
  // than a read, with long runs of affixes at either end and inside, must
  // come out as the library converts them whole.
  std::mt19937 random(8);
  // "I", "i" and the combining dot above (U+0307) are where Turkish, Azerbaijani and Lithuanian
  // casing departs from the default, so the --locale runs below have something to differ on. "_"
  // and "$" are the affix characters those runs use.
  const std::string pieces[] = {"a", "B",  "-",    "_", "__", " ", "\u00E9",
                                "7", "x1", "\xFF", "$", "I",  "i", "\u0307"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    const std::size_t count = i % 40 == 0 ? 60000 : static_cast<std::size_t>(i % 30);
    // Runs at the start and the end are chosen independently. At i = 0 the line has 70000
    // underscores, 60000 random pieces and 70000 more underscores. At i = 35 it has 70000, five
    // pieces and three. At i = 30 there are no pieces at all, so the line is nothing but affixes.
    std::string line = i % 7 == 0 ? std::string(70000, '_') : "";
    for (std::size_t n = 0; n < count; ++n) line += pieces[pick(random)];
    if (i % 5 == 0) line += std::string(i % 10 == 0 ? 70000 : 3, '_');
    lines.push_back(line);
  }
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  // Each row pairs a command line with the library options it must amount to; fields not named
  // keep their defaults. A repeated --acronyms adds to the list, "--joiner=" passes an empty
  // value, and --sep and --aff are abbreviations of --separate-numbers and --affixes. The style
  // has to stay last, since the loop reads it from args.back().
  const std::pair<std::vector<std::string>, styles::Options> runs[] = {
      {{"--affixes=_$", "snake"}, {.affixes = "_$"}},
      {{"--affixes=_", "--separate-numbers", "camel"}, {.affixes = "_", .separateNumbers = true}},
      {{"--joiner=::", "pascal"}, {.joiner = "::"}},
      {{"--acronyms=ab,x1", "--acronyms=B", "pascal"}, {.acronyms = {"ab", "x1", "B"}}},
      {{"--locale=tr", "snake"}, {.locale = styles::Locale::kTr}},
      {{"--strip-marks", "--locale=az", "--affixes=_", "snake"},
       {.affixes = "_", .locale = styles::Locale::kAz, .stripMarks = true}},
      {{"--locale=lt", "--acronyms=ai", "pascal"},
       {.acronyms = {"ai"}, .locale = styles::Locale::kLt}},
      {{"--sep", "--joiner=", "--aff=_", "title"},
       {.affixes = "_", .separateNumbers = true, .joiner = ""}},
  };
  for (const auto& [args, options] : runs) {
    // Anything other than the three names tested here falls through to kPascal, so a row with a
    // further style needs its own branch.
    const styles::Style style = args.back() == "snake"   ? styles::Style::kSnake
                                : args.back() == "camel" ? styles::Style::kCamel
                                : args.back() == "title" ? styles::Style::kTitle
                                                         : styles::Style::kPascal;
    std::string expected;
    for (const auto& line : lines) expected += styles::Convert(line, style, options) + "\n";
    const Outcome outcome = RunOn(args, input);
    ASSERT_EQ(outcome.exitCode, 0) << testing::PrintToString(args) << outcome.err;
    EXPECT_TRUE(outcome.out == expected) << testing::PrintToString(args);
  }
}

TEST(Cli, KnowsEachStyleByItsOwnNameAndSuggestsTheNearest) {
  // Names match whatever their letter case, and a style can be asked for by its own written form,
  // such as "UPPERFLATCASE" for upper-flat.
  const std::pair<std::string, std::string> names[] = {
      {"snake_case", "snake"},
      {"CONSTANT_CASE", "constant"},
      {"SCREAMING_SNAKE_CASE", "constant"},
      {"camelCase", "camel"},
      {"lowerCamelCase", "camel"},
      {"UpperCamelCase", "pascal"},
      {"Sentence case", "sentence"},
      {"COBOL-CASE", "screaming-kebab"},
      {"Pascal_Snake_Case", "pascal-snake"},
      {"UPPERFLATCASE", "upper-flat"},
      {"SNAKE", "snake"},
      {"Dot.Case", "dot"},
  };
  const std::string input = "XMLHttpRequest\nfoo_bar baz\n";
  for (const auto& [name, style] : names) {
    const Outcome outcome = RunOn({name}, input);
    EXPECT_EQ(outcome.exitCode, 0) << name << ": " << outcome.err;
    // Both sides come from the tool, so this checks only that the two names select the same
    // conversion. Whether that conversion is right is left to the tests that compare with fixed
    // text or the library.
    EXPECT_EQ(outcome.out, RunOn({style}, input).out) << name;
  }
  const Outcome unknown = RunOn({"snak"}, input);
  EXPECT_EQ(unknown.exitCode, 2);
  // Only the start of the message is compared, and a later check looks for the end of the style
  // list, so styles can be added in the middle without touching this test.
  EXPECT_EQ(
      unknown.err.rfind("caseconv: unknown style \"snak\"; did you mean \"snake\"? Styles: snake, "
                        "kebab, ",
                        0),
      0u)
      << unknown.err;
  EXPECT_NE(unknown.err.find("upper-flat, studly, ucwords, lcfirst"), std::string::npos);
}

TEST(Cli, CheckPrintsTheLinesNotInTheStyle) {
  // The blank line counts as being in the style, and so does "ok", whose CR belongs to the
  // terminator. "LAST" had no newline and is printed without one.
  const Outcome mixed = RunOn({"--check", "snake"}, "user_id\nuserId\n\nHTTP_SERVER\nok\r\nLAST");
  EXPECT_EQ(mixed.exitCode, 1);
  EXPECT_EQ(mixed.out, "userId\nHTTP_SERVER\nLAST");
  // With "_" as an affix the underscores around "__init__" are kept, so converting it to snake
  // changes nothing and the line passes.
  const Outcome clean = RunOn({"--check", "--affixes=_", "snake"}, "__init__\nuser_id\n");
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(RunOn({"--check", "studly"}, "FooBar\nfoo_bar\n").out, "foo_bar\n");
  // Under -z a record ends at NUL, so "a\nb" is one record that fails and is printed whole with
  // its NUL, while "aB" passes. The NUL is added as a char because a "\0" literal would append
  // nothing.
  EXPECT_EQ(RunOn({"-z", "--check", "camel"}, "a\nb"s + '\0' + "aB"s + '\0').out, "a\nb"s + '\0');
}

TEST(Cli, OptionsAsGetoptLongReadsThem) {
  // Abbreviated, bundled, after the style, and ended by --.
  EXPECT_EQ(RunOn({"--nul", "camel"}, "a-b"s + '\0').out, "aB"s + '\0');
  // -V works from inside a bundle and needs no style.
  EXPECT_EQ(RunOn({"-zV"}, "").out, "caseconv " CASECONV_VERSION "\n");
  // Taken as a file name, the option would leave the output empty. camel joins the split number
  // back without a mark, so the effect of the option itself shows only in the snake line that
  // follows.
  EXPECT_EQ(RunOn({"camel", "--separate-numbers"}, "ab1\n").out, "ab1\n");
  EXPECT_EQ(RunOn({"--separate-numbers", "snake"}, "ab1\n").out, "ab_1\n");
  // After "--" the same text is a file operand. It does not exist, so the status is 1 for an
  // unreadable file and not 2 for a usage error.
  const Outcome ended = RunOn({"camel", "--", "--separate-numbers"}, "");
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_NE(ended.err.find("--separate-numbers: No such file"), std::string::npos) << ended.err;
  // A word option with a str style, and an option without its value.
  const Outcome refused = RunOn({"--affixes=_", "studly"}, "a\n");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("for the word styles, not \"studly\""), std::string::npos)
      << refused.err;
  const Outcome missing = RunOn({"snake", "--joiner"}, "a\n");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("needs a value"), std::string::npos) << missing.err;
}

TEST(Cli, StreamsInBoundedMemory) {
  if (kSanitizerNeedsAddressSpace) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the peak is not the tool's";
  }
  // 64 MiB of distinct lines: a caching converter would grow by far more
  // than the input; a streaming one stays near its start-up size. A child's
  // peak includes the test process it was forked from, so the input lives
  // only in a file by then.
  std::size_t lines = 0;
  std::size_t inputSize = 0;
  // Declared outside the block so that the file outlives the string it was written from; the
  // string is freed at the closing brace, before any child starts.
  std::unique_ptr<TempFile> file;
  {
    std::string input;
    // Reserving up front keeps the string from being copied to ever larger buffers while it grows.
    input.reserve(64u << 20);
    for (; input.size() < (64u << 20); ++lines) {
      input += "some-identifier_number-" + std::to_string(lines) + "\n";
    }
    inputSize = input.size();
    file = std::make_unique<TempFile>(input);
  }
  // A one-line run gives the start-up size that the large run is measured against.
  const TempFile one("some-identifier_number-0\n");
  const Outcome small = testing_support::Run(kTool, {"camel", one.path()});
  // A large file is converted on threads, each of which costs an emulator
  // megabytes of its own: there one thread shows the tool's peak.
  std::vector<std::string> args = {"camel", file->path()};
  if (testing_support::UnderEmulator()) args.insert(args.begin(), "-j1");
  const Outcome large = testing_support::Run(kTool, args);
  ASSERT_EQ(large.exitCode, 0);
  // Each line loses its two separators and an underscore.
  EXPECT_EQ(large.out.size(), inputSize - 3 * lines);
  EXPECT_EQ(large.out.substr(0, 22), "someIdentifierNumber0\n");
  // The allowance is 8 MiB, an eighth of the input, so holding the whole file would exceed it.
  EXPECT_LT(large.maxResidentKiB - small.maxResidentKiB, 8 * 1024)
      << "peak resident set grew from " << small.maxResidentKiB << " KiB";
}

// Reads a whole file as bytes. It throws instead of asserting because it returns a value, and
// GoogleTest reports the exception as a failure of the calling test.
std::string Contents(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::string bytes = testing_support::ReadAll(fd);
  ::close(fd);
  return bytes;
}

TEST(Cli, RefusesToReadTheFileItWritesAndGoesOn) {
  // Reading what it appends would never end.
  const TempFile target("a-b\n");
  const TempFile other("c-d\n");
  // The target is both an operand and, in append mode, the tool's standard output. The second
  // operand is an ordinary file and shows that the run goes on.
  const Outcome named = testing_support::Run(kTool, {"camel", target.path(), other.path()},
                                             {.appendStdoutTo = target.path()});
  EXPECT_EQ(named.err, "caseconv: " + target.path() + ": input file is output file\n");
  EXPECT_EQ(named.exitCode, 1);
  // The old content is untouched and only the other file's conversion follows it, so nothing of
  // the target was read and written back.
  EXPECT_EQ(Contents(target.path()), "a-b\ncD\n");

  // The same clash through a redirection: there is no operand to name, so the message says
  // "standard input".
  const Outcome redirected = testing_support::Run(
      kTool, {"camel"}, {.stdinPath = target.path(), .appendStdoutTo = target.path()});
  EXPECT_EQ(redirected.err, "caseconv: standard input: input file is output file\n");
  EXPECT_EQ(redirected.exitCode, 1);

  // An empty file has nothing to read back, as with cat.
  const TempFile empty("");
  const Outcome nothing =
      testing_support::Run(kTool, {"camel", empty.path()}, {.appendStdoutTo = empty.path()});
  EXPECT_EQ(nothing.err, "");
  EXPECT_EQ(nothing.exitCode, 0);
}

TEST(Cli, ConvertsALineLargerThanItsAddressSpace) {
  if (kSanitizerNeedsAddressSpace) {
    GTEST_SKIP() << "the sanitizer needs far more address space than the limit";
  }
  if (testing_support::UnderEmulator()) {
    GTEST_SKIP() << "the emulator itself needs far more address space than the limit";
  }
  // A 96 MiB line under a 16 MiB address-space limit: only a tool that
  // converts the line in pieces can do it. Its pieces end inside the
  // two-byte letter and between the parts of words.
  const std::string unit = "ab_\u00E9-";
  // The unit is 6 bytes, as the accented letter takes two, and 96 MiB is exactly 16777216 units.
  // If the tool reads in blocks of a power of two, the cuts fall in turn after a whole unit,
  // before the "_" and inside the two-byte letter, because such a size is never a multiple of 6.
  constexpr std::size_t kUnits = (96u << 20) / 6;
  std::unique_ptr<TempFile> file;
  {
    std::string line;
    line.reserve(kUnits * unit.size() + 1);
    for (std::size_t i = 0; i < kUnits; ++i) line += unit;
    line += "\n";
    file = std::make_unique<TempFile>(line);
  }
  // The limit applies to the child only; this process holds the output of 64 MiB in memory.
  testing_support::RunOptions limited;
  limited.addressSpaceLimit = 16u << 20;
  for (const std::string style : {"camel", "studly"}) {
    const Outcome outcome = testing_support::Run(kTool, {style, file->path()}, limited);
    ASSERT_EQ(outcome.exitCode, 0) << style << ": " << outcome.err;
    const std::string& out = outcome.out;
    const std::string word = "Ab\u00C9";  // "ab" and "é" as words
    // camel leaves the first word of the line in lower case, and studly does not. Both forms are 4
    // bytes, so one size formula serves both styles.
    const std::string first = style == "camel" ? "ab\u00C9" : word;
    // Stops the test on a wrong size, since the comparisons below step through the output by word
    // length and out.back() needs it not to be empty.
    ASSERT_EQ(out.size(), kUnits * word.size() + 1) << style;
    EXPECT_EQ(out.compare(0, first.size(), first), 0) << style;
    std::size_t wrong = 0;
    // Starts at the second unit, as the first was compared above, and stops before the newline.
    // Mismatches are counted and not asserted one by one, because a fault could otherwise print
    // millions of messages.
    for (std::size_t at = word.size(); at < out.size() - 1; at += word.size()) {
      wrong += out.compare(at, word.size(), word) != 0;
    }
    EXPECT_EQ(wrong, 0u) << style;
    EXPECT_EQ(out.back(), '\n');
  }
}

TEST(Cli, WordStylesHoldNoLongRunUnderA64MiBAddressSpace) {
  if (kSanitizerNeedsAddressSpace) {
    GTEST_SKIP() << "the sanitizer needs far more address space than the limit";
  }
  if (testing_support::UnderEmulator()) {
    GTEST_SKIP() << "the emulator itself needs far more address space than the limit";
  }
  // A 500 MiB line without a separator (ASCII letters and CJK, one word)
  // and a 150 MiB line of apostrophes (each separates), piped through the
  // tool under a 64 MiB limit, checked by checksum as they stream by. The
  // seven styles cover every form and joiner kind; the others take the same
  // path, and the piece test checks their bytes where the tool cuts.
  const std::string script = R"sh(
set -euo pipefail
tool=$1 style=$2 first=$3 rest=$4
limited() { (ulimit -v 65536; exec "$tool" "$style"); }
units() { yes "$1" | tr -d '\n' | head -c "$2"; }
actual=$({ units 'aaaa中文' 524288000; echo; } | limited | cksum)
expected=$({ printf %s "$first"; units "$rest" 524287990; echo; } | cksum)
[ "$actual" = "$expected" ] || { echo "500 MiB run: $actual, expected $expected" >&2; exit 1; }
actual=$({ units "'" 157286400; echo; } | limited | cksum)
[ "$actual" = "$(echo | cksum)" ] || { echo "apostrophes: $actual" >&2; exit 1; }
)sh";
  struct Case {
    std::string style;
    std::string first;  // the conversion of the line's first unit
    std::string rest;   // and of every other
  };
  // Each form of the unit is 10 bytes: four ASCII letters and two three-byte characters without
  // case. The script therefore expects one first unit plus 524287990 bytes of the rest, which
  // makes the 524288000 bytes that went in.
  const std::string lower = "aaaa\u4E2D\u6587";
  const std::string capital = "Aaaa\u4E2D\u6587";
  const std::string upper = "AAAA\u4E2D\u6587";
  const Case cases[] = {{"snake", lower, lower},    {"kebab", lower, lower},
                        {"camel", lower, lower},    {"constant", upper, upper},
                        {"pascal", capital, lower}, {"train", capital, lower},
                        {"title", capital, lower}};
  testing_support::RunOptions options;
  options.hostProgram = true;
  // Declared after script and options, which the tasks use by reference. Futures from std::async
  // wait in their destructors, so if the test leaves early the tasks end before those objects do.
  std::vector<std::future<Outcome>> runs;
  for (const Case& c : cases) {
    // The launch policy gives each case a thread of its own, so the long runs overlap. c is
    // captured by copy because the loop variable is gone by the time a task may read it.
    runs.push_back(std::async(std::launch::async, [&, c] {
      // With bash -c, the argument after the script becomes $0. The extra "bash" fills that place
      // so that the tool's path arrives as $1 and the style as $2.
      return testing_support::Run("/bin/bash",
                                  {"-c", script, "bash", kTool, c.style, c.first, c.rest}, options);
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Waits for the case, and rethrows here anything the task threw.
    const Outcome outcome = runs[i].get();
    EXPECT_EQ(outcome.exitCode, 0) << cases[i].style << ": " << outcome.err;
  }
}

TEST(Cli, WritesWhatItHasConvertedBeforeWaitingForMoreInput) {
  // As in `tail -f log | caseconv camel`: the input stays open.
  testing_support::Conversation tool(kTool, {"camel"});
  tool.Send("foo_bar\n");
  EXPECT_EQ(tool.Receive(7, 10000), "fooBar\n");
  // Of an unfinished line, what is settled: up to the last separator.
  tool.Send("some_long_name");
  // "name" is held back because more letters could still follow and belong to the same word.
  EXPECT_EQ(tool.Receive(8, 10000), "someLong");
  tool.Send("_x\n");
  // The separator settles the held "name" and the newline settles "x", so both arrive together
  // with the terminator.
  EXPECT_EQ(tool.Receive(6, 10000), "NameX\n");
  EXPECT_EQ(tool.Wait(), 0);
}

TEST(Cli, ConvertsInputThatArrivesInSmallPieces) {
  // Reads from a pipe end anywhere: inside a UTF-8 sequence, a word, a CR
  // LF, the first letter that lcfirst lowers.
  std::mt19937 random(11);
  // Capital sigma (U+03A3) has a lower-case form that depends on whether it ends a word, so its
  // conversion can hang on bytes not yet read. The other pieces bring sequences of one to four
  // bytes, broken UTF-8, and CRs both with and without a newline after them.
  const std::string pieces[] = {"a",      "B",      "-",        "_",          " ", "\u00C9",
                                "\u01C5", "\xFF",   "\xE2\x82", "\U00010400", "1", "\n",
                                "\r",     "\u2014", "'",        "\u03A3"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string input;
  while (input.size() < 6000) input += pieces[pick(random)];
  for (const std::string& style : kStyleNames) {
    const bool word = style != "studly" && style != "ucwords" && style != "lcfirst";
    std::string expected;
    std::size_t from = 0;
    // Walks the newline-terminated lines; from always marks the start of the next one, and what
    // remains after the last newline is converted below the loop.
    for (std::size_t end; (end = input.find('\n', from)) != std::string::npos; from = end + 1) {
      std::string line = input.substr(from, end - from);
      // For the word styles "a\r\n" is the line "a" with the terminator "\r\n", so the CR is set
      // aside and put back unconverted. For the str styles it stays in the line and goes through
      // the library.
      const bool crlf = word && !line.empty() && line.back() == '\r';
      if (crlf) line.pop_back();
      expected += ConvertLikeTheTool(style, line) + (crlf ? "\r\n" : "\n");
    }
    // A CR at the very end of the input has no newline after it, so it is passed on as part of the
    // line. An empty remainder adds nothing.
    expected += ConvertLikeTheTool(style, input.substr(from));
    testing_support::Conversation tool(kTool, {style});
    // Chunks of 1 to 9 bytes can end inside any multi-byte sequence. The short pause after each
    // makes it more likely that the tool reads them separately and does not find them joined in
    // the pipe.
    std::uniform_int_distribution<std::size_t> size(1, 9);
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t n = std::min(size(random), input.size() - at);
      tool.Send(input.substr(at, n));
      at += n;
      ::usleep(20);
    }
    // Has to come before the final read: until the input ends, the tool may hold back an unsettled
    // last word.
    tool.CloseInput();
    // Asks for one byte more than expected, so surplus output makes the comparison fail where it
    // would otherwise go unread.
    EXPECT_TRUE(tool.Receive(expected.size() + 1, 10000) == expected) << style;
    EXPECT_EQ(tool.Wait(), 0) << style;
  }
  str::CamelCache.clear();
  str::StudlyCache.clear();
}

// The entries of --help's lists, one per indented line: the styles' names
// (under every heading that names styles), or every dash word of the options.
std::vector<std::string> HelpEntries(const std::string& help, bool options) {
  std::vector<std::string> entries;
  std::istringstream lines(help);
  // True between a wanted heading and the next blank line or heading; indented lines count as
  // entries only in that stretch.
  bool inList = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      inList = false;
    } else if (line[0] != ' ') {
      const bool optionsHeading = line == "Options:";
      // The first letter is left out so that headings with "Styles" and with "styles" both match.
      inList =
          options ? optionsHeading : !optionsHeading && line.find("tyles") != std::string::npos;
    } else if (inList) {
      // A style's line starts with its names, a comma after each but the
      // last; an option's names are the words that start with a dash.
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        // For a style line like "  one, two  text", "one" has a comma and the loop goes on, while
        // "two" has none and ends it before the description. For options the comma is only
        // stripped, and the first word without a dash ends the names.
        const bool more = word.back() == ',';
        if (more) word.pop_back();
        if (!options || word[0] == '-') entries.push_back(word);
        if (!options && !more) break;
        if (options && word[0] != '-') break;
      }
    }
  }
  return entries;
}

// The bold words that tag each paragraph of a man page section.
std::vector<std::string> ManPageEntries(const std::string& page, const std::string& section) {
  std::vector<std::string> entries;
  // If the section does not exist, find gives npos and substr throws, which fails the test instead
  // of comparing an empty list.
  std::istringstream lines(page.substr(page.find(".SH " + section + "\n")));
  std::string line;
  // Drops the section's own .SH line, which would otherwise end the loop at once.
  std::getline(lines, line);
  for (bool tag = false; std::getline(lines, line) && line.rfind(".SH ", 0) != 0;) {
    if (line == ".TP") {
      tag = true;
      continue;
    }
    // Only the line right after .TP is a tag, so bold words in the running text of a paragraph are
    // not taken for entries.
    if (tag && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
      std::istringstream words(line.substr(line.find(' ') + 1));
      for (std::string word; words >> word;) {
        // .BR alternates bold and roman arguments, so names are separated by a quoted ", ".
        // Splitting on white space breaks that into the two scraps `",` and `"`, which hold no
        // name.
        if (word.find_first_not_of("\",") == std::string::npos) continue;  // the ", " between
        std::string plain;
        for (std::size_t i = 0; i < word.size(); ++i) {
          // Hyphens may be escaped in the page source, so "\-\-null" has to lose its backslashes
          // to equal the "--null" of --help.
          if (word[i] != '\\') plain += word[i];
        }
        entries.push_back(plain);
      }
    }
    tag = false;
  }
  return entries;
}

TEST(Cli, ManPageListsWhatHelpLists) {
  const std::string help = RunOn({"--help"}, "").out;
  const std::string page = Contents(CASECONV_MAN_PAGE);
  const auto helpStyles = HelpEntries(help, false);
  // Checks the count against the tables above first, so the comparison with the man page cannot
  // succeed on two empty lists.
  ASSERT_EQ(helpStyles.size(), std::size(kStyleNames) + std::size(kStyleAliases)) << help;
  // Comparing the vectors holds the man page to the order of --help as well as to its names.
  EXPECT_EQ(ManPageEntries(page, "STYLES"), helpStyles);
  // The man page also documents "--", which --help leaves to the usage line.
  auto pageOptions = ManPageEntries(page, "OPTIONS");
  // An empty list must stop the test here, since back() and pop_back() need an element.
  ASSERT_FALSE(pageOptions.empty());
  EXPECT_EQ(pageOptions.back(), "--");
  pageOptions.pop_back();
  EXPECT_EQ(pageOptions, HelpEntries(help, true));
  EXPECT_NE(page.find("\"caseconv " CASECONV_VERSION "\""), std::string::npos)
      << "the version in .TH";
}

TEST(Cli, BashCompletionOffersOptionsThenStylesThenFiles) {
  const std::string help = RunOn({"--help"}, "").out;
  // Plays the part of the interactive shell: loads the completion file, enters the folder, and
  // fills COMP_WORDS with the remaining arguments. COMP_CWORD is the index of the last word, so
  // for "caseconv -z stu" there are 3 words and it is 2. Each reply is printed on a line of its
  // own.
  const std::string script =
      "source \"$1\"; cd \"$2\"; shift 2; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));"
      " _caseconv; printf '%s\\n' \"${COMPREPLY[@]}\"";
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/caseconv-completion-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string dir = folder;
  // The space in the second name shows whether a file name stays one reply or is split into two.
  const char* const files[] = {"/alpha.txt", "/b c.txt"};
  for (const char* file : files) ::close(::creat((dir + file).c_str(), 0600));
  const auto complete = [&](const std::vector<std::string>& words) {
    std::vector<std::string> args = {"-c", script, "bash", CASECONV_COMPLETION, dir};
    args.insert(args.end(), words.begin(), words.end());
    testing_support::RunOptions options;
    options.hostProgram = true;
    return testing_support::Run("/bin/bash", args, options).out;
  };
  std::string allStyles;
  // Built from --help, so the completion must offer the aliases too, and in the same order.
  for (const auto& style : HelpEntries(help, false)) allStyles += style + "\n";
  // An empty word offers every style, a prefix narrows the list, and train comes before title
  // because the order of --help is kept and not sorted. An option before the style does not use up
  // the style's place; once a style is given, words complete as files of the folder.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"caseconv", ""}, allStyles},
      {{"caseconv", "ca"}, "camel\n"},
      {{"caseconv", "t"}, "train\ntitle\n"},
      {{"caseconv", "-z", "stu"}, "studly\n"},
      {{"caseconv", "--v"}, "--verbose\n--version\n"},
      {{"caseconv", "camel", "al"}, "alpha.txt\n"},
      {{"caseconv", "-z", "camel", "b"}, "b c.txt\n"},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(complete(words), expected) << testing::PrintToString(words);
  }
  // rmdir removes only an empty directory, so the files go first. The loop above uses EXPECT, so a
  // mismatch still reaches this clean-up.
  for (const char* file : files) ::unlink((dir + file).c_str());
  ::rmdir(folder);
}

}  // namespace
