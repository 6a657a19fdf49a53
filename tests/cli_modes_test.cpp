// The tool's modes that convert inside a line: fields and CSV, identifiers,
// JSON keys, and -i. The converters are fed in pieces cut everywhere, in
// process; the tool runs as a process for what a user sees.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "cli/chunked_conversion.hpp"
#include "cli/options.hpp"
#include "formats/formats.hpp"
#include "process.hpp"
#include "random_text.hpp"
#include "styles/styles.hpp"

namespace {

using namespace std::string_literals;
using testing_support::Outcome;
using testing_support::Stdout;
using testing_support::TempFile;

const std::string kTool = CASECONV_CLI_PATH;

Outcome RunOn(const std::vector<std::string>& args, const std::string& input) {
  return testing_support::RunOnInput(kTool, args, input);
}

// The tool's options for `args` (a STYLE among them).
cli::Options Parsed(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"caseconv"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  cli::Options options;
  const std::string error =
      cli::ParseArguments(static_cast<int>(argv.size()), pointers.data(), options);
  EXPECT_EQ(error, "");
  return options;
}

std::string Shown(const std::vector<formats::Report>& reports) {
  std::string report;
  for (const auto& found : reports) {
    report += std::to_string(found.line) + ":" + std::to_string(found.column) + ": " +
              found.Message() + "\n";
  }
  return report;
}

// What the converter for `args` gives for `input` fed whole, and checks that
// every cut into two pieces, and a byte at a time, gives the same. After a
// JSON fault the pieces left are copied as they are, as the tool does.
std::string Converted(const std::vector<std::string>& args, const std::string& input,
                      bool expectValid = true) {
  const cli::Options options = Parsed(args);
  const bool copyRest = std::holds_alternative<formats::JsonKeys>(options.format);
  const auto make = [&] { return formats::MakeConverter(*options.conversion, options.format); };
  const auto run = [&](const std::vector<std::string_view>& pieces) {
    const auto converter = make();
    std::string out;
    bool ok = true;
    for (const auto piece : pieces) {
      if (!ok) {
        if (copyRest) out += piece;
      } else {
        ok = converter->Feed(piece, out);
      }
    }
    if (ok) ok = converter->Finish(out);
    return std::make_tuple(ok, out, Shown(converter->TakeReports()));
  };
  const auto whole = run({input});
  EXPECT_EQ(std::get<0>(whole), expectValid) << input << "\n" << std::get<2>(whole);
  const std::string_view view = input;
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    EXPECT_EQ(run({view.substr(0, cut), view.substr(cut)}), whole) << "cut at " << cut;
  }
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < input.size(); ++i) bytes.push_back(view.substr(i, 1));
  EXPECT_EQ(run(bytes), whole) << "a byte at a time";
  return std::get<1>(whole) + (std::get<2>(whole).empty() ? "" : "\n" + std::get<2>(whole));
}

struct ModeCase {
  std::vector<std::string> args;
  std::string input;
  std::string expected;  // output, then a line break and the reports, if any
};

