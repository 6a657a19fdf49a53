// The word styles: their rules by example, every style against the plain
// model on seeded random texts, and conversion in pieces.

#include "styles/styles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "str/str.hpp"
#include "styles/internal/segment.hpp"
#include "tests/each_kernel.hpp"
#include "tests/model/styles_model.hpp"
#include "tests/random_text.hpp"

namespace {

using namespace std::string_literals;
using styles::Style;

// The position in this array is also the style's number in the model: the differential tests pass
// the index to model::ConvertStyle, and EveryFormOfOneInput lines up its expected strings by it. A
// new style must take the same place here and in the model.
constexpr std::array kStyles = {
    Style::kSnake,          Style::kKebab,       Style::kConstant, Style::kCamel,
    Style::kPascal,         Style::kTrain,       Style::kTitle,    Style::kDot,
    Style::kPath,           Style::kLower,       Style::kUpper,    Style::kSentence,
    Style::kScreamingKebab, Style::kPascalSnake, Style::kFlat,     Style::kUpperFlat};
// This compares only the counts. Two styles in swapped places would still compile and would show
// up as mismatches in the differential tests.
static_assert(kStyles.size() == model::kStyleCount);

// Both fields are std::string and not char pointers, so that cases can contain zero bytes.
struct Case {
  std::string input;
  std::string expected;
};

// EXPECT lets the remaining cases run after a failure. PrintToString writes zero and ill-formed
// bytes as escapes, so the failing input can be read from the log.
void ExpectAll(Style style, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(styles::Convert(c.input, style), c.expected) << testing::PrintToString(c.input);
  }
}

// A run of separators counts as one boundary, and runs at the ends count as none: "
// --foo__bar..baz--  " has three words and so two joiners. A text of separators alone has no words
// and gives an empty result.
TEST(Styles, SeparatorsVanishAndNeverMakeEmptyWords) {
  ExpectAll(Style::kSnake,
            {
                {"foo bar", "foo_bar"},
                {"  --foo__bar..baz--  ", "foo_bar_baz"},
                {"a\0b"s, "a_b"},
                {"a\tb\nc\r\nd", "a_b_c_d"},
                {"caf\u00E9\u00A9latte", "caf\u00E9_latte"},  // © is a symbol
                {"x\u2014y\U0001F600z", "x_y_z"},             // dash, emoji
                {"a\u200Db", "a_b"},                          // ZWJ is a format character
                {"x\u00B2y", "x_y"},                          // ² is no decimal digit
                {"", ""},
                {"-_- .. !?", ""},
                {"\u0663\u0664abc", "\u0663\u0664abc"},  // Arabic-Indic digits are Nd
            });
}

// An apostrophe joins when a letter stands on both sides, looking past a combining mark. A digit,
// a space or a second apostrophe beside it makes it an ordinary separator, so a'1 gives a_1 and
// a''b gives a_b.
TEST(Styles, ApostrophesJoinLettersOnly) {
  // Snake drops the joining apostrophe, but the case rules still apply across it: don't becomes
  // dont, while O'Reilly splits before the R and d'Ivoire before the I.
  ExpectAll(Style::kSnake, {
                               {"don't", "dont"},
                               {"don\u2019t", "dont"},
                               {"O'Reilly", "o_reilly"},
                               {"C\u00F4te d'Ivoire", "c\u00F4te_d_ivoire"},
                               {"rock 'n' roll", "rock_n_roll"},
                               {"e\u0301'x", "e\u0301x"},  // a mark after the first letter
                               {"a'1", "a_1"},
                               {"1'a", "1_a"},
                               {"a''b", "a_b"},
                               {"'quoted'", "quoted"},
                           });
  // Title differs on the same inputs. It keeps the apostrophe, in the form it was written, and
  // does not split at the case change, so O'Reilly stays one word and its R is lower-cased.
  ExpectAll(Style::kTitle, {
                               {"David's code", "David's Code"},
                               {"O'Reilly", "O'reilly"},
                               {"C\u00F4te d'Ivoire", "C\u00F4te D'ivoire"},
                               {"don\u2019t STOP", "Don\u2019t Stop"},
                               {"rock 'n' roll", "Rock N Roll"},
                           });
}

