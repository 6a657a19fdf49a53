// The shared table of key cases (tests/cases/keys.jsonl), which pytest,
// pg_regress and node --test run too: here through the JSON converter, the
// tool's -k and the key walk over each case's tree.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.hpp"
#include "tests/json_value.hpp"
#include "tests/process.hpp"

namespace {

using testing_support::Json;

// Puts the rows of the case table through three routes and checks each against the row's expected
// result: formats::ConvertAll on the text, the command-line tool, and a KeyWalk over the parsed
// tree. LoadCases turns rows into KeyCase values, and ConversionOf, RulesOf and ToolArgsOf
// translate a row's options for the route at hand. An error's place is looked up in at for the two
// text routes and in path for the tree.
struct KeyCase {
  std::string name;
  std::string style;
  Json options;
  std::string input;
  std::string output;
  std::string error;  // empty: none
  std::string at;     // LINE:COLUMN, in the text
  std::string path;   // the object's path, in the tree
  bool textOnly = false;
};

std::vector<KeyCase> LoadCases() {
  // A file that cannot be opened yields no lines and so no cases; the minimum count in
  // TheTableIsRead turns that into a failure.
  std::ifstream in(CASECONV_KEY_CASES);
  std::vector<KeyCase> cases;
  for (std::string line; std::getline(in, line);) {
    const Json row = testing_support::ParseJson(line);
    KeyCase c;
    // A missing field reads as an empty string, which is how the tests recognise a row that
    // expects no error.
    const auto text = [&](const char* key) {
      const Json* value = row.Find(key);
      return value == nullptr ? std::string() : value->text;
    };
    c.name = text("name");
    c.style = text("style");
    if (const Json* options = row.Find("options")) c.options = *options;
    c.input = text("input");
    c.output = text("output");
    c.error = text("error");
    c.at = text("at");
    c.path = text("path");
    c.textOnly = row.Find("text_only") != nullptr;
    cases.push_back(std::move(c));
  }
  return cases;
}

// The table is loaded on the first call rather than before main, and later calls share it, so
// references to its cases stay valid while the tests run.
const std::vector<KeyCase>& Cases() {
  static const std::vector<KeyCase> cases = LoadCases();
  return cases;
}

// Accepts the null that Find returns for a missing option and gives an empty list.
std::vector<std::string> Strings(const Json* list) {
  std::vector<std::string> strings;
  if (list != nullptr) {
    for (const Json& item : list->items) strings.push_back(item.text);
  }
  return strings;
}

// affixes, joiner and locale keep their defaults when a row leaves them out. The two flags are set
// by presence, whatever value they hold.
formats::Conversion ConversionOf(const KeyCase& c) {
  formats::Options options;
  const Json& o = c.options;
  if (const Json* affixes = o.Find("affixes")) options.affixes = affixes->text;
  if (const Json* joiner = o.Find("joiner")) options.joiner = joiner->text;
  options.acronyms = Strings(o.Find("acronyms"));
  if (const Json* locale = o.Find("locale")) options.locale = *formats::LocaleNamed(locale->text);
  options.separateNumbers = o.Find("separate_numbers") != nullptr;
  options.stripMarks = o.Find("strip_marks") != nullptr;
  std::string error;
  const auto conversion = formats::MakeConversion(c.style, options, formats::Use::kKeys, error);
  EXPECT_TRUE(conversion) << c.name << ": " << error;
  // ASSERT cannot be used in a function that returns a value, so the failure is recorded above and
  // a snake-case conversion lets the test run on.
  return conversion ? *conversion : formats::Conversion(styles::Style::kSnake);
}

formats::KeyRules RulesOf(const KeyCase& c) {
  formats::KeyRules rules;
  if (const Json* depth = c.options.Find("depth")) rules.depth = std::stoul(depth->text);
  rules.exclude = Strings(c.options.Find("exclude"));
  rules.stopPaths = Strings(c.options.Find("stop_paths"));
  return rules;
}

// The tool's options for a case: a list's items joined by commas, a comma
// in one escaped as the tool reads it.
std::vector<std::string> ToolArgsOf(const KeyCase& c) {
  // Items a,b and c become a\,b,c: the escape keeps the comma inside the first item from splitting
  // it.
  const auto listed = [](const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
      if (!joined.empty()) joined += ',';
      for (const char ch : item) {
        if (ch == ',') joined += '\\';
        joined += ch;
      }
    }
    return joined;
  };
  const Json& o = c.options;
  std::vector<std::string> args = {"-k"};
  if (const Json* depth = o.Find("depth")) args.push_back("--depth=" + depth->text);
  if (o.Find("exclude")) args.push_back("--exclude=" + listed(Strings(o.Find("exclude"))));
  if (o.Find("stop_paths")) args.push_back("--stop-paths=" + listed(Strings(o.Find("stop_paths"))));
  if (const Json* affixes = o.Find("affixes")) args.push_back("--affixes=" + affixes->text);
  if (o.Find("acronyms")) args.push_back("--acronyms=" + listed(Strings(o.Find("acronyms"))));
  if (o.Find("separate_numbers")) args.emplace_back("--separate-numbers");
  if (const Json* joiner = o.Find("joiner")) args.push_back("--joiner=" + joiner->text);
  if (const Json* locale = o.Find("locale")) args.push_back("--locale=" + locale->text);
  if (o.Find("strip_marks")) args.emplace_back("--strip-marks");
  args.push_back(c.style);
  return args;
}