TEST(CliModes, CsvFieldsQuotedAsTheyMustBe) {
  const ModeCase cases[] = {
      {{"--csv", "snake"}, "firstName,lastName,eMail\n", "first_name,last_name,e_mail\n"},
      // Quotes go where they are no longer needed, and stay where they are.
      {{"--csv", "snake"}, "\"firstName\",\"a,b\"\r\n", "first_name,a_b\r\n"},
      {{"--csv", "--joiner=,", "snake"}, "fooBar,\"x\"\"Y\"\n", "\"foo,bar\",\"x,y\"\n"},
      {{"--csv", "--joiner=\"", "snake"}, "fooBar\n", "\"foo\"\"bar\"\n"},
      {{"--csv", "studly"},
       "\"say \"\"hi\"\"\",\"two\nlines\"\n",
       "\"Say\"\"Hi\"\"\",\"Two\nLines\"\n"},
      // Fields not chosen, and records after the header, are copied byte for byte.
      {{"--csv", "-f", "2-", "snake"}, "\"aB\",\"cD\",eF\n", "\"aB\",c_d,e_f\n"},
      {{"--csv", "--header", "snake"}, "aB,\"c\nD\"\naB,\"cD\"\n", "a_b,c_d\naB,\"cD\"\n"},
      {{"--csv", "-d", ";", "camel"}, "foo_bar;\"a;b\";\n", "fooBar;aB;\n"},
      {{"--csv", "-d", ";", "--joiner=;", "snake"}, "aB;\"c;d\"\n", "\"a;b\";\"c;d\"\n"},
      {{"--csv", "snake"}, "a,b", "a,b"},
      {{"--csv", "snake"}, "", ""},
      {{"--csv", "snake"}, ",\n\n", ",\n\n"},
      // A lone CR ends a record, as LF and CR LF do, kept as written.
      {{"--csv", "--header", "snake"},
       "firstName,lastName\rJohn Smith,Mary-Jane\r",
       "first_name,last_name\rJohn Smith,Mary-Jane\r"},
      {{"--csv", "snake"}, "aB,\"cD\"\rxY\r\neF\r", "a_b,c_d\rx_y\r\ne_f\r"},
      {{"--csv", "-f", "2", "snake"}, "aB,cD\raB,cD", "aB,c_d\raB,c_d"},
      {{"-d", ",", "snake"}, "aB\rcD\n", "a_b\rc_d\n"},
      {{"-z", "-d", ",", "snake"}, "aB\rcD"s, "a_b_c_d"s},
      // A record of one field that converts to nothing keeps a field.
      {{"--csv", "snake"}, "id\n\"_\"\n__\nx\n", "id\n\"\"\n\"\"\nx\n"},
      {{"--csv", "snake"}, "id\n\n_", "id\n\n\"\""},
      {{"--csv", "snake"}, "a,_\n", "a,\n"},
      // A byte order mark is kept, never part of a name; a quoted field may
      // follow it.
      {{"--csv", "--header", "snake"},
       "\xef\xbb\xbfuserId,\"zipCode\"\n",
       "\xef\xbb\xbfuser_id,zip_code\n"},
      {{"--csv", "snake"},
       "\xef\xbb\xbf\"a,B\"\n",
       "\xef\xbb\xbf"
       "a_b\n"},
      // Bytes that only begin like one are a field's.
      {{"--csv", "snake"},
       "\xef\xbb"
       "aB\n",
       "\xef\xbf\xbd\xef\xbf\xbd"
       "a_b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
}

TEST(CliModes, HeaderColumnsThatBecomeOneOrNothingAreReported) {
  const ModeCase cases[] = {
      {{"--csv", "--header", "snake"},
       "#,First Name,first_name,%\nx,y,z,w\n",
       ",first_name,first_name,\nx,y,z,w\n\n1:0: column 1 \"#\" becomes empty\n"
       "1:0: column 4 \"%\" becomes empty\n1:0: columns 2 and 3 both become \"first_name\"\n"},
      // A column copied as it is counts with its name; columns alike in the
      // input are the input's own.
      {{"-d", ";", "--header", "-f", "1", "snake"},
       "userId;user_id;\"q\";q\n",
       "user_id;user_id;\"q\";q\n\n1:0: columns 1 and 2 both become \"user_id\"\n"},
      {{"--csv", "--header", "-f", "2", "snake"},
       "a,\"A\"\n",
       "a,a\n\n1:0: columns 1 and 2 both become \"a\"\n"},
      {{"--csv", "--header", "snake"}, "a,a,\n", "a,a,\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
}

TEST(CliModes, MalformedCsvIsReportedWithWhatCameBeforeIt) {
  const ModeCase cases[] = {
      {{"--csv", "snake"},
       "aB\ncD,\"x\"y\n",
       "a_b\nc_d,\n2:0: text after a quoted field's closing quote\n"},
      {{"--csv", "snake"},
       "aB,c\"d\n",
       "a_b,\n1:0: a quote inside an unquoted field (quote the field, and double the quote)\n"},
      {{"--csv", "snake"}, "aB,\"c\nd", "a_b,\n2:0: the input ends inside a quoted field\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input, false), c.expected) << c.input;
}

TEST(CliModes, DelimitedFields) {
  const ModeCase cases[] = {
      {{"-d", ",", "snake"}, "firstName,\"lastName\"\r\nx\n", "first_name,last_name\r\nx\n"},
      {{"-d", "\t", "-f", "1,3", "kebab"}, "aB\tcD\teF\n", "a-b\tcD\te-f\n"},
      {{"-z", "-d", ":", "camel"}, "a_b:c_d\0e_f"s, "aB:cD\0eF"s},
      // A field that would split once converted is written, and reported.
      {{"-d", "-", "--joiner=-", "snake"},
       "aB-c\n",
       "a-b-c\n\n1:0: field 1 holds the delimiter or a line end once converted\n"},
      // The style's own joiner too.
      {{"-d", "-", "kebab"},
       "aB-c\n",
       "a-b-c\n\n1:0: field 1 holds the delimiter or a line end once converted\n"},
      {{"-d", "_", "kebab"}, "aB_c\n", "a-b_c\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
}

// Long inputs take the converters' 64-byte scans where they are fed whole,
// and the byte-at-a-time paths where they are fed a byte at a time:
// Converted checks that both give the same. The pieces put runs across the
// scans' edges, runs longer than a scan, and every byte that stops one.
TEST(CliModes, LongInputsConvertWholeAsInPieces) {
  const std::vector<std::string> fieldPieces = {
      "fooBar", "x", "HTTPServer",         "a_b-c", ",",  ",",          "\n", "\r\n", "\r",
      " ",      "é", std::string(70, 'q'), "3rd",   "\"", "\"a,\"\"b\""};
  const std::vector<std::string> codePieces = {
      "userId", " = ", "getValue", "(0x1F, ", "->",        "__init__", "_",
      "x-y",    "-",   "\n",       "é",       "e\xcc\x81", "\xff",     std::string(70, 'Q') + "rS",
      "9aB",    ";",   "\t"};
  // Well-formed CSV: plain fields, and quoted ones with all that quotes hold.
  const std::vector<std::string> csvFields = {"fooBar",
                                              "HTTPServer",
                                              "",
                                              "x",
                                              std::string(70, 'q') + "Z",
                                              "\"a,b\"",
                                              "\"say \"\"hi\"\"\"",
                                              "\"two\nlines\"",
                                              "\"cr\r\nlf\""};
  std::mt19937 random(17);
  const auto csv = [&] {
    std::uniform_int_distribution<std::size_t> pick(0, csvFields.size() - 1);
    std::string text;
    for (int record = 0; record < 12; ++record) {
      for (int field = 0; field < 5; ++field)
        text += (field > 0 ? "," : "") + csvFields[pick(random)];
      text += record % 3 == 0 ? "\r\n" : "\n";
    }
    return text;
  };
  for (int round = 0; round < 12; ++round) {
    const std::string fields = testing_support::RandomText(random, fieldPieces, 150);
    const std::string code = testing_support::RandomText(random, codePieces, 150);
    (void)Converted({"-d", ",", "snake"}, fields);
    (void)Converted({"-d", ",", "-f", "2,4-", "camel"}, fields);
    const std::string records = csv();
    (void)Converted({"--csv", "kebab"}, records);
    (void)Converted({"--csv", "--header", "-f", "1,3", "--joiner=,", "snake"}, records);
    (void)Converted({"-w", "snake"}, code);
    (void)Converted({"-w", "--hyphenated", "camel"}, code);
  }
}

// What a converter, or a file's chunks, gave: the output and the reports.
struct Conversion {
  std::string out;
  std::string report;
};

// A file converted in chunks of `chunkBytes` by three workers.
Conversion ConvertedInChunks(const std::vector<std::string>& args, const std::string& input,
                             std::size_t chunkBytes) {
  const cli::Options options = Parsed(args);
  const TempFile file(input);
  const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  std::string out;
  std::string report;
  cli::ChunkedConversion conversion;
  conversion.threads = 3;
  conversion.chunkBytes = chunkBytes;
  conversion.boundaryByte = formats::BoundaryByte(options.format);
  conversion.copyRestAfterFault = std::holds_alternative<formats::JsonKeys>(options.format);
  conversion.make = [&](formats::KeyCache& cache) {
    return formats::MakeConverter(*options.conversion, options.format, &cache);
  };
  conversion.write = [&](std::string_view bytes) { out += bytes; };
  conversion.report = [&](const std::vector<formats::Report>& found) { report += Shown(found); };
  EXPECT_EQ(cli::ConvertInChunks(fd, conversion), 0);
  ::close(fd);
  return {out, report};
}

// The same input fed whole to one converter, as the tool does a pipe.
Conversion ConvertedWhole(const std::vector<std::string>& args, const std::string& input) {
  const cli::Options options = Parsed(args);
  const auto converter = formats::MakeConverter(*options.conversion, options.format);
  std::string out;
  if (converter->Feed(input, out)) (void)converter->Finish(out);
  return {out, Shown(converter->TakeReports())};
}

TEST(CliModes, LargeFilesConvertInChunksAsByOneConverter) {
  std::mt19937 random(23);
  // Pieces drawn until the text is `bytes` long, at least.
  const auto drawn = [&](const std::vector<std::string>& pieces, std::size_t bytes) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    while (text.size() < bytes) text += pieces[pick(random)];
    return text;
  };
  // NDJSON with lines that end elsewhere than after an object: top-level
  // scalars, trailing white space, an array over two lines.
  const std::vector<std::string> lines = {
      "{\"userId\":1,\"firstName\":{\"aB\":[1,{\"xY\":\"v\\n\"}]},\"zZ\":-1.5e3}\n",
      "{\"HTTPServer\":{\"keepMe\":{\"cD\":null}},\"\\u00e9T\":[]}\n",
      "[{\"aB\":1},\n{\"cD\":[true,\"\xc3\xa9\"]}]\n",
      "123\n",
      "\"aB\"  \r\n",
      "  {}\t\n",
      "\xef\xbb\xbf{}\n",  // a byte order mark past the start: a fault
  };
  // One document over many lines, keys at every depth; two of its last keys
  // become one.
  const auto pretty = [&](std::size_t bytes) {
    std::string text = "{\n";
    for (std::size_t item = 0; text.size() < bytes; ++item) {
      text += "  \"item" + std::to_string(item) +
              "Key\": {\n    \"userId\": 1,\n    \"tagList\": [\n      {\"aB\": \"x\"},\n"
              "      2\n    ]\n  },\n";
    }
    return text + "  \"lastKey\": 1,\n  \"last_key\": 2\n}\n";
  };
  // Records of four fields, some quoted over lines.
  const auto csv = [&](std::size_t bytes) {
    const std::vector<std::string> fields = {
        "fooBar,",      "HTTPServer,",         ",",
        "\"a,b\",",     "\"say \"\"hi\"\"\",", "\"two\nlinesHere\",",
        "\"cr\r\nlf\","};
    std::string text;
    while (text.size() < bytes) {
      for (int field = 0; field < 3; ++field) text += drawn(fields, 1);
      text += random() % 2 == 0 ? "lastOne\n" : "\"last\nOne\"\r\n";
    }
    return text;
  };
  const std::vector<std::string> codePieces = {
      "userId", " = ",         "getValue",  "(0x1F, ", "x-y", "__init__", "\r\n",
      "\n",     "\xc3\xa9tat", "e\xcc\x81", "\xff",    "9aB", ";"};
  const std::vector<std::string> nameLines = {"\xef\xbb\xbfmidFile\n",
                                              "userId\n",
                                              "HTTP_SERVER\r\n",
                                              "\xc3\x89T\xc3\x89\n",
                                              "\xc8\xbaX\n",
                                              "don't stop\n",
                                              "\n",
                                              "a\xff"
                                              "bC\n",
                                              "__init__\n"};
  struct Case {
    std::vector<std::string> args;
    std::string input;
    bool reports;  // a collision or a fault is planted
  };
  const Case cases[] = {
      {{"-k", "snake"},
       drawn(lines, 900'000) + "{\"aB\":1,\"a_b\":2}\n" + drawn(lines, 200'000),
       true},
      {{"-k", "snake"}, drawn(lines, 600'000) + "{\"aB\":tru}\n" + drawn(lines, 600'000), true},
      {{"-k", "camel"},
       pretty(700'000) + drawn(lines, 500'000) + pretty(300'000) + drawn(lines, 100'000) +
           "{\"zZ\":1}",
       true},
      {{"-k", "snake"},
       drawn(lines, 300'000) + "{\"aB\":\"" + std::string(400'000, 'x') + "\"}\n" +
           drawn(lines, 300'000) + "{\"aB\":",
       true},
      // A line longer than a chunk, cut between texts: the chunk after the
      // cut starts at a boundary but not at a line's start.
      {{"-k", "snake"},
       drawn({"{\"aB\":1}        "}, 400'000) + "{\"aB\":1,\"a_b\":2}\n" + drawn(lines, 1000),
       true},
      {{"-k", "snake", "--depth=1", "--exclude=keepMe"}, drawn(lines, 700'000), true},
      {{"-k", "--ndjson", "snake"}, drawn(lines, 700'000), true},
      {{"--csv", "snake"}, csv(700'000), false},
      {{"--csv", "-f", "2", "kebab"}, csv(600'000) + "\"a\"b\n" + csv(100), true},
      {{"-d", ",", "-z", "camel"},
       drawn({"fooBar", ",", "a\nbC", std::string(1, '\0')}, 600'000),
       false},
      {{"-w", "snake"}, drawn(codePieces, 700'000), false},
      {{"-w", "--hyphenated", "camel"}, drawn(codePieces, 600'000), false},
      // Plain lines: CR LF, a line longer than a chunk, and first code
      // points of several bytes for lcfirst; studly converts whole blocks.
      {{"snake"},
       drawn(nameLines, 400'000) + std::string(300'000, 'X') + "aB\n" + drawn(nameLines, 300'000),
       false},
      {{"lcfirst"}, drawn(nameLines, 600'000), false},
      {{"studly"}, drawn(nameLines, 600'000), false},
      {{"-z", "--acronyms=ID", "camel"},
       drawn({"user_id", std::string(1, '\0'), "\n"}, 600'000),
       false},
  };
  for (const Case& c : cases) {
    const Conversion whole = ConvertedWhole(c.args, c.input);
    // Not two empty outputs alike, nor a fault missed by both.
    EXPECT_GT(whole.out.size(), 100'000U);
    EXPECT_EQ(!whole.report.empty(), c.reports) << whole.report;
    // The tool's chunks, and small ones, which cut far more places.
    for (const std::size_t chunkBytes : {cli::kChunkBytes, std::size_t{4093}}) {
      const Conversion chunked = ConvertedInChunks(c.args, c.input, chunkBytes);
      EXPECT_TRUE(chunked.out == whole.out) << c.args[0] << " " << c.args[1] << " " << chunkBytes;
      EXPECT_EQ(chunked.report, whole.report) << c.args[0] << " " << c.args[1] << " " << chunkBytes;
    }
  }
}

TEST(CliModes, IdentifiersAndEverythingElseAsItIs) {
  const ModeCase cases[] = {
      {{"-w", "snake"}, "int userId = getValue();\n", "int user_id = get_value();\n"},
      {{"-w", "snake"},
       "_private __init__ ___ x.fooBar->bazQux[iJ]",
       "_private __init__ ___ x.foo_bar->baz_qux[i_j]"},
      // Numbers, with whatever letters follow them, are copied.
      {{"-w", "snake"}, "0x1F 1E10 3rd 1.5e-3 aB2 x1Y", "0x1F 1E10 3rd 1.5e-3 a_b2 x1_y"},
      {{"-w", "camel"}, "font-size: x-y - zW;", "font-size: x-y - zW;"},
      {{"-w", "--hyphenated", "camel"}, "font-size: x-y - a- -b z-", "fontSize: xY - a- -b z-"},
      {{"-w", "pascal"}, "élan_vital naïve_approach Ωmega_x", "ÉlanVital NaïveApproach ΩmegaX"},
      // Ill-formed bytes and marks with nothing before them are copied.
      {{"-w", "snake"},
       "a\xff"
       "bC \xcc\x81xY",
       "a\xff"
       "b_c \xcc\x81x_y"},
      {{"-w", "--affixes=", "snake"}, "_private__", "private"},
      {{"-w", "studly"}, "foo_bar baz", "FooBar Baz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
}

TEST(CliModes, IdentifiersInCodeLeaveWhatTheLanguageOwns) {
  const ModeCase cases[] = {
      // Strings, comments, keywords and built-ins as they are.
      {{"-w", "--language=c", "snake"},
       "#include \"myHeader.h\"\nint fooBar = NULL; /* aB */ printf(\"%sHello\\n\", userName); "
       "char c = 'x'; // cD\n",
       "#include \"myHeader.h\"\nint foo_bar = NULL; /* aB */ printf(\"%sHello\\n\", user_name); "
       "char c = 'x'; // cD\n"},
      {{"-w", "--language=cpp", "camel"},
       "auto s = R\"raw(foo_bar \"x\")raw\"; my_vec.push_back(u8\"a_b\");",
       "auto s = R\"raw(foo_bar \"x\")raw\"; myVec.push_back(u8\"a_b\");"},
      {{"-w", "--language=py", "snake"},
       "def getName(self, userId=None):\n    \"\"\"Doc of fooBar.\"\"\"\n"
       "    return f\"{userName} {{fooBar}}\" + rb'\\dfooBar' + str(None)  # myNote\n",
       "def get_name(self, user_id=None):\n    \"\"\"Doc of fooBar.\"\"\"\n"
       "    return f\"{user_name} {{fooBar}}\" + rb'\\dfooBar' + str(None)  # myNote\n"},
      {{"-w", "--language=js", "snake"},
       "const fooBar = `a ${userName + `in ${deepVar}`} fooBar`; console.log(NaN, undefined);",
       "const foo_bar = `a ${user_name + `in ${deep_var}`} fooBar`; console.log(NaN, undefined);"},
      {{"-w", "--language=ts", "snake"},
       "let aB: ReadonlyArray<string> = [];",
       "let a_b: readonly_array<string> = [];"},
      {{"-w", "--language=java", "snake"},
       "String fooBar = \"\"\"\n  textBlock\n\"\"\"; System.out.println(fooBar);",
       "String foo_bar = \"\"\"\n  textBlock\n\"\"\"; System.out.println(foo_bar);"},
      {{"-w", "--language=cs", "snake"},
       "var s = @\"a \"\"fooBar\"\" b\"; var t = $\"{userName} fooBar\"; string fooBar = null;",
       "var s = @\"a \"\"fooBar\"\" b\"; var t = $\"{user_name} fooBar\"; string foo_bar = null;"},
      {{"-w", "--language=go", "snake"},
       "var fooBar = `raw fooBar`; fmt.Println(userName, nil)",
       "var foo_bar = `raw fooBar`; fmt.Println(user_name, nil)"},
      {{"-w", "--language=rs", "snake"},
       "fn getName<'a>(x: &'a str) -> Option<String> { let c = 'x'; let r = r#\"fooBar\"#; "
       "/* a /* b */ fooBar */ None }",
       "fn get_name<'a>(x: &'a str) -> Option<String> { let c = 'x'; let r = r#\"fooBar\"#; "
       "/* a /* b */ fooBar */ None }"},
      {{"-w", "--language=sh", "snake"},
       "userName=\"x\" # cmt\necho \"$userName ${otherVar} fooBar\" '$notVar' a#b \"$ aB $\"\n",
       "user_name=\"x\" # cmt\necho \"$user_name ${other_var} fooBar\" '$notVar' a#b \"$ aB $\"\n"},
      {{"-w", "--language=sql", "snake"},
       "SELECT userName, 'fooBar''s' FROM myTable WHERE \"quotedId\" = 1 -- cmt\n",
       "SELECT user_name, 'fooBar''s' FROM my_table WHERE \"quotedId\" = 1 -- cmt\n"},
      {{"-w", "--language=css", "snake"},
       ".myClass:hover > #mainId { font-size: 1px; color: #ffAA00; --mainColor: red; "
       "top: var(--mainColor) } @media screen and (max-width: 9px) { div.otherClass {} }",
       ".my_class:hover > #main_id { font-size: 1px; color: #ffAA00; --main_color: red; "
       "top: var(--main_color) } @media screen and (max-width: 9px) { div.other_class {} }"},
      // Only identifiers of one style, and some never.
      {{"-w", "--language=java", "--from=camel", "snake"},
       "int userName = MAX_SIZE; HttpClient client;",
       "int user_name = MAX_SIZE; HttpClient client;"},
      {{"-w", "--keep=fooBar,getX", "snake"}, "fooBar(getX, userName)", "fooBar(getX, user_name)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
  // The language by the file's extension, unless --language names one.
  const TempFile plain("\"fooBar\"\n");
  const std::string python = plain.path() + ".py";
  ASSERT_EQ(::link(plain.path().c_str(), python.c_str()), 0);
  EXPECT_EQ(testing_support::Run(kTool, {"-w", "snake", python}).out, "\"fooBar\"\n");
  EXPECT_EQ(testing_support::Run(kTool, {"-w", "snake", plain.path()}).out, "\"foo_bar\"\n");
  ::unlink(python.c_str());
  const Outcome check = RunOn({"--check", "-w", "--language=py", "snake"}, "x = 1\nif userName:\n");
  EXPECT_EQ(check.out, "standard input:2:4: identifier \"userName\" would be \"user_name\"\n");
  EXPECT_EQ(check.exitCode, 1);
}

TEST(CliModes, JsonKeysAtEveryDepthAndNothingElse) {
  const ModeCase cases[] = {
      {{"-k", "snake"},
       R"({"userId":1,"firstName":"Ann Bee","list":[{"aB":"cD"},[{"eF":[]}]]})",
       R"({"user_id":1,"first_name":"Ann Bee","list":[{"a_b":"cD"},[{"e_f":[]}]]})"},
      // White space, number spelling and escapes in values stay as they are.
      {{"-k", "camel"},
       "{ \"a_b\" :\t-0.5E+07 , \"c_d\":\"\\u00e9\\n\\\"\" }\n\n[true,false,null]",
       "{ \"aB\" :\t-0.5E+07 , \"cD\":\"\\u00e9\\n\\\"\" }\n\n[true,false,null]"},
      {{"-k", "camel"},
       "{\r\n  \"a_b\": [\n    1,\n    {\"c_d\": \"x y\"}\n  ],\r\n\t\"e_f\" : { }\n}\n",
       "{\r\n  \"aB\": [\n    1,\n    {\"cD\": \"x y\"}\n  ],\r\n\t\"eF\" : { }\n}\n"},
      // A key with escapes is decoded, and written with only the escapes needed
      // (a key without a letter is kept, decoded: "\/" is "/").
      {{"-k", "snake"},
       R"({"\u0066oo\u0042ar":1,"x\ud83d\ude00Y":2,"\/":3})",
       "{\"foo_bar\":1,\"x_y\":2,\"/\":3}"},
      {{"-k", "ucwords"}, R"({"x\ud83d\ude00y":1})", "{\"X\xf0\x9f\x98\x80y\":1}"},
      {{"-k", "studly"}, R"({"a\"b\\c":1})", R"({"A\"B\\C":1})"},
      {{"-k", "--depth=1", "snake"},
       R"({"aB":{"cD":1},"eF":[{"gH":2}]})",
       R"({"a_b":{"cD":1},"e_f":[{"gH":2}]})"},
      {{"-k", "--exclude=keepMe,x", "snake"},
       R"({"keepMe":{"innerKey":1},"aB":2})",
       R"({"keepMe":{"inner_key":1},"a_b":2})"},
      {{"-k", "snake"}, "1 \"s\" {}\n[]", "1 \"s\" {}\n[]"},
      {{"-k", "snake"}, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.args, c.input), c.expected) << c.input;
}

TEST(CliModes, JsonKeysThatBecomeOneAreBothWrittenAndReported) {
  EXPECT_EQ(Converted({"-k", "snake"}, "{\"userId\":1,\n \"user_id\":2,\"a\":{\"user_id\":3}}"),
            "{\"user_id\":1,\n \"user_id\":2,\"a\":{\"user_id\":3}}\n"
            "2:2: keys \"userId\" and \"user_id\" both become \"user_id\"\n");
  // The outer object's keys outlive the inner objects opened and closed
  // between them, one of which holds a key with an escape.
  EXPECT_EQ(
      Converted({"-k", "snake"}, R"({"aB":1,"in":{"x\u0041":1,"cD":{"eF":[{"gH":1}]}},"a_b":2})"),
      "{\"a_b\":1,\"in\":{\"x_a\":1,\"c_d\":{\"e_f\":[{\"g_h\":1}]}},\"a_b\":2}\n"
      "1:51: keys \"aB\" and \"a_b\" both become \"a_b\"\n");
  // A key written twice in the input is not a collision of ours.
  EXPECT_EQ(Converted({"-k", "snake"}, R"({"aB":1,"a\u0042":2})"), R"({"a_b":1,"a_b":2})");
  // Past the keys an object compares one by one, the same through the map.
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":0,";
  many += "\"K0\":1}";
  EXPECT_NE(Converted({"-k", "snake"}, many).find("keys \"k0\" and \"K0\" both become \"k0\""),
            std::string::npos);
}

TEST(CliModes, InvalidJsonGivesBackTheFaultyTextAndWhatFollowsAsTheyWere) {
  const ModeCase cases[] = {
      // The whole texts before it converted, the rest as it was.
      {{"-k", "snake"},
       "{\"aB\":1}\n{\"cD\":tru}\n{\"eF\":1}",
       "{\"a_b\":1}\n{\"cD\":tru}\n{\"eF\":1}\n2:10: unexpected '}'\n"},
      {{"-k", "snake"}, "[{\"aB\":1},2", "[{\"aB\":1},2\n1:12: the input ends inside a text\n"},
      {{"-k", "snake"}, "{\"aB\" 1}", "{\"aB\" 1}\n1:7: expected ':' after a key, found '1'\n"},
      {{"-k", "snake"},
       "1 {\"aB\":01}",
       "1 {\"aB\":01}\n1:10: a number does not start with 0 and another digit\n"},
      {{"-k", "snake"},
       "{\"a\":\"x\ty\"}",
       "{\"a\":\"x\ty\"}\n1:8: control character byte 0x09 in a string\n"},
      {{"-k", "snake"}, "{\"a\xc3\":1}", "{\"a\xc3\":1}\n1:5: invalid UTF-8\n"},
      {{"-k", "snake"},
       "{\"aB\":1} {\"a\\ud800\":1}",
       "{\"a_b\":1} {\"a\\ud800\":1}\n"
       "1:11: a key holds half a surrogate pair, which UTF-8 cannot carry\n"},
      {{"-k", "snake"}, "{\"a\":1,}", "{\"a\":1,}\n1:8: a ',' before '}'\n"},
      {{"-k", "snake"},
       "{\"aB\":1}{}",
       "{\"a_b\":1}{}\n1:9: texts must be separated by white space\n"},
      {{"-k", "snake"}, "{\"a\":\"\\x\"}", "{\"a\":\"\\x\"}\n1:8: invalid escape 'x'\n"},
      // White space is read past between tokens, never inside one.
      {{"-k", "snake"}, "{\"aB\": tr ue}", "{\"aB\": tr ue}\n1:10: unexpected byte 0x20\n"},
      {{"-k", "snake"}, "{\"aB\":- 1}", "{\"aB\":- 1}\n1:8: a digit must follow '-'\n"},
      {{"-k", "snake"}, "{\"aB\": 1.5 e3}", "{\"aB\": 1.5 e3}\n1:12: unexpected 'e'\n"},
      {{"-k", "snake"}, "[1 2]", "[1 2]\n1:4: unexpected '2'\n"},
      // A byte order mark at the start is read past; anywhere else it is a fault.
      {{"-k", "snake"},
       "\xef\xbb\xbf{\"aB\":1} \xef\xbb\xbf",
       "\xef\xbb\xbf{\"a_b\":1} \xef\xbb\xbf\n1:13: unexpected byte 0xEF\n"},
      {{"-k", "snake"}, "\xef\xbb{}", "\xef\xbb{}\n1:3: a byte order mark cut short\n"},
      // NDJSON: a faulty line is reported and copied, the next converted.
      {{"-k", "--ndjson", "camel"},
       "\xef\xbb\xbf{\"a_b\":1}\n{\"c_d\":tru}\n{\"e_f\":\n2}\n\n {\"g_h\":[1]} \r\n{\"i_j\":",
       "\xef\xbb\xbf{\"aB\":1}\n{\"c_d\":tru}\n{\"e_f\":\n2}\n\n {\"gH\":[1]} \r\n{\"i_j\":\n"
       "2:11: unexpected '}'\n3:8: the line ends inside a text\n"
       "4:2: texts must be separated by white space\n7:8: the line ends inside a text\n"},
  };
  for (const auto& c : cases) {
    const bool ndjson = c.args[1] == "--ndjson";
    EXPECT_EQ(Converted(c.args, c.input, ndjson), c.expected) << c.input;
  }
}

TEST(CliModes, JsonNestedAMillionDeepAndAHugeValueInBoundedMemory) {
  if (testing_support::UnderEmulator()) GTEST_SKIP() << "too slow under emulation";
  const std::string deep = std::string(1'000'000, '[') + "{\"aB\":1}" + std::string(1'000'000, ']');
  const Outcome nested = RunOn({"-k", "snake"}, deep);
  EXPECT_EQ(nested.exitCode, 0) << nested.err;
  EXPECT_EQ(nested.out, std::string(1'000'000, '[') + "{\"a_b\":1}" + std::string(1'000'000, ']'));

  // Made in a file, and let go of, before the tool starts: a child's peak
  // counts what it shares with its parent before exec.
  const std::size_t size = 100 << 20;
  const auto file =
      std::make_unique<TempFile>("{\"aB\":\"" + std::string(size, 'x') + "\",\"cD\":2}");
  const Outcome value = testing_support::Run(kTool, {"-k", "snake", file->path()});
  EXPECT_EQ(value.exitCode, 0) << value.err;
  EXPECT_EQ(value.out.size(), size + 18);
  EXPECT_EQ(value.out.substr(0, 8), "{\"a_b\":\"");
  EXPECT_EQ(value.out.substr(value.out.size() - 11), "x\",\"c_d\":2}");
  // The value streams: the peak grows by far less than its size over a
  // small value's (a child's peak counts its parent's pages before exec).
  const TempFile small("{\"aB\":\"x\",\"cD\":2}");
  const Outcome smallValue = testing_support::Run(kTool, {"-k", "snake", small.path()});
  EXPECT_LT(value.maxResidentKiB - smallValue.maxResidentKiB, 8 * 1024);
}

TEST(CliModes, JsonLongKeysCollideAsShortOnesAndCostAFewTimesTheirSize) {
  // Keys written longer than the key set keeps inline: a collision, an
  // excluded key's name taken, a key repeated, the same key one object in.
  std::string camel = "x";
  for (int k = 0; k < 40'000; ++k) camel += "Yz";
  std::string snake = "x";
  for (int k = 0; k < 40'000; ++k) snake += "_yz";
  const std::string pair = "{\"" + camel + "\":1,\"" + snake + "\":2}";
  const Outcome collision = RunOn({"-k", "snake"}, pair);
  EXPECT_EQ(collision.exitCode, 1);
  EXPECT_NE(collision.err.find("keys \"" + camel + "\" and \"" + snake + "\" both become \"" +
                               snake + "\""),
            std::string::npos);
  EXPECT_EQ(RunOn({"-k", "--exclude=x_*", "snake"}, pair).exitCode, 1);
  const std::string escaped = "x\\u0059z" + camel.substr(3);  // the same key, spelled otherwise
  for (const std::string& apart :
       {"{\"" + camel + "\":1,\"" + escaped + "\":2}",
        "{\"" + camel + "\":{\"" + camel + "\":1},\"b\":{\"" + snake + "\":2}}"}) {
    const Outcome outcome = RunOn({"-k", "snake"}, apart);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 200);
  }

  if (testing_support::UnderEmulator() || testing_support::kSanitizerNeedsAddressSpace) {
    GTEST_SKIP() << "peaks under emulation or a sanitizer are not the tool's";
  }
  // One key of 40 MB, then ten of 10 MB in one object.
  const std::size_t size = 40 << 20;
  std::string one = "{\"";
  for (std::size_t k = 0; k < size / 4; ++k) one += "abCd";
  one += "\":1}";
  std::string ten = "{";
  for (int key = 0; key < 10; ++key) {
    ten += key == 0 ? "\"" : ",\"";
    for (std::size_t k = 0; k < size / 40; ++k) ten += "xY";
    ten += std::to_string(key) + "\":1";
  }
  ten += "}";
  const TempFile small("{\"aB\":1}");
  const long smallPeak = testing_support::Run(kTool, {"-k", "snake", small.path()}).maxResidentKiB;
  for (std::string* text : {&one, &ten}) {
    auto file = std::make_unique<TempFile>(*text);
    std::string().swap(*text);
    const Outcome outcome = testing_support::Run(kTool, {"-k", "snake", file->path()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 200);
    EXPECT_LT(outcome.maxResidentKiB - smallPeak, static_cast<long>(4 * size / 1024));
  }
}

TEST(CliModes, ToolReportsWithTheFileNameAndGoesOnToTheNextFile) {
  const TempFile bad("{\"aB\":1}\n{\"cD\" 2}\n{\"eF\":3}\n");
  const TempFile good("{\"gH\":{\"userId\":1,\"user_id\":2}}\n");
  const Outcome outcome =
      testing_support::Run(kTool, {"-k", "snake", bad.path(), good.path()}, Stdout::kPipe);
  EXPECT_EQ(outcome.exitCode, 1);
  // The faulty file's rest as it was, then the next file.
  EXPECT_EQ(outcome.out,
            "{\"a_b\":1}\n{\"cD\" 2}\n{\"eF\":3}\n{\"g_h\":{\"user_id\":1,\"user_id\":2}}\n");
  EXPECT_EQ(outcome.err, "caseconv: " + bad.path() + ":2:7: expected ':' after a key, found '2'\n" +
                             "caseconv: " + good.path() +
                             ":1:19: keys \"userId\" and \"user_id\" both become \"user_id\"\n");
}

testing_support::RunOptions HostProgram() {
  testing_support::RunOptions options;
  options.hostProgram = true;
  return options;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CliModes, ToolConvertsALargeFileOnThreadsAsOnOne) {
  std::string records;
  for (int i = 0; records.size() < 1'500'000; ++i) {
    records += "{\"userId\":" + std::to_string(i) + ",\"tagList\":[{\"aB\":\"x\"}]}\n";
  }
  const TempFile collision(records + "{\"aB\":1,\"a_b\":2}\n" + records);
  const Outcome threads = testing_support::Run(kTool, {"-j", "4", "-k", "snake", collision.path()});
  const Outcome one = testing_support::Run(kTool, {"-j", "1", "-k", "snake", collision.path()});
  EXPECT_EQ(threads.exitCode, 1);
  EXPECT_TRUE(threads.out == one.out);
  EXPECT_EQ(threads.err, one.err);
  EXPECT_NE(
      one.err.find(":" + std::to_string(std::count(records.begin(), records.end(), '\n') + 1) +
                   ":9: keys \"aB\" and \"a_b\" both become \"a_b\""),
      std::string::npos)
      << one.err;

  // -i too: the file as the tool converts it on one thread.
  const TempFile inPlace(records);
  const Outcome expected = testing_support::Run(kTool, {"-j", "1", "-k", "snake", inPlace.path()});
  const Outcome rewritten = testing_support::Run(kTool, {"-i", "-k", "snake", inPlace.path()});
  EXPECT_EQ(rewritten.exitCode, 0) << rewritten.err;
  EXPECT_TRUE(Slurp(inPlace.path()) == expected.out);
  EXPECT_NE(expected.out, records);

  // Plain lines too, on threads and in place.
  std::string names;
  for (int i = 0; names.size() < 1'500'000; ++i) names += "someName" + std::to_string(i) + "X\n";
  const TempFile lines(names);
  const Outcome oneLine = testing_support::Run(kTool, {"-j", "1", "snake", lines.path()});
  const Outcome fourLines = testing_support::Run(kTool, {"-j", "4", "snake", lines.path()});
  EXPECT_EQ(fourLines.exitCode, 0);
  EXPECT_TRUE(fourLines.out == oneLine.out);
  EXPECT_EQ(oneLine.out.substr(0, 26), "some_name0_x\nsome_name1_x\n");
  const Outcome lineRewrite = testing_support::Run(kTool, {"-i", "snake", lines.path()});
  EXPECT_EQ(lineRewrite.exitCode, 0) << lineRewrite.err;
  EXPECT_TRUE(Slurp(lines.path()) == oneLine.out);
}

TEST(CliModes, InPlaceRewritesOnlyWhatConvertedWhole) {
  const TempFile good("{\"fooBar\":1}\n");
  const TempFile colliding("{\"fooBar\":1,\"foo_bar\":2}\n");
  const TempFile invalid("{\"fooBar\":1,\n");
  const TempFile readOnly("{\"fooBar\":1}\n");
  ASSERT_EQ(::chmod(good.path().c_str(), 0640), 0);
  ASSERT_EQ(::chmod(readOnly.path().c_str(), 0444), 0);
  const Outcome outcome = testing_support::Run(
      kTool, {"-k", "-i", "snake", good.path(), colliding.path(), invalid.path(), readOnly.path()},
      Stdout::kPipe);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Slurp(good.path()), "{\"foo_bar\":1}\n");
  struct stat st {};
  ASSERT_EQ(::stat(good.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(colliding.path()), "{\"fooBar\":1,\"foo_bar\":2}\n");
  EXPECT_EQ(Slurp(invalid.path()), "{\"fooBar\":1,\n");
  EXPECT_EQ(Slurp(readOnly.path()), "{\"fooBar\":1}\n");
  EXPECT_NE(outcome.err.find(readOnly.path() + ": read-only; left unchanged"), std::string::npos);
  EXPECT_NE(outcome.err.find(colliding.path() + ": not converted (see above); left unchanged"),
            std::string::npos);
  // No temporary file is left beside them (only theirs are counted: a test
  // run alongside kills the tool on purpose and leaves one of its own).
  const Outcome left =
      testing_support::Run("/bin/sh",
                           {"-c",
                            "for f in \"$@\"; do ls -a \"$(dirname \"$f\")\" | grep -F "
                            "\".$(basename \"$f\").caseconv-\"; "
                            "done | wc -l",
                            "sh", good.path(), colliding.path(), invalid.path(), readOnly.path()},
                           HostProgram());
  EXPECT_EQ(left.out, "0\n");
}

TEST(CliModes, InPlaceKilledHalfWayLeavesTheFileWhole) {
  if (testing_support::UnderEmulator()) GTEST_SKIP() << "timing under emulation";
  // Standard output is where -i never writes; the file is large enough that
  // a kill lands while it is being converted.
  std::string big;
  while (big.size() < (64u << 20)) big += "{\"fooBar\":[1,2,3],\"bazQux\":\"x\"}\n";
  const TempFile file(big);
  const Outcome outcome = testing_support::Run(
      "/bin/sh",
      {"-c", "\"$0\" -k -i snake \"$1\" & pid=$!; sleep 0.05; kill -9 $pid; wait $pid; exit 0",
       kTool, file.path()},
      HostProgram());
  EXPECT_EQ(outcome.exitCode, 0);
  const std::string after = Slurp(file.path());
  // Either untouched or converted whole: never a mix.
  if (after != big) {
    EXPECT_EQ(after.size(), big.size() + 2 * (big.size() / 34));
    EXPECT_EQ(after.find("fooBar"), std::string::npos);
  }
  testing_support::Run(
      "/bin/sh",
      {"-c", "rm -f \"$(dirname \"$0\")\"/.\"$(basename \"$0\")\".caseconv-*", file.path()},
      HostProgram());
}

TEST(CliModes, InPlaceStoppedByASignalLeavesNoTemporaryFile) {
  if (testing_support::UnderEmulator()) GTEST_SKIP() << "timing under emulation";
  std::string big;
  while (big.size() < (64u << 20)) big += "{\"fooBar\":[1,2,3],\"bazQux\":\"x\"}\n";
  for (const std::string signal : {"TERM", "INT", "HUP", "PIPE"}) {
    const TempFile file(big);
    // The shell reports how the tool ended: 128 and the signal's number.
    const Outcome outcome = testing_support::Run(
        "/bin/sh",
        {"-c",
         "\"$0\" -j 1 -k -i snake \"$1\" & pid=$!; sleep 0.05; kill -$2 $pid; wait $pid; "
         "echo $?; ls -a \"$(dirname \"$1\")\" | grep -cF \".$(basename \"$1\").caseconv-\"",
         kTool, file.path(), signal},
        HostProgram());
    const std::string killedBy = std::to_string(128 + (signal == "TERM"  ? SIGTERM
                                                       : signal == "INT" ? SIGINT
                                                       : signal == "HUP" ? SIGHUP
                                                                         : SIGPIPE));
    // Killed by the signal (or done before it came), and nothing left beside.
    EXPECT_TRUE(outcome.out == killedBy + "\n0\n" || outcome.out == "0\n0\n")
        << signal << outcome.out;
    const std::string after = Slurp(file.path());
    EXPECT_TRUE(after == big || after.find("fooBar") == std::string::npos) << signal;
  }
}

TEST(CliModes, InPlaceRefusesWhatIsNotARegularFileAndKeepsExtendedAttributes) {
  // A FIFO would hang the tool on opening it.
  char folder[] = "/tmp/caseconv-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/names";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const Outcome refused = testing_support::Run(kTool, {"-i", "snake", fifo});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "caseconv: " + fifo + ": not a regular file; left unchanged\n");
  ::unlink(fifo.c_str());
  ::rmdir(folder);

  const TempFile file("fooBar\n");
  ASSERT_EQ(::setxattr(file.path().c_str(), "user.origin", "kept", 4, 0), 0);
  const Outcome rewritten = testing_support::Run(kTool, {"-i", "snake", file.path()});
  EXPECT_EQ(rewritten.exitCode, 0) << rewritten.err;
  EXPECT_EQ(Slurp(file.path()), "foo_bar\n");
  char value[16] = {};
  EXPECT_EQ(::getxattr(file.path().c_str(), "user.origin", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
}

// A folder of empty files, removed with everything in it when the object goes.
class Folder {
 public:
  explicit Folder(const std::vector<std::string>& files) {
    char name[] = "/tmp/caseconv-rename-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
    for (const auto& file : files) {
      if (file.back() == '/') {
        ::mkdir((path_ + "/" + file).c_str(), 0755);
      } else {
        ::close(::creat((path_ + "/" + file).c_str(), 0644));
      }
    }
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { testing_support::Run("/bin/rm", {"-rf", path_}, HostProgram()); }
  const std::string& path() const { return path_; }
  // What is in it, sorted, one path a line.
  std::string Listing() const {
    return testing_support::Run("/bin/sh", {"-c", "cd \"$0\" && find . -mindepth 1 | sort", path_},
                                HostProgram())
        .out;
  }
  // The tool run with `args`, in which "@" starts a name in the folder.
  Outcome Caseconv(std::vector<std::string> args) const {
    for (auto& arg : args) {
      if (arg[0] == '@') arg = At(arg.substr(1));
    }
    return testing_support::Run(kTool, args);
  }
  // The name in the folder, as a path, and as messages quote it.
  std::string At(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(CliModes, RenameKeepsTheExtensionAndNeverReplaces) {
  const Folder folder({"fooBar.txt", "my_archive.tar.gz", ".eslintRc.json", "taken-name.txt",
                       "takenName.txt", "a_b.md", "aB.md", "same.txt", "README"});
  const Outcome outcome = folder.Caseconv(
      {"--rename", "-v", "kebab", "@fooBar.txt", "@my_archive.tar.gz", "@.eslintRc.json",
       "@takenName.txt", "@a_b.md", "@aB.md", "@same.txt", "@README", "@nothere"});
  const auto at = [&](const std::string& name) { return folder.At(name); };
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, at("fooBar.txt") + " -> " + at("foo-bar.txt") + "\n" +
                             at("my_archive.tar.gz") + " -> " + at("my-archive.tar.gz") + "\n" +
                             at(".eslintRc.json") + " -> " + at(".eslint-rc.json") + "\n" +
                             at("a_b.md") + " -> " + at("a-b.md") + "\n" + at("README") + " -> " +
                             at("readme") + "\n");
  EXPECT_EQ(outcome.err, "caseconv: " + at("takenName.txt") + ": " + at("taken-name.txt") +
                             " exists; left as it is\n" + "caseconv: " + at("aB.md") +
                             ": another path already became " + at("a-b.md") + "; left as it is\n" +
                             "caseconv: " + at("nothere") + ": No such file or directory\n");
  EXPECT_EQ(folder.Listing(),
            "./.eslint-rc.json\n./a-b.md\n./aB.md\n./foo-bar.txt\n./my-archive.tar.gz\n"
            "./readme\n./same.txt\n./taken-name.txt\n./takenName.txt\n");
}

TEST(CliModes, RenameDryRunTouchesNothingAndTreesGoChildrenFirst) {
  const Folder folder(
      {"topDir/", "topDir/innerDir/", "topDir/innerDir/fileTwo.h", "topDir/fileOne.c"});
  const Outcome dry = folder.Caseconv({"--rename", "-n", "-r", "snake", "@topDir"});
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(folder.Listing(),
            "./topDir\n./topDir/fileOne.c\n./topDir/innerDir\n./topDir/innerDir/fileTwo.h\n");
  const Outcome done = folder.Caseconv({"--rename", "-v", "-r", "snake", "@topDir/"});
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_EQ(dry.out, done.out);
  const std::size_t innerFirst = done.out.find("fileTwo.h ->");
  EXPECT_LT(innerFirst, done.out.find("innerDir ->"));
  EXPECT_LT(done.out.find("innerDir ->"), done.out.find("topDir ->"));
  EXPECT_EQ(
      folder.Listing(),
      "./top_dir\n./top_dir/file_one.c\n./top_dir/inner_dir\n./top_dir/inner_dir/file_two.h\n");
  // Paths from standard input, NUL-ended; a name that would hold a slash.
  const TempFile paths(folder.At("top_dir") + '\0');
  const Outcome fromInput = testing_support::Run(kTool, {"--rename", "-z", "--joiner=/", "camel"},
                                                 Stdout::kPipe, paths.path());
  EXPECT_EQ(fromInput.exitCode, 1);
  EXPECT_EQ(fromInput.err, "caseconv: " + folder.At("top_dir") +
                               ": would become 'top/Dir', which is no file name\n");
}

TEST(CliModes, RenameRepointsLinksAndKeepsDotsExtensionsAndWhatIsNotUtf8) {
  const Folder folder({"topDir/", "topDir/subDir/", "topDir/subDir/innerFile", "topDir/otherFile",
                       "topDir/targetFile", "topDir/fooBar.", "topDir/a.TAR.GZ",
                       "topDir/bad\xffName"});
  const auto link = [&](const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), folder.At(at).c_str()), 0);
  };
  link("targetFile", "topDir/myLink");
  link("../otherFile", "topDir/subDir/upLink");
  link("subDir/innerFile", "topDir/deepLink");
  link(folder.At("topDir/targetFile"), "topDir/absLink");
  link("missingFile", "topDir/deadLink");
  const Outcome done = folder.Caseconv({"--rename", "-r", "snake", "@topDir"});
  EXPECT_EQ(done.exitCode, 1);
  EXPECT_NE(done.err.find("is not well-formed UTF-8; left as it is"), std::string::npos)
      << done.err;
  const auto target = [&](const std::string& at) {
    char buffer[4096];
    const ssize_t size = ::readlink(folder.At(at).c_str(), buffer, sizeof buffer);
    return size < 0 ? std::string("(none)") : std::string(buffer, static_cast<std::size_t>(size));
  };
  // Relative links stay relative; one to nothing renamed is as it was.
  EXPECT_EQ(target("top_dir/my_link"), "target_file");
  EXPECT_EQ(target("top_dir/sub_dir/up_link"), "../other_file");
  EXPECT_EQ(target("top_dir/deep_link"), "sub_dir/inner_file");
  EXPECT_EQ(target("top_dir/abs_link"), folder.At("top_dir/target_file"));
  EXPECT_EQ(target("top_dir/dead_link"), "missingFile");
  struct stat st {};
  EXPECT_EQ(::stat(folder.At("top_dir/foo_bar.").c_str(), &st), 0);
  EXPECT_EQ(::stat(folder.At("top_dir/a.TAR.GZ").c_str(), &st), 0);
  EXPECT_EQ(::stat(folder.At("top_dir/bad\xffName").c_str(), &st), 0);
}

TEST(CliModes, RenameOntoAHardLinkOfItselfGoesBackWhole) {
  // A target that is the source itself is what a case-blind file system
  // shows; here it is a second link, so the second step must fail and undo.
  const Folder folder({"fooBar"});
  ASSERT_EQ(::link(folder.At("fooBar").c_str(), folder.At("foo-bar").c_str()), 0);
  const Outcome outcome = folder.Caseconv({"--rename", "kebab", "@fooBar"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "caseconv: " + folder.At("fooBar") + ": " + folder.At("foo-bar") +
                             " exists; left as it is\n");
  EXPECT_EQ(folder.Listing(), "./foo-bar\n./fooBar\n");
}

TEST(CliModes, RenameInAReadOnlyDirectoryFailsThatPath) {
  // Root may write anywhere: then the tool runs as nobody.
  const bool root = ::geteuid() == 0;
  if (root && (testing_support::UnderEmulator() || ::access("/usr/bin/setpriv", X_OK) != 0)) {
    GTEST_SKIP() << "needs setpriv to run as another user than root";
  }
  const Folder folder({"lockedDir/", "lockedDir/fooBar", "openName"});
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder.At("openName").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.At("lockedDir").c_str(), 0555), 0);
  std::vector<std::string> args = {"--rename", "kebab", folder.At("lockedDir/fooBar"),
                                   folder.At("openName")};
  Outcome outcome;
  if (root) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", kTool});
    outcome = testing_support::Run("/usr/bin/setpriv", args, HostProgram());
  } else {
    outcome = testing_support::Run(kTool, args);
  }
  ::chmod(folder.At("lockedDir").c_str(), 0755);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "caseconv: " + folder.At("lockedDir/fooBar") + ": Permission denied\n");
  EXPECT_EQ(folder.Listing(), "./lockedDir\n./lockedDir/fooBar\n./open-name\n");
}

TEST(CliModes, CheckListsEachNameNotInTheStyleWithItsPlace) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int exitCode;
  };
  const Case cases[] = {
      {{"--check", "-k", "snake"},
       "{\"userId\":1,\"ok_key\":{\"innerKey\":2},\"_id\":3}\n{\"a_b\":[]}\n",
       "standard input:1:2: key \"userId\" would be \"user_id\"\n"
       "standard input:1:23: key \"innerKey\" would be \"inner_key\"\n",
       1},
      {{"--check", "-k", "snake"}, "{\"a_b\":{\"c_d\":1}}\n", "", 0},
      {{"--check", "--csv", "--header", "snake"},
       "First Name,last_name\nJohn Smith,Mary-Jane\n",
       "standard input:1: field 1 \"First Name\" would be \"first_name\"\n",
       1},
      {{"--check", "-d", "\t", "-f", "2", "kebab"},
       "aB\tc-d\nxY\teF\n",
       "standard input:2: field 2 \"eF\" would be \"e-f\"\n",
       1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunOn(c.args, c.input);
    EXPECT_EQ(outcome.out, c.out) << c.input;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.input << outcome.err;
  }
}

TEST(CliModes, ModeUsageErrors) {
  const std::vector<std::vector<std::string>> wrong = {
      {"-k", "-w", "snake"},
      {"-f", "1", "snake"},
      {"--header", "snake"},
      {"--depth=0", "-k", "snake"},
      {"--exclude=a", "snake"},
      {"-i", "-k", "snake"},
      {"--stop-paths=a", "snake"},
      {"-d", "ab", "snake"},
      {"-d", ",", "-f", "3-1", "snake"},
      {"--hyphenated", "snake"},
      {"-i", "-k", "snake", "-"},
      {"-j", "0", "-k", "snake"},
      {"-i", "--rename", "snake", "x"},
      {"--check", "-i", "-k", "snake", "x"},
      {"--check", "--rename", "snake", "x"},
      {"--ndjson", "snake"},
  };
  for (const auto& args : wrong) {
    const Outcome outcome = RunOn(args, "");
    EXPECT_EQ(outcome.exitCode, 2) << args[0];
    EXPECT_NE(outcome.err.find("(try 'caseconv --help')"), std::string::npos) << outcome.err;
  }
}

}  // namespace