// A word starts at an upper-case letter that follows a lower-case letter or a digit, and at the
// last capital of a run when a lower-case letter comes next. ABcDE shows both: A|Bc by the second
// rule, Bc|DE by the first. A digit after a letter, or a lower-case letter after a digit, starts
// nothing, so foo2bar stays whole.
TEST(Styles, CaseBoundariesAndAcronyms) {
  // The literal with \xFF is written in two parts because a hex escape takes every hex digit that
  // follows, and the B would be read as part of it.
  ExpectAll(Style::kSnake, {
                               {"fooBar", "foo_bar"},
                               {"MP3Player", "mp3_player"},
                               {"99BOTTLES", "99_bottles"},
                               {"XMLHttpRequest", "xml_http_request"},
                               {"HTTPServer", "http_server"},
                               {"ABcDE", "a_bc_de"},
                               {"IDs", "i_ds"},
                               {"userID", "user_id"},
                               {"foo2bar", "foo2bar"},
                               {"v2", "v2"},
                               {"address1", "address1"},
                               {"12ft", "12ft"},
                               {"English\u4E2D\u6587", "english\u4E2D\u6587"},
                               {"a\xFF"
                                "B",
                                "a\uFFFDb"},                         // U+FFFD never ends a word
                               {"e\u0301Tude", "e\u0301_tude"},      // marks are transparent
                               {"\u01C5a\u01C5", "\u01C6a_\u01C6"},  // Lt starts a word after Ll
                           });
}

TEST(Styles, EveryFormOfOneInput) {
  // Gives six words, XML, Http, Request, v2, final and answer, through an acronym, a case change
  // and three different separators.
  const std::string input = "XMLHttpRequest_v2 final-answer";
  const std::array<std::string, kStyles.size()> expected = {
      "xml_http_request_v2_final_answer", "xml-http-request-v2-final-answer",
      "XML_HTTP_REQUEST_V2_FINAL_ANSWER", "xmlHttpRequestV2FinalAnswer",
      "XmlHttpRequestV2FinalAnswer",      "Xml-Http-Request-V2-Final-Answer",
      "Xml Http Request V2 Final Answer", "xml.http.request.v2.final.answer",
      "xml/http/request/v2/final/answer", "xml http request v2 final answer",
      "XML HTTP REQUEST V2 FINAL ANSWER", "Xml http request v2 final answer",
      "XML-HTTP-REQUEST-V2-FINAL-ANSWER", "Xml_Http_Request_V2_Final_Answer",
      "xmlhttprequestv2finalanswer",      "XMLHTTPREQUESTV2FINALANSWER"};
  // `expected` follows the order of kStyles. The named functions below are compared with the same
  // strings, which ties each of them to its style.
  for (std::size_t s = 0; s < kStyles.size(); ++s) {
    EXPECT_EQ(styles::Convert(input, kStyles[s]), expected[s]) << s;
  }
  EXPECT_EQ(styles::Snake(input), expected[0]);
  EXPECT_EQ(styles::Kebab(input), expected[1]);
  EXPECT_EQ(styles::Constant(input), expected[2]);
  EXPECT_EQ(styles::Camel(input), expected[3]);
  EXPECT_EQ(styles::Pascal(input), expected[4]);
  EXPECT_EQ(styles::Train(input), expected[5]);
  EXPECT_EQ(styles::Title(input), expected[6]);
  EXPECT_EQ(styles::Dot(input), expected[7]);
  EXPECT_EQ(styles::Path(input), expected[8]);
  EXPECT_EQ(styles::Lower(input), expected[9]);
  EXPECT_EQ(styles::Upper(input), expected[10]);
  EXPECT_EQ(styles::Sentence(input), expected[11]);
  EXPECT_EQ(styles::ScreamingKebab(input), expected[12]);
  EXPECT_EQ(styles::PascalSnake(input), expected[13]);
  EXPECT_EQ(styles::Flat(input), expected[14]);
  EXPECT_EQ(styles::UpperFlat(input), expected[15]);
  // The first word is lower-cased as a whole: a camel form that lowered just one letter would give
  // hTTP.
  EXPECT_EQ(styles::Camel("HTTP_SERVER"), "httpServer");
}

