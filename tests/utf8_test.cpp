// Hard cases of the decoder's one-byte error rule, named for review.

#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decode_all.hpp"

namespace {

using caseconv::utf8::DecodeAt;
using caseconv::utf8::kReplacement;
using namespace std::string_literals;

using testing_support::DecodeAll;

// One row of the table: the bytes to decode and the code points that must come out, in order. An
// ill-formed sequence needs one R per byte, so the two bytes E2 82 expect {R, R}, not a single R.
struct DecodeCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and use
  // only letters, digits and underscores.
  const char* name;
  // A plain literal converts only up to its first zero byte; a case containing one needs the s
  // suffix, as in zeroInside, to keep all three bytes.
  std::string bytes;
  std::vector<char32_t> expected;
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of a raw dump
  // of the object.
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

constexpr char32_t R = kReplacement;

class Decoding : public testing::TestWithParam<DecodeCase> {};

// Resuming one byte after an error is what finds the next good sequence: F0 9F 98 F0 9F 98 80
// gives three R, then 0x1F600.
TEST_P(Decoding, ReadsEachIllFormedByteAsOneReplacement) {
  // Vector equality compares length too, so merged or dropped replacements fail.
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    HardCases, Decoding,
    testing::Values(
        DecodeCase{"truncated3", "\xE2\x82", {R, R}},
        DecodeCase{"truncated3ThenAscii", "\xE2\x82\x41", {R, R, U'A'}},
        DecodeCase{"resynchronises", "\xF0\x9F\x98\xF0\x9F\x98\x80", {R, R, R, 0x1F600}},
        DecodeCase{"zeroInside", "\xE2\0\xAC"s, {R, 0, R}},
        DecodeCase{"surrogatePair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
        DecodeCase{"overlong2", "\xC1\xBF", {R, R}},
        DecodeCase{"overlong3", "\xE0\x9F\xBF", {R, R, R}},
        DecodeCase{"overlong4", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        DecodeCase{"aboveMax", "\xF4\x90\x80\x80", {R, R, R, R}},
        DecodeCase{"noncharactersAccepted", "\xEF\xBF\xBF\xEF\xBB\xBF", {0xFFFF, 0xFEFF}},
        DecodeCase{"boundaries", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
                                 "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                   {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0x10000, 0x10FFFF}},
        DecodeCase{"loneLeads",
                   "\xC0\xE0\x80\xF0\x80\x80\xF8\x80\x80\x80\xFC\x80\x80\x80\x80\xDF\xEF\xBF"
                   "\xF7\xBF\xBF\xFB\xBF\xBF\xBF\xFD\xBF\xBF\xBF\xBF",
                   std::vector<char32_t>(30, R)},
        DecodeCase{"feFf", "\xFE\xFF", {R, R}}),
    [](const testing::TestParamInfo<DecodeCase>& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
