// The conversions on well-formed text, ill-formed UTF-8 and zero bytes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "str/str.hpp"

namespace {

using namespace std::string_literals;

struct StyleCase {
  std::string input;
  std::string studly;
  std::string camel;
  friend void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
  }
};

class StudlyAndCamel : public testing::TestWithParam<StyleCase> {
 protected:
  void SetUp() override {
    str::StudlyCache.clear();
    str::CamelCache.clear();
  }
};

TEST_P(StudlyAndCamel, ConvertCold) {
  const auto& c = GetParam();
  EXPECT_EQ(str::Studly(c.input), c.studly);
  EXPECT_EQ(str::Camel(c.input), c.camel);
}

TEST_P(StudlyAndCamel, CamelIsLowerFirstOfStudly) {
  const auto& c = GetParam();
  EXPECT_EQ(str::Camel(c.input), str::LCFirst(str::Studly(c.input)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Words, StudlyAndCamel,
    testing::Values(
        StyleCase{"", "", ""},
        StyleCase{"123-ldfjl-sdf", "123LdfjlSdf", "123LdfjlSdf"},
        StyleCase{"foo_bar-baz", "FooBarBaz", "fooBarBaz"},
        StyleCase{"hello world", "HelloWorld", "helloWorld"},
        StyleCase{"Foo-Bar", "FooBar", "fooBar"},
        StyleCase{"HELLO-world", "HELLOWorld", "hELLOWorld"},
        StyleCase{"x__y", "XY", "xY"},
        StyleCase{" lead", "Lead", "lead"},
        StyleCase{"trail- _", "Trail", "trail"},
        StyleCase{"- _ ", "", ""},
        StyleCase{"foo.bar/baz", "Foo.Bar/Baz", "foo.Bar/Baz"},
        StyleCase{"don't stop", "Don'TStop", "don'TStop"},
        StyleCase{"x1y", "X1y", "x1y"},
        StyleCase{"1a", "1a", "1a"},
        StyleCase{"alreadyCamel", "AlreadyCamel", "alreadyCamel"},
        StyleCase{"\u00E9lan vital", "\u00C9lanVital", "\u00E9lanVital"},
        StyleCase{"\u03C9mega \u03B4elta", "\u03A9mega\u0394elta", "\u03C9mega\u0394elta"},
        StyleCase{"\u043F\u0440\u0438\u0432\u0435\u0442-\u043C\u0438\u0440",
                  "\u041F\u0440\u0438\u0432\u0435\u0442\u041C\u0438\u0440",
                  "\u043F\u0440\u0438\u0432\u0435\u0442\u041C\u0438\u0440"},
        // Title-case is not upper-case: the digraph and Georgian.
        StyleCase{"\u01C6emal-\u01C6", "\u01C5emal\u01C5", "\u01C6emal\u01C5"},
        StyleCase{"\u10D0-\u10D1", "\u10D0\u10D1", "\u10D0\u10D1"},
        // No single-code-point title-case: stays as it is.
        StyleCase{"\u00DFa-\uFB01x", "\u00DFa\uFB01x", "\u00DFa\uFB01x"},
        // Punctuation and marks above ASCII continue a word; white space ends one.
        StyleCase{"foo\u2014bar", "Foo\u2014bar", "foo\u2014bar"},
        StyleCase{"a\u0301b c", "A\u0301bC", "a\u0301bC"},
        StyleCase{"a\tb", "A\tB", "a\tB"},
        StyleCase{"a\u00A0b", "A\u00A0B", "a\u00A0B"},
        StyleCase{"a\u3000b\u2028c", "A\u3000B\u2028C", "a\u3000B\u2028C"},
        StyleCase{"a\u200Bb", "A\u200Bb", "a\u200Bb"},
        // Ill-formed bytes read as U+FFFD, which does not end a word.
        StyleCase{"a\xFF" "b", "A\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b"},
        StyleCase{"\xFF-a", "\xEF\xBF\xBD" "A", "\xEF\xBF\xBD" "A"},
        // Zero bytes are ordinary ASCII control codes, so they end a word.
        StyleCase{"a\0b"s, "A\0B"s, "a\0B"s},
        StyleCase{"\0"s, "\0"s, "\0"s}));
// clang-format on

struct TextCase {
  std::string input;
  std::string expected;
  friend void PrintTo(const TextCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
  }
};

class UCWordsOf : public testing::TestWithParam<TextCase> {};

TEST_P(UCWordsOf, TitleCasesWordStarts) {
  EXPECT_EQ(str::UCWords(GetParam().input), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Words, UCWordsOf,
    testing::Values(
        TextCase{"", ""},
        TextCase{"a_b", "A_b"},  // the underscore is not a separator here
        TextCase{"\u0131stanbul \u0131", "Istanbul I"},  // a non-ASCII letter title-cased to ASCII
        TextCase{"hello big-world", "Hello Big-World"},
        TextCase{"mIxEd CaSe", "MIxEd CaSe"},  // nothing is lowered
        TextCase{"\u01C6x", "\u01C5x"},
        TextCase{"x \u01C4 \u01C5", "X \u01C5 \u01C5"},
        TextCase{"\u0663a \u0663a", "\u0663a \u0663a"},  // a non-ASCII digit continues a word
        TextCase{"a\u0085b\u1680c", "A\u0085B\u1680C"},
        TextCase{"a\u00ADb", "A\u00ADb"},
        TextCase{"\U00010428 \U00010429", "\U00010400 \U00010401"},  // four-byte letters
        TextCase{"\U0001F600a \U0001F600", "\U0001F600a \U0001F600"},
        TextCase{"a\0b"s, "A\0B"s}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    IllFormed, UCWordsOf,
    testing::Values(
        // Truncated sequences, each byte one U+FFFD; the text after is intact.
        TextCase{"a\xE2\x82", "A\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xE2\x82 x", "\xEF\xBF\xBD\xEF\xBF\xBD X"},
        TextCase{"\xF0\x9F\x98\xF0\x9F\x98\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        // Overlong forms.
        TextCase{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xF0\x8F\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A surrogate.
        TextCase{"\xED\xA0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
        // Above U+10FFFF.
        TextCase{"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xF5\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Lone continuation bytes, FE and FF.
        TextCase{"\x80" "a \xBF\xBF", "\xEF\xBF\xBD" "a \xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xFE\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A lead byte cut short by ASCII, and by a zero byte.
        TextCase{"\xC3" "a", "\xEF\xBF\xBD" "a"},
        TextCase{"\xE2\0\xAC"s, "\xEF\xBF\xBD\0\xEF\xBF\xBD"s},
        // The largest scalar value and noncharacters are well-formed.
        TextCase{"\xF4\x8F\xBF\xBF\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF\xEF\xBF\xBF"}));
// clang-format on

class LCFirstOf : public testing::TestWithParam<TextCase> {};

TEST_P(LCFirstOf, LowersFirstCodePointOnly) {
  EXPECT_EQ(str::LCFirst(GetParam().input), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, LCFirstOf,
    testing::Values(
        TextCase{"", ""},
        TextCase{"ABC", "aBC"},
        TextCase{"1abc", "1abc"},
        TextCase{"\u00C9COLE", "\u00E9COLE"},
        TextCase{"\u0130x", "ix"},          // two bytes become one
        TextCase{"\u023A", "\u2C65"},       // two bytes become three
        TextCase{"\u01C5a", "\u01C6a"},
        TextCase{"\U00010400\U00010400", "\U00010428\U00010400"},
        TextCase{"\uA7C4", "\uA794"},       // a mapping as of Unicode 12.0
        TextCase{"\u2C2F\uA7C7", "\u2C2F\uA7C7"},  // unassigned in Unicode 12.0
        TextCase{"\xFF" "ab", "\xEF\xBF\xBD" "ab"},
        TextCase{"\xE2\x82", "\xEF\xBF\xBD\x82"},  // only the first byte is decoded
        TextCase{"A\xFF\xC0", "a\xFF\xC0"},         // the rest is copied as it is
        TextCase{"\0A"s, "\0A"s}));
// clang-format on

TEST(Conversions, LeaveTheirArgumentAndLongTextIntact) {
  std::string words;
  for (int i = 0; i < 10000; ++i) words += "word-\u00E9t\u00E9_";
  const std::string before = words;
  const std::string studly = str::Studly(words);
  EXPECT_EQ(words, before);
  std::string expected;
  for (int i = 0; i < 10000; ++i) expected += "Word\u00C9t\u00E9";
  EXPECT_EQ(studly, expected);
  std::string camel = expected;
  camel[0] = 'w';
  EXPECT_EQ(str::Camel(words), camel);
  str::StudlyCache.clear();
  str::CamelCache.clear();
}

}  // namespace