TEST(KeyCases, TheTableIsRead) {
  ASSERT_GE(Cases().size(), 40u);
  for (const KeyCase& c : Cases()) {
    // An output or an error, never both; an error has its places.
    EXPECT_NE(c.output.empty(), c.error.empty()) << c.name;
    // A text-only row needs no path, since the tree test passes over it.
    EXPECT_TRUE(c.error.empty() || (!c.at.empty() && (c.textOnly || !c.path.empty()))) << c.name;
  }
}

TEST(KeyCases, TheJsonConverterGivesEachCasesText) {
  for (const KeyCase& c : Cases()) {
    formats::JsonKeys format;
    format.rules = RulesOf(c);
    const formats::Converted converted = formats::ConvertAll(c.input, ConversionOf(c), format);
    if (c.error.empty()) {
      EXPECT_TRUE(converted.ok && converted.reports.empty()) << c.name;
      EXPECT_EQ(converted.output, c.output) << c.name;
    } else {
      ASSERT_FALSE(converted.reports.empty()) << c.name;
      // Only the first report is compared. With at 2:7, the expected text is 2:7, a colon, a space
      // and the error.
      EXPECT_EQ(converted.reports.front().Describe(), c.at + ": " + c.error) << c.name;
    }
  }
}

TEST(KeyCases, TheToolGivesEachCasesText) {
  for (const KeyCase& c : Cases()) {
    const testing_support::Outcome outcome =
        testing_support::RunOnInput(CASECONV_CLI_PATH, ToolArgsOf(c), c.input);
    if (c.error.empty()) {
      EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
      EXPECT_EQ(outcome.out, c.output) << c.name;
    } else {
      EXPECT_EQ(outcome.exitCode, 1) << c.name;
      // Compares the whole of standard error, so an extra line fails the case. Standard output is
      // not checked here.
      EXPECT_EQ(outcome.err, "caseconv: standard input:" + c.at + ": " + c.error + "\n") << c.name;
    }
  }
}

// `value` with its keys as the walk writes them.
Json Walked(const Json& value, formats::KeyWalk& walk, std::size_t index) {
  // Starting from a full copy lets scalars and the shape of the tree come back unchanged.
  Json out = value;
  if (value.kind == Json::Kind::kObject) {
    // index is the position in the enclosing array, passed as k below; object members and the root
    // pass 0.
    walk.BeginObject(index);
    for (auto& [key, member] : out.members) {
      // The key stays as it was while what it holds is walked.
      std::string written(walk.Key(key));
      member = Walked(member, walk, 0);
      key = std::move(written);
    }
    walk.End();
  } else if (value.kind == Json::Kind::kArray) {
    walk.BeginArray(index);
    for (std::size_t k = 0; k < out.items.size(); ++k) out.items[k] = Walked(out.items[k], walk, k);
    walk.End();
  }
  return out;
}

TEST(KeyCases, TheKeyWalkGivesEachCasesTree) {
  for (const KeyCase& c : Cases()) {
    if (c.textOnly) continue;
    // A new walk for each case, so a collision found in one cannot show up in the next.
    formats::KeyWalk walk(ConversionOf(c), RulesOf(c));
    const Json walked = Walked(testing_support::ParseJson(c.input), walk, 0);
    if (c.error.empty()) {
      EXPECT_FALSE(walk.Collision()) << c.name;
      // Both sides go through WriteJson, so whitespace and escapes in the table's text do not
      // matter, but member order and number spelling do.
      EXPECT_EQ(testing_support::WriteJson(walked),
                testing_support::WriteJson(testing_support::ParseJson(c.output)))
          << c.name;
    } else {
      ASSERT_TRUE(walk.Collision()) << c.name;
      EXPECT_EQ(walk.Collision()->Describe(), c.path + ": " + c.error) << c.name;
    }
  }
}

}  // namespace
