// The library's conversions against the reference model: exhaustively over
// short inputs, and over seeded random texts built from the pieces that
// matter (separators, cased letters of every width, ill-formed fragments).
// Each test runs once per kernel; a kernel this processor cannot run is
// reported as skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/kernels.hpp"
#include "base/utf8.hpp"
#include "str/internal/core.hpp"
#include "str/str.hpp"
#include "tests/each_kernel.hpp"
#include "tests/model/model.hpp"
#include "tests/random_text.hpp"

namespace {

using namespace std::string_literals;

// Checks one input cold and warm; returns false (after reporting) on a mismatch.
bool ConvertsLikeTheModel(const std::string& input) {
  const std::string studly = model::Studly(input);
  const std::string camel = model::Camel(input);
  const bool same = str::UCWords(input) == model::UCWords(input) &&
                    str::LCFirst(input) == model::LCFirst(input) && str::Studly(input) == studly &&
                    str::Camel(input) == camel && str::Studly(input) == studly &&
                    str::Camel(input) == camel;
  if (!same) ADD_FAILURE() << "differs from the model: " << testing::PrintToString(input);
  return same;
}

using ModelDifferential = testing_support::EachKernel;
INSTANTIATE_TEST_SUITE_P(Kernels, ModelDifferential, testing_support::kEveryKernel,
                         testing_support::KernelTestName);

TEST_P(ModelDifferential, UsesTheKernelItAskedFor) {
  EXPECT_EQ(caseconv::kernels::ActiveKernel(), GetParam());
}

TEST_P(ModelDifferential, EveryInputOfOneAndTwoBytes) {
  for (int a = 0; a < 256; ++a) {
    ASSERT_TRUE(ConvertsLikeTheModel(std::string(1, static_cast<char>(a))));
    for (int b = 0; b < 256; ++b) {
      ASSERT_TRUE(ConvertsLikeTheModel({static_cast<char>(a), static_cast<char>(b)}));
    }
  }
}

TEST_P(ModelDifferential, EveryInputOfUpToFourBytesFromAnAlphabetOfEdges) {
  // Bytes at the edges of the decoder's ranges, the separators and letters.
  const std::string alphabet =
      "\x00\x20\x2D\x5F\x27\x09a\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xC7\xDF\xE0\xE1\xED\xEF"
      "\xF0\xF4\xF5\xFF"s;
  std::string input;
  std::size_t count = 0;
  for (std::size_t length = 1; length <= 4; ++length) {
    std::vector<std::size_t> digits(length, 0);
    for (;;) {
      input.clear();
      for (const std::size_t d : digits) input += alphabet[d];
      ++count;
      ASSERT_TRUE(ConvertsLikeTheModel(input));
      std::size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      if (i == length) break;
    }
    str::StudlyCache.clear();
    str::CamelCache.clear();
  }
  EXPECT_GT(count, 400000u);
}

// Separators, cased letters of every width, marks, white space above
// ASCII, and ill-formed fragments.
const std::vector<std::string> kPieces = {"a",
                                          "Z",
                                          "foo",
                                          "BAR",
                                          "1",
                                          "_",
                                          "-",
                                          " ",
                                          "  ",
                                          "\t",
                                          "\n",
                                          ".",
                                          "'",
                                          "/",
                                          "\0"s,
                                          "\u00E9",
                                          "\u00C9",
                                          "\u00DF",
                                          "\u01C4",
                                          "\u01C5",
                                          "\u01C6",
                                          "\u0130",
                                          "\u023A",
                                          "\u03C9",
                                          "\u0434",
                                          "\u10D0",
                                          "\u1C90",
                                          "\u0663",
                                          "\u0301",
                                          "\u00A0",
                                          "\u0085",
                                          "\u2028",
                                          "\u3000",
                                          "\u2014",
                                          "\u200B",
                                          "\uFB01",
                                          "\uFFFD",
                                          "\uA7C4",
                                          "\u2C2F",
                                          "\U00010428",
                                          "\U0001E922",
                                          "\U0001F600",
                                          "\xFF",
                                          "\xC0\xAF",
                                          "\xE2\x82",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "\x80",
                                          "\xF0\x9F\x98"};

std::string RandomText(std::mt19937& random, int maxPieces) {
  return testing_support::RandomText(random, kPieces, maxPieces);
}

TEST_P(ModelDifferential, SeededRandomTexts) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(ConvertsLikeTheModel(RandomText(random, 12)));
  // Texts of many blocks, so every block shape meets every neighbour.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(ConvertsLikeTheModel(RandomText(random, 400)));
}