TEST(Styles, FullCaseMappingsAndFinalSigma) {
  ExpectAll(Style::kTitle, {
                               {"\u01C6emal", "\u01C5emal"},
                               {"\uFB01le_name", "File Name"},
                               {"\u00DFtra\u00DFe", "Sstra\u00DFe"},
                               {"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8",
                                "\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8"},
                           });
  ExpectAll(Style::kConstant, {
                                  {"stra\u00DFe", "STRASSE"},
                                  {"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8",
                                   "\u1CA5\u1C90\u1CA0\u1C97\u1CA3\u1C9A\u1C98"},
                                  {"\u0390", "\u0399\u0308\u0301"},
                              });
  ExpectAll(Style::kSnake,
            {
                {"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3",
                 "\u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2"},
                {"\u0391\u03A3 \u0392\u03A3", "\u03B1\u03C2_\u03B2\u03C2"},
                {"\u03A3", "\u03C3"},                           // nothing cased before
                {"\u0391\u03A3'\u0391", "\u03B1\u03C3\u03B1"},  // a letter follows (joined)
                {"\u0130stanbul", "i\u0307stanbul"},
            });
  // The final form also applies to the lower-cased tail of a capitalised word.
  EXPECT_EQ(styles::Pascal("\u0391\u03A3"), "\u0391\u03C2");
}

// Each ill-formed byte gives its own U+FFFD, so the cut sequence E2 82 yields two and ED A0 80
// three. The replacement is part of a word, whereas zero bytes separate words and leave no trace.
TEST(Styles, IllFormedAndZeroBytesStayVisibleOrSeparate) {
  ExpectAll(Style::kSnake, {
                               {"\xFF", "\uFFFD"},
                               {"a\xC0\xAF"
                                "b",
                                "a\uFFFD\uFFFDb"},
                               {"\xE2\x82", "\uFFFD\uFFFD"},
                               {"a\0\0b"s, "a_b"},
                           });
  EXPECT_EQ(styles::Constant("\xED\xA0\x80x"), "\uFFFD\uFFFD\uFFFDX");
}

TEST(Styles, NeverTouchTheCaches) {
  // The caches are shared by the whole process, so they are emptied first; otherwise entries made
  // by other tests would be counted below.
  str::StudlyCache.clear();
  str::CamelCache.clear();
  for (const Style style : kStyles) (void)styles::Convert("foo_bar", style);
  EXPECT_EQ(str::StudlyCache.size(), 0u);
  EXPECT_EQ(str::CamelCache.size(), 0u);
  EXPECT_EQ(str::SnakeCache.size(), 0u);
}

// Separate calls get no joiner between them: "foo-bar" and "x" end up as foo-barx, and the empty
// text in between adds nothing.
TEST(Styles, AppendToAppends) {
  std::string out = "prefix:";
  styles::AppendTo(out, "fooBar", Style::kKebab);
  styles::AppendTo(out, "", Style::kKebab);
  styles::AppendTo(out, "x", Style::kKebab);
  EXPECT_EQ(out, "prefix:foo-barx");
}

// Pieces a random text is built from: every class of code point the rules
// distinguish, ill-formed fragments, and the special mappings.
const std::vector<std::string> kPieces = {
    "a",          "b",          "Z",      "Q",      "3",        "_",
    "-",          " ",          "'",      "\u2019", "\0"s,      "\u00E9",
    "\u00C9",     "\u0301",     "\u00DF", "\u01C4", "\u01C5",   "\u01C6",
    "\u0130",     "\u03A3",     "\u03C3", "\u0391", "\u0390",   "\u10D0",
    "\u4E2D",     "\u02B0",     "\u0663", "\u00B2", "\u00A9",   "\u200D",
    "\uFB01",     "\uFFFD",     "\xFF",   "\xC0",   "\xE2\x82", "\xED\xA0\x80",
    "\U0001F600", "\U00010428", "\u1F88", "\u0149"};

// Fixes the piece list to kPieces. Tests with their own list call the three-argument function
// directly.
std::string RandomText(std::mt19937& random, int maxPieces) {
  return testing_support::RandomText(random, kPieces, maxPieces);
}

// The word styles' ASCII paths differ by kernel too.
using StylesModelDifferential = testing_support::EachKernel;
// Runs every TEST_P of this suite once per kernel, including the one in the second namespace block
// below.
INSTANTIATE_TEST_SUITE_P(Kernels, StylesModelDifferential, testing_support::kEveryKernel,
                         testing_support::KernelTestName);

TEST_P(StylesModelDifferential, SeededRandomTexts) {
  // A fixed seed makes a failure repeatable with the same standard library. Another library may
  // draw other texts, because the standard fixes the engine's sequence but not that of the
  // distributions.
  std::mt19937 random(9);
  for (int i = 0; i < 20000; ++i) {
    // Every hundredth text may have up to 200 pieces, the others up to 12. The count can also be
    // zero, so empty texts occur too.
    const std::string text = RandomText(random, i % 100 == 0 ? 200 : 12);
    for (std::size_t s = 0; s < kStyles.size(); ++s) {
      // ASSERT ends the test at the first mismatch, since one fault would otherwise be reported
      // for thousands of texts.
      ASSERT_EQ(styles::Convert(text, kStyles[s]), model::ConvertStyle(text, static_cast<int>(s)))
          << "style " << s << ": " << testing::PrintToString(text);
    }
  }
}

TEST_P(StylesModelDifferential, AsciiIdentifiersOfEveryLength) {
  // Identifiers take their own paths by length (up to 64 bytes, up to 128,
  // longer); each must agree with the model, appended or returned.
  const std::vector<std::string> pieces = {"a", "b", "Q",   "Z",  "7", "_",
                                           "-", " ", "\0"s, "ID", "Xy"};
  std::mt19937 random(21);
  for (int i = 0; i < 6000; ++i) {
    // The upper limit goes from 1 to 160 pieces of one or two bytes each. Texts thus range from
    // empty to at most 320 bytes and fall on both sides of 64 and 128.
    std::string text = testing_support::RandomText(random, pieces, 1 + i % 160);
    for (std::size_t s = 0; s < kStyles.size(); ++s) {
      const std::string expected = model::ConvertStyle(text, static_cast<int>(s));
      ASSERT_EQ(styles::Convert(text, kStyles[s]), expected) << testing::PrintToString(text);
      // The leading "x" moves the output off the start of the string and shows that existing text
      // survives.
      std::string appended = "x";
      styles::AppendTo(appended, text, kStyles[s]);
      ASSERT_EQ(appended, "x" + expected) << testing::PrintToString(text);
    }
  }
}

TEST_P(StylesModelDifferential, EveryInputOfOneAndTwoBytes) {
  for (int a = 0; a < 256; ++a) {
    // -1 stands for "no second byte", so each first byte is tried alone and then with all 256
    // second bytes: 65792 texts per style.
    for (int b = -1; b < 256; ++b) {
      std::string text(1, static_cast<char>(a));
      if (b >= 0) text += static_cast<char>(b);
      for (std::size_t s = 0; s < kStyles.size(); ++s) {
        ASSERT_EQ(styles::Convert(text, kStyles[s]), model::ConvertStyle(text, static_cast<int>(s)))
            << "style " << s << ": " << testing::PrintToString(text);
      }
    }
  }
}