TEST_P(ModelDifferential, LongTextsThatOutgrowOrUndershootTheirInput) {
  // A long text is converted in room for its own length, grown when the
  // result needs more; the writer into a caller's buffer gets the worst case.
  std::string allAscii;
  for (int i = 0; i < 5000; ++i) allAscii += static_cast<char>(i % 128);
  const std::vector<std::string> texts = {
      std::string(5000, '\xFF'),  // every byte becomes three
      [] {                        // title-case one byte longer per word
        std::string text;
        for (int i = 0; i < 2000; ++i) text += "\u0250 ";
        return text;
      }(),
      std::string(3000, ' ') + "x" + std::string(3000, '_'),  // Studly removes almost all
      allAscii,
      "abc" + std::string(2000, '\xFF') + std::string(2000, 'a'),
  };
  for (const std::string& text : texts) {
    ASSERT_TRUE(ConvertsLikeTheModel(text));
    std::vector<char> buffer(str::internal::WriteRoom(text.size()));
    bool wordStart = true;
    const char* end = str::internal::WriteStudly(buffer.data(), text, wordStart);
    EXPECT_EQ(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())),
              model::Studly(text));
  }
}

TEST_P(ModelDifferential, WordStartsAboveAsciiOfEveryLength) {
  // Words that start above ASCII, with and without a title-case form, of
  // two, three and four bytes, in texts long enough for whole vector blocks
  // and at every offset within one.
  const std::vector<std::string> words = {
      "\u00E9t\u00E9", "\u0250x",     "\u03C9\u03C9", "\u0434\u0430", "\u1E3Fm",      "\u24D0b",
      "\uFF41\uFF42",  "\u2D00a",     "\u13F8a",      "\u10D0\u10D1", "\u304B\u306A", "\u6F22",
      "\U00010428x",   "\U0001E922y", "\U0001F600",   "\u01C6a"};
  for (std::size_t offset = 0; offset < 32; ++offset) {
    for (const std::string& word : words) {
      std::string text(offset, 'x');
      for (int i = 0; i < 12; ++i) text += " " + word + (i % 3 == 0 ? "\u00A0" : "-") + word;
      ASSERT_TRUE(ConvertsLikeTheModel(text));
    }
  }
}

TEST_P(ModelDifferential, PiecesAtCodePointBoundariesConvertAsTheWhole) {
  // The command-line tool converts long lines in pieces; cut anywhere the
  // core says is a boundary, the pieces must give the whole text's bytes.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomText(random, 60);
    std::string studly;
    std::string ucwords;
    bool studlyStart = true;
    bool ucwordsStart = true;
    std::size_t from = 0;
    for (std::size_t pos = 1; pos < text.size(); ++pos) {
      if (random() % 5 != 0 || !caseconv::utf8::IsCodePointBoundary(text, pos)) continue;
      str::internal::AppendStudly(studly, std::string_view(text).substr(from, pos - from),
                                  studlyStart);
      str::internal::AppendTitleCaseWords(ucwords, std::string_view(text).substr(from, pos - from),
                                          ucwordsStart);
      from = pos;
    }
    str::internal::AppendStudly(studly, std::string_view(text).substr(from), studlyStart);
    str::internal::AppendTitleCaseWords(ucwords, std::string_view(text).substr(from), ucwordsStart);
    ASSERT_EQ(studly, model::Studly(text)) << testing::PrintToString(text);
    ASSERT_EQ(ucwords, model::UCWords(text)) << testing::PrintToString(text);
  }
}

}  // namespace