TEST_P(StylesModelDifferential, PiecesCutWhereTheToolCutsConvertAsTheWhole) {
  // As the tool reads: a few bytes more each time, converting what can be:
  // up to the last separator, and inside a run longer than `hold`.
  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomText(random, 60);
    for (const Style style : kStyles) {
      // With 0, any unconverted rest is cut inside its run at once; with 6, up to six bytes may
      // wait. 1 << 20 is beyond any text here, as 60 pieces of at most four bytes make 240, so
      // cuts come at separators only.
      for (const std::size_t hold : {std::size_t{0}, std::size_t{6}, std::size_t{1} << 20}) {
        // With acronyms, short words at a piece's end wait for the next.
        const styles::Options options{.acronyms = hold == 6 ? std::vector<std::string>{"ab", "Zq"}
                                                            : std::vector<std::string>{}};
        // ShapeOf receives the address of this object, so it is a named local that lasts through
        // all the AppendWords calls below.
        const styles::internal::Acronyms acronyms(options.acronyms);
        const styles::internal::Shape shape = styles::internal::ShapeOf(style, options, &acronyms);
        std::string out;
        // Carries the state from one piece to the next. It is shared by all calls for one text and
        // must start fresh for each style and hold.
        styles::internal::Progress progress;
        std::string_view rest = text;
        // `seen` counts the bytes at the front of `rest` that have been read but not yet
        // converted. The unread part, rest.size() - seen, shrinks by at least one byte in every
        // round, so the loop ends even when nothing can be converted.
        for (std::size_t seen = 0; seen < rest.size();) {
          seen = std::min<std::size_t>(rest.size(), seen + 1 + random() % 8);
          // The tool hands over whole code points only.
          while (seen < rest.size() && !caseconv::utf8::IsCodePointBoundary(rest, seen)) ++seen;
          const std::string_view known = rest.substr(0, seen);
          std::size_t cut = styles::internal::ConvertiblePrefix(known, progress);
          // Applies when too much would be left waiting: with hold 6, ten known bytes and a cut at
          // 2 leave eight, so the cut moves further, into the run.
          if (known.size() - cut > hold) cut += styles::internal::CutInRun(known.substr(cut));
          // AppendWords may use less than it was offered, so `cut` is set again to what it really
          // consumed. Going on with the offered length would lose the words it left waiting. The
          // final true says that more text may follow.
          cut = styles::internal::AppendWords(out, known.substr(0, cut), shape, progress, true);
          rest.remove_prefix(cut);
          // `rest` has lost `cut` bytes at the front, so `seen` must drop by the same number: 10
          // seen and 7 converted leave 3 to be offered again with the next bytes.
          seen -= cut;
        }
        // Called even when `rest` is empty. The false marks the end of the text, so nothing may be
        // held back any longer.
        styles::internal::AppendWords(out, rest, shape, progress, false);
        ASSERT_EQ(out, styles::Convert(text, style, options))
            << "hold " << hold << ": " << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace

namespace {

// Unlike Case, this carries the style, because one set of options is checked under several styles.
struct OptionCase {
  Style style;
  std::string input;
  std::string expected;
};

// Checks both entry points with the same options, the one that returns a string and the one that
// appends, so they can't drift apart.
void ExpectWith(const styles::Options& options, const std::vector<OptionCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(styles::Convert(c.input, c.style, options), c.expected)
        << testing::PrintToString(c.input) << " in style " << static_cast<int>(c.style);
    std::string appended = "x";
    styles::AppendTo(appended, c.input, c.style, options);
    EXPECT_EQ(appended, "x" + c.expected);
  }
}

// `affixes` is a set of characters, not a fixed prefix. The runs of them at both ends are copied
// unchanged, and only the middle is split: _a_b_ in kebab keeps its outer underscores and turns
// the inner one into a hyphen. A text made up of affix characters comes back as it was.
TEST(StylesOptions, AffixesAreKeptAroundTheConvertedMiddle) {
  ExpectWith({.affixes = "_"}, {
                                   {Style::kSnake, "__init__", "__init__"},
                                   {Style::kSnake, "_foo-bar_baz", "_foo_bar_baz"},
                                   {Style::kCamel, "_foo-bar_baz", "_fooBarBaz"},
                                   {Style::kSnake, "__FOO__", "__foo__"},
                                   {Style::kCamel, "___", "___"},
                                   {Style::kKebab, "_a_b_", "_a-b_"},
                                   {Style::kSnake, "", ""},
                                   {Style::kSnake, "no_affixes", "no_affixes"},
                               });
  // Several characters, above ASCII too; only the runs at the ends count.
  ExpectWith({.affixes = "$\u00A7"}, {
                                         {Style::kPascal, "$\u00A7foo bar$", "$\u00A7FooBar$"},
                                         {Style::kSnake, "a$b", "a_b"},
                                     });
}

// The extra boundary works in both directions, so abc123DEF456 gives four words. A number is then
// a word of its own, and in word2vec the v after it is capitalised. U+FFFD is not a letter, so no
// boundary arises between it and a digit.
TEST(StylesOptions, SeparateNumbersSplitsWhereLettersAndDigitsMeet) {
  ExpectWith({.separateNumbers = true},
             {
                 {Style::kSnake, "addressLine1", "address_line_1"},
                 {Style::kSnake, "IPv6Address", "i_pv_6_address"},
                 {Style::kCamel, "word2vec", "word2Vec"},
                 {Style::kSnake, "abc123DEF456", "abc_123_def_456"},
                 // Digits of other scripts are digits too, and never dropped.
                 {Style::kSnake, "x\u0663\u0664y", "x_\u0663\u0664_y"},
                 {Style::kKebab,
                  "a\u0301"
                  "1",
                  "a\u0301-1"},
                 {Style::kSnake,
                  "\uFFFD"
                  "1",
                  "\uFFFD"
                  "1"},
             });
  // Without it, digits stay inside words.
  ExpectWith({}, {{Style::kSnake, "addressLine1", "address_line1"}});
}

// The joiner replaces what stands between words, while letter case still comes from the style.
TEST(StylesOptions, AJoinerTakesTheStylesPlace) {
  ExpectWith({.joiner = "::"}, {
                                   {Style::kSnake, "XMLHttpRequest", "xml::http::request"},
                                   {Style::kPascal, "foo bar", "Foo::Bar"},
                               });
  ExpectWith({.joiner = " - "}, {{Style::kTitle, "don't_stop", "Don't - Stop"}});
  // An empty joiner is not the same as none: it glues the words together, where leaving it unset
  // would give foo_bar.
  ExpectWith({.joiner = ""}, {{Style::kSnake, "foo_bar", "foobar"}});
  ExpectWith({.joiner = "."}, {{Style::kConstant, "foo bar", "FOO.BAR"}});
  // Built by count because the literal "\0" would convert to an empty string.
  ExpectWith({.joiner = std::string(1, '\0')}, {{Style::kSnake, "a b", "a\0b"s}});
}

// The listed spelling affects neither matching nor output: "http" is listed in lower case and
// still comes out as HTTP. The first word in camel case is not capitalised, so it stays http
// there, and styles that lower-case everything ignore the list.
TEST(StylesOptions, AcronymsAreUpperCasedWhereTheStyleCapitalises) {
  const styles::Options options{.acronyms = {"ID", "http", "Straße"}};
  ExpectWith(options, {
                          {Style::kCamel, "user_id", "userID"},
                          {Style::kPascal, "http_server", "HTTPServer"},
                          {Style::kCamel, "http_server", "httpServer"},
                          {Style::kTitle, "user id", "User ID"},
                          {Style::kPascalSnake, "id_http", "ID_HTTP"},
                          {Style::kSentence, "the http id", "The HTTP ID"},
                          {Style::kSnake, "USER_ID", "user_id"},
                          {Style::kConstant, "user_id", "USER_ID"},
                          // Lower-cased, not case-folded: straße matches, and is
                          // upper-cased in full; STRASSE (strasse) does not.
                          {Style::kPascal, "get stra\u00DFe", "GetSTRASSE"},
                          {Style::kPascal, "get STRASSE", "GetStrasse"},
                          // No split changes: IDs is I|Ds, and IDentity one word.
                          {Style::kCamel, "userIDs", "userIDs"},
                          {Style::kSnake, "userIDs", "user_i_ds"},
                          {Style::kPascal, "identity", "Identity"},
                      });
}

TEST(StylesOptions, LocalesApplyTheirMappingsWithTheirConditions) {
  using styles::Locale;
  for (const Locale turkic : {Locale::kTr, Locale::kAz}) {
    ExpectWith({.locale = turkic}, {
                                       {Style::kSnake, "Istanbul", "\u0131stanbul"},
                                       {Style::kConstant, "istanbul", "\u0130STANBUL"},
                                       {Style::kSnake, "\u0130stanbul", "istanbul"},
                                       {Style::kPascal, "ist", "\u0130st"},
                                       // I with a dot above: i, the dot gone.
                                       {Style::kSnake, "I\u0307x", "ix"},
                                       // ...below marks between them too.
                                       {Style::kSnake, "I\u0316\u0307", "i\u0316"},
                                       // Another mark above in between: no.
                                       {Style::kSnake, "I\u0301\u0307", "\u0131\u0301\u0307"},
                                       {Style::kCamel, "payment_method_id", "paymentMethod\u0130d"},
                                   });
  }
  ExpectWith({.locale = Locale::kLt}, {
                                          // More_Above: the dot kept on i under another accent.
                                          {Style::kSnake, "I\u0300", "i\u0307\u0300"},
                                          {Style::kSnake, "J\u0316\u0301", "j\u0307\u0316\u0301"},
                                          {Style::kSnake, "\u00CC", "i\u0307\u0300"},
                                          {Style::kSnake, "I", "i"},
                                          // After_Soft_Dotted: the dot dropped when upper-casing.
                                          {Style::kConstant, "i\u0307", "I"},
                                          // Capitalised, the dot is lower-cased, and stays.
                                          {Style::kPascal, "i\u0307x", "I\u0307x"},
                                          {Style::kConstant, "i\u0301\u0307", "I\u0301\u0307"},
                                      });
  // The root locale, the default, has none of it.
  ExpectWith({},
             {{Style::kSnake, "Istanbul", "istanbul"}, {Style::kConstant, "i\u0307", "I\u0307"}});
}

TEST(StylesOptions, StripMarksTakesAccentsOffLatinGreekAndCyrillicLetters) {
  ExpectWith({.stripMarks = true},
             {
                 {Style::kSnake, "C\u00F4te d'Ivoire", "cote_d_ivoire"},
                 {Style::kSnake, "stra\u00DFe", "stra\u00DFe"},
                 {Style::kSnake, "\u0130stanbul", "istanbul"},
                 {Style::kSnake, "e\u0301\u0302x", "ex"},  // marks after a letter
                 {Style::kSnake, "\u1EC7 \u03AC \u0439",
                  "e_\u03B1_\u0438"},  // Vietnamese, Greek, Cyrillic
                 {Style::kPascal, "\u0390", "\u0399"},
                 // Other scripts keep their marks; letters without a
                 // decomposition stay.
                 {Style::kSnake, "\u304C\u304F\u305B\u3044", "\u304C\u304F\u305B\u3044"},
                 {Style::kSnake, "\u0939\u093F\u0928\u094D\u0926\u0940",
                  "\u0939\u093F\u0928\u094D\u0926\u0940"},
                 {Style::kSnake, "\uD55C\uAE00", "\uD55C\uAE00"},
                 {Style::kSnake, "\u00F8\u0142\u0111", "\u00F8\u0142\u0111"},
                 // A mark after no such letter stays; ill-formed bytes stay visible.
                 {Style::kSnake, "\u0301x", "\u0301x"},
                 {Style::kSnake, "a\xFF\u0301", "a\uFFFD\u0301"},
             });
  // Under tr and az the dotted capital I keeps its dot.
  ExpectWith({.locale = styles::Locale::kTr, .stripMarks = true},
             {
                 {Style::kSnake, "\u0130stanbul", "istanbul"},
                 {Style::kSnake, "I\u0307stanbul", "istanbul"},
                 {Style::kSnake, "I\u0316\u0307", "i"},
                 {Style::kSnake, "Istanbul", "\u0131stanbul"},
                 {Style::kConstant, "\u0130stanbul", "\u0130STANBUL"},
                 {Style::kSnake, "\u00C7ok", "cok"},
             });
}

TEST(StylesOptions, WordsAreTheRangesTheSegmentationFinds) {
  // Kept in a named string because the words are views into it and would dangle if it were a
  // temporary.
  const std::string text = "XMLHttpRequest O'Reilly don't \u00E9\u0301t\u00E9";
  const std::vector<std::string_view> words = styles::Words(text);
  // Words are contiguous ranges of the input, so don't keeps its apostrophe here though snake case
  // drops it. Nothing is converted, and the case stays as written.
  const std::vector<std::string_view> expected = {
      "XML", "Http", "Request", "O", "Reilly", "don't", "\u00E9\u0301t\u00E9"};
  EXPECT_EQ(words, expected);
  // Equal text could also come from a copy; the pointers must lie inside `text` itself.
  for (const std::string_view word : words) {
    EXPECT_GE(word.data(), text.data());
    EXPECT_LE(word.data() + word.size(), text.data() + text.size());
  }
  // The affix is not reported as a word. The argument is a literal, so the views stay valid after
  // the call.
  EXPECT_EQ(styles::Words("_addressLine1", {.affixes = "_", .separateNumbers = true}),
            (std::vector<std::string_view>{"address", "Line", "1"}));
  EXPECT_TRUE(styles::Words("-- _ ''").empty());
}

// The answers agree with comparing a text to its own conversion: user__id converts to user_id and
// so is not snake case, while the empty text converts to itself and is in the style.
TEST(StylesOptions, IsTellsWhetherATextIsInTheStyle) {
  EXPECT_TRUE(styles::Is("user_id", Style::kSnake));
  EXPECT_FALSE(styles::Is("userId", Style::kSnake));
  EXPECT_TRUE(styles::Is("userId", Style::kCamel));
  EXPECT_FALSE(styles::Is("user__id", Style::kSnake));
  EXPECT_TRUE(styles::Is("", Style::kSnake));
  EXPECT_TRUE(styles::Is("__init__", Style::kSnake, {.affixes = "_"}));
  EXPECT_FALSE(styles::Is("__init__", Style::kSnake));
}

// The option sets the differential tests run every style with.
std::vector<std::pair<styles::Options, model::StyleOptions>> OptionSets() {
  // Each pair states the same options twice, once for the library and once for the model, which
  // has its own option type. Both halves must be changed together, or the comparison would report
  // a difference that isn't there.
  std::vector<std::pair<styles::Options, model::StyleOptions>> sets;
  sets.push_back({{}, {}});
  sets.push_back({{.affixes = "_"}, {.affixes = "_"}});
  sets.push_back({{.separateNumbers = true}, {.separateNumbers = true}});
  sets.push_back({{.joiner = "::"}, {.hasJoiner = true, .joiner = "::"}});
  // The model needs hasJoiner to tell an empty joiner from no joiner.
  sets.push_back({{.joiner = ""}, {.hasJoiner = true, .joiner = ""}});
  // Options are combined here because they compete for the same characters: the apostrophe is an
  // affix at the ends but joins letters inside.
  sets.push_back(
      {{.affixes = "_'\u00E9", .separateNumbers = true, .joiner = "."},
       {.affixes = "_'\u00E9", .separateNumbers = true, .hasJoiner = true, .joiner = "."}});
  // Acronyms with letters above ASCII, two sigmas, a digit and an inner apostrophe, so that
  // matching is tried on more than plain letters.
  const std::vector<std::string> acronyms = {"ab", "Z\u00E9", "\u03A3\u03C3", "q3", "B'a"};
  sets.push_back({{.acronyms = acronyms}, {.acronyms = acronyms}});
  sets.push_back({{.locale = styles::Locale::kTr}, {.locale = "tr"}});
  sets.push_back({{.locale = styles::Locale::kLt}, {.locale = "lt"}});
  sets.push_back({{.stripMarks = true}, {.stripMarks = true}});
  // A combining mark serves as an affix while marks are being stripped, under a locale that treats
  // the dot above specially.
  sets.push_back({{.affixes = "_\u0301", .locale = styles::Locale::kAz, .stripMarks = true},
                  {.affixes = "_\u0301", .locale = "az", .stripMarks = true}});
  return sets;
}

TEST_P(StylesModelDifferential, EveryOptionAgainstTheModel) {
  std::mt19937 random(17);
  const auto sets = OptionSets();
  // The pieces, and what the locales' conditions read: I, i, J, Į, their
  // accented forms, and marks above (230) and below (220).
  std::vector<std::string> pieces = kPieces;
  // These make I, i and J meet marks above and below often enough for the locale conditions to
  // apply in random texts.
  for (const char* piece :
       {"I", "i", "J", "\u012E", "\u00CC", "\u0307", "\u0300", "\u0316", "\u0327", "1"}) {
    pieces.emplace_back(piece);
  }
  for (int i = 0; i < 4000; ++i) {
    // Shorter texts than in SeededRandomTexts, since each one is converted under 16 styles and 11
    // option sets.
    const std::string text = testing_support::RandomText(random, pieces, i % 50 == 0 ? 120 : 10);
    for (std::size_t s = 0; s < kStyles.size(); ++s) {
      const std::string plain = styles::Convert(text, kStyles[s]);
      // Empty options must change nothing compared with the call that passes none.
      ASSERT_EQ(styles::Convert(text, kStyles[s], {}), plain) << testing::PrintToString(text);
      for (std::size_t o = 0; o < sets.size(); ++o) {
        ASSERT_EQ(styles::Convert(text, kStyles[s], sets[o].first),
                  model::ConvertStyle(text, static_cast<int>(s), sets[o].second))
            << "style " << s << ", option set " << o << ": " << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
