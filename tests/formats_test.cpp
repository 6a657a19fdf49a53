// formats/ through its public header, where the shared key table
// (key_cases_test.cpp) and the tool's mode tests do not reach: names,
// quoting, the short writer, glob patterns, the line converter's pieces and
// what the key walk tells its host.

#include "formats/formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "each_kernel.hpp"
#include "formats/internal/key_rules.hpp"
#include "formats/internal/quick_hash.hpp"

namespace {

using formats::Kind;
using formats::Named;
using styles::Style;

TEST(Formats, EveryConversionIsFoundByItsOwnNameAndNamesItself) {
  std::vector<Named> all;
  for (int k = 0; k <= static_cast<int>(Style::kUpperFlat); ++k) {
    all.push_back({Kind::kWords, static_cast<Style>(k)});
  }
  for (const Kind kind : {Kind::kStudly, Kind::kUCWords, Kind::kLCFirst}) all.push_back({kind});
  std::string listed;
  for (const Named named : all) {
    const std::string_view name = formats::NameOf(named);
    EXPECT_EQ(formats::Lookup(name), named) << name;
    listed += (listed.empty() ? "" : ", ") + std::string(name);
  }
  EXPECT_EQ(formats::NameList(), listed);
  EXPECT_EQ(formats::Lookup("SCREAMING_SNAKE_CASE"), (Named{Kind::kWords, Style::kConstant}));
  EXPECT_EQ(formats::Lookup("cobol"), (Named{Kind::kWords, Style::kScreamingKebab}));
  EXPECT_FALSE(formats::Lookup("snek"));
}

TEST(Formats, WhatIsRefusedIsSaidOnce) {
  EXPECT_EQ(formats::UnknownStyleMessage("snak").rfind(
                "unknown style \"snak\"; did you mean \"snake\"? Styles: snake, kebab, ", 0),
            0u);
  std::string error;
  formats::Options options;
  options.joiner = "-";
  EXPECT_FALSE(formats::MakeConversion("studly", options, formats::Use::kText, error));
  EXPECT_EQ(error, "the options are for the word styles, not \"studly\"");
  EXPECT_FALSE(formats::MakeConversion("snek", {}, formats::Use::kText, error));
  EXPECT_EQ(error.rfind("unknown style \"snek\"", 0), 0u);
  EXPECT_EQ(formats::LocaleNamed("tr"), styles::Locale::kTr);
  EXPECT_FALSE(formats::LocaleNamed("de"));
  EXPECT_EQ(formats::UnknownLocaleMessage("de"), "unknown locale \"de\" (tr, az or lt)");
}

TEST(Formats, QuotedTextsAreOneSafeLine) {
  EXPECT_EQ(formats::Quoted("plain"), "\"plain\"");
  EXPECT_EQ(formats::Quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(formats::Quoted("\x1b[31m\n\x7f"), "\"\\u001b[31m\\u000a\\u007f\"");
  EXPECT_EQ(formats::Quoted("\xff\xc3\xa9"), "\"\\ufffd\xc3\xa9\"");
}

TEST(Formats, TheShortWriterAgreesWithTheWholePathOrDeclines) {
  const std::vector<std::string> texts = {
      "userId", "HTTP_SERVER", "_privateKey",         "4.2", "a-b c",
      "ab'cd",  "élan",        std::string(200, 'x'), ""};
  for (const formats::Use use : {formats::Use::kText, formats::Use::kKeys}) {
    for (const Style style : {Style::kSnake, Style::kCamel, Style::kTitle}) {
      const formats::Conversion conversion(style, {}, use);
      for (const std::string& text : texts) {
        std::string room(formats::Conversion::WriteRoom(text.size()), '\0');
        const char* const end = conversion.WriteShort(room.data(), text);
        if (end == nullptr) continue;
        EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())),
                  conversion(text))
            << text;
      }
    }
  }
  // Keys: letterless names are kept, never written short.
  EXPECT_EQ(formats::Conversion(Style::kSnake, {}, formats::Use::kKeys)("4.2"), "4.2");
  EXPECT_EQ(formats::Conversion(Style::kSnake)("4.2"), "4_2");
  EXPECT_EQ(formats::Conversion(Style::kCamel, {}, formats::Use::kKeys)
                .ForUse(formats::Use::kText)("_id"),
            "id");
}

TEST(Formats, GlobPatternsMatchAsFnmatchWithoutFlags) {
  struct Row {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  const Row rows[] = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "a/b.c", true},
      {".*", ".hidden", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"?", "\xc3\xa9", true},  // one character, two bytes
      {"??", "\xc3\xa9", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]", "d", true},
      {"[^a-c]", "a", false},
      {"[]a]", "]", true},
      {"[[:digit:]][[:upper:]]", "7Q", true},
      {"[[:alpha:]]", "7", false},
      {"[ab", "[ab", true},  // no closing bracket: the bracket is itself
      {"a\\*", "a*", true},
      {"a\\*", "ab", false},
      {"a\\", "a\\", false},  // a lone backslash at the end matches nothing
      {"\xff*", "\xff\xfe", true},
      {"?", "\xff", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(formats::internal::Glob(row.pattern).Matches(row.text), row.matches)
        << row.pattern << " ~ " << row.text;
  }
  // Many stars against a long text that fails at its end: each star is
  // retried once per position, never once per way of splitting the text.
  const std::string text(200000, 'a');
  EXPECT_FALSE(formats::internal::Glob("*a*a*a*a*a*a*a*a*b").Matches(text));
}

TEST(Formats, TheLineConverterHoldsWhatAPieceCutShort) {
  const formats::Conversion lcfirst(Named{Kind::kLCFirst}, {}, formats::Use::kText);
  const auto converter = formats::MakeConverter(lcfirst, formats::Lines{});
  std::string out;
  // "ÉCOLE\nX" with the É cut after its first byte: nothing of the line can
  // be written until its first code point is whole.
  EXPECT_TRUE(converter->Feed("\xc3", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(converter->AtBoundary());
  EXPECT_TRUE(converter->Feed("\x89", out));
  EXPECT_TRUE(converter->Feed("COLE\n", out));
  EXPECT_TRUE(converter->AtBoundary());
  EXPECT_TRUE(converter->Feed("X", out));
  EXPECT_TRUE(converter->Finish(out));
  EXPECT_EQ(out,
            "\xc3\xa9"
            "COLE\nx");
}

// Every line converts as the style converts it alone, whatever its length
// (around the writers' 32, 64 and 128 bytes), bytes, terminator or cuts:
// the line converter writes runs of short plain lines its own way.
using EachLineByKernel = testing_support::EachKernel;

TEST_P(EachLineByKernel, ConvertsAsItsStyleConvertsItAlone) {
  std::uint32_t seed = 2027;
  const auto random = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const std::vector<std::string> pieces = {"a", "Z", "q", "HTTP",     "Id",   "9",  "_",  "-",
                                           " ", ".", "'", "\xc3\xa9", "\xff", "\r", "ab", "XmlX"};
  for (const char terminator : {'\n', '\0'}) {
    std::string text;
    std::vector<std::string> lines;
    for (int k = 0; k < 3000; ++k) {
      const std::uint32_t target = random(5) == 0 ? random(140) : random(40);
      std::string line;
      // Mostly plain lines, so that runs of them form; now and then another.
      const bool plain = random(4) != 0;
      while (line.size() < target) {
        const std::string& piece =
            pieces[random(plain ? 11 : static_cast<std::uint32_t>(pieces.size()))];
        line += piece == "'" && plain ? "_" : piece;
      }
      lines.push_back(line);
      text += line;
      text += terminator;
    }
    for (int k = 0; k <= static_cast<int>(Style::kUpperFlat); ++k) {
      const auto style = static_cast<Style>(k);
      std::string expected;
      for (const std::string& line : lines) {
        const std::string_view view = line;
        const bool crlf = terminator == '\n' && !view.empty() && view.back() == '\r';
        expected += styles::Convert(crlf ? view.substr(0, view.size() - 1) : view, style);
        if (crlf) expected += '\r';
        expected += terminator;
      }
      const formats::Conversion conversion(style);
      const formats::Lines format{terminator};
      EXPECT_EQ(formats::ConvertAll(text, conversion, format).output, expected) << k;
      const auto converter = formats::MakeConverter(conversion, format);
      std::string out;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min<std::size_t>(1 + random(300), text.size() - at);
        ASSERT_TRUE(converter->Feed(std::string_view(text).substr(at, size), out));
        at += size;
      }
      ASSERT_TRUE(converter->Finish(out));
      EXPECT_EQ(out, expected) << k << " in pieces";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EachLineByKernel, testing_support::kEveryKernel,
                         testing_support::KernelTestName);

// A short key is hashed and compared as whole words (the bytes past its end
// masked off) where they may be read, and from its own bytes elsewhere: the
// two must agree for every size, whatever lies past the key, or the key
// cache would miss what it holds.
TEST(Formats, ShortKeysHashAndCompareAsWordsAsTheyDoAlone) {
  using formats::internal::kWordsBytes;
  std::uint32_t seed = 7;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<char>(seed >> 24);
  };
  for (std::size_t size = 0; size <= kWordsBytes; ++size) {
    for (std::size_t round = 0; round < 50; ++round) {
      std::string key(size, '\0');
      for (char& c : key) c = random();
      std::string padded = key + std::string(kWordsBytes, '\0');
      std::string other = padded;
      for (std::size_t i = size; i < padded.size(); ++i) padded[i] = random();
      const std::uint64_t alone = formats::internal::QuickHash(key);
      EXPECT_EQ(formats::internal::QuickHashOfWords(padded.data(), size), alone) << size;
      EXPECT_TRUE(formats::internal::SameWords(padded.data(), other.data(), size)) << size;
      if (size != 0) {
        other[round % size] ^= 1;
        EXPECT_FALSE(formats::internal::SameWords(padded.data(), other.data(), size)) << size;
        EXPECT_NE(formats::internal::QuickHash(std::string_view(other.data(), size)), alone);
      }
    }
  }
}

// Compact JSON is read a token at a time where whole tokens lie well inside
// a piece, and a byte at a time elsewhere: long texts of every kind of
// token, with faults and collisions among them, must give the same output
// and the same reports (each with its place) whole, in random pieces and a
// byte at a time (which never takes the token path).
TEST(Formats, JsonTextsConvertAsTheyDoAByteAtATime) {
  std::uint32_t seed = 28;
  const auto random = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const std::vector<std::string> keys = {"user_id",
                                         "userId",
                                         "http_url",
                                         "a",
                                         "",
                                         "x_y_z_w",
                                         "created_at_time_zone_name_long",
                                         "a_key_long_enough_to_pass_thirty_two_bytes",
                                         std::string(70, 'k'),
                                         "caf\u00e9_x",
                                         "cafÃ©_x",
                                         "tab\tkey",
                                         "USER_ID"};
  const std::vector<std::string> scalars = {
      "0",
      "-0",
      "7",
      "-123456",
      "3.25",
      "-0.5e10",
      "1E+2",
      "6.02e-23",
      "99999999999999999999",
      "true",
      "false",
      "null",
      "\"\"",
      "\"plain text\"",
      "\"esc\\\"aped\"",
      "\"â¬ uro\"",
      "\"a string long enough to pass sixty-four bytes of text, to be sure\""};
  // Faults, now and then: each is where the token path must stop.
  const std::vector<std::string> faults = {
      "01",          "1.",       "1e",         "-",        "tru", "nul",        "\"\x01\"",
      "\"\\q\"",     "\"\xff\"", "[1,]",       "{\"a\"1}", "1 2", "{\"a\":1,}", "+1",
      "\"\\ud800\"", "[1}",      "{\"a\":[]]", "{]",       "[}"};
  // White space between tokens now and then, as indented text has it: runs
  // read past at once where a piece holds them (no line end inside an
  // NDJSON line).
  bool lineEnds = true;
  const auto space = [&]() -> std::string {
    switch (random(24)) {
      case 0:
        return " ";
      case 1:
        return lineEnds ? "\n    " : "    ";
      case 2:
        return lineEnds ? "\r\n\t" : "\t ";
      default:
        return "";
    }
  };
  std::function<void(std::string&, int)> value = [&](std::string& text, int depth) {
    const std::uint32_t roll = random(20);
    if (roll == 0 && depth > 0) {
      text += faults[random(static_cast<std::uint32_t>(faults.size()))];
    } else if (roll < 4 && depth < 4) {
      text += '{' + space();
      const std::uint32_t members = random(12);
      for (std::uint32_t m = 0; m < members; ++m) {
        if (m != 0) text += "," + space();
        text += '"' + keys[random(static_cast<std::uint32_t>(keys.size()))] + "\":" + space();
        value(text, depth + 1);
      }
      text += space() + '}';
    } else if (roll < 6 && depth < 4) {
      text += '[' + space();
      const std::uint32_t elements = random(6);
      for (std::uint32_t e = 0; e < elements; ++e) {
        if (e != 0) text += "," + space();
        value(text, depth + 1);
      }
      text += space() + ']';
    } else {
      text += scalars[random(static_cast<std::uint32_t>(scalars.size()))];
    }
  };
  const formats::Conversion camel(Style::kCamel);
  formats::JsonKeys byDepth;
  byDepth.rules.depth = 2;
  for (const bool ndjson : {false, true}) {
    for (const formats::JsonKeys& base : {formats::JsonKeys{}, byDepth}) {
      formats::JsonKeys format = base;
      format.ndjson = ndjson;
      lineEnds = !ndjson;
      for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int record = 0; record < 30; ++record) {
          std::string line = "{";
          for (int m = 0; m < 20; ++m) {
            if (m != 0) line += ',';
            line += '"' + keys[random(static_cast<std::uint32_t>(keys.size()))] + "\":";
            value(line, 1);
          }
          line += '}';
          // Now and then a line that ends inside its text, anywhere.
          if (ndjson && random(8) == 0)
            line.resize(random(static_cast<std::uint32_t>(line.size())));
          // Texts of a sequence one to a line, or with more white space.
          text += line + (ndjson || random(2) == 0 ? "\n" : "\n ");
        }
        const auto run = [&](const std::function<std::size_t()>& pieceSize) {
          const auto converter = formats::MakeConverter(camel, format);
          std::string out;
          std::vector<std::string> reports;
          bool ok = true;
          // Each piece in a buffer that the next read overwrites, as the
          // tool's: nothing may be read from a piece once it is fed.
          std::string buffer;
          for (std::size_t at = 0; at < text.size() && ok;) {
            const std::size_t size = std::min(pieceSize(), text.size() - at);
            buffer.assign(text, at, size);
            ok = converter->Feed(buffer, out);
            buffer.assign(buffer.size(), '\x7f');
            if (!ok) out.append(text, at + size);
            at += size;
          }
          if (ok) ok = converter->Finish(out);
          for (const formats::Report& report : converter->TakeReports()) {
            reports.push_back(report.Place() + ": " + report.Message());
          }
          return std::make_tuple(ok, out, reports);
        };
        const auto whole = run([&] { return text.size(); });
        EXPECT_EQ(run([] { return std::size_t{1}; }), whole) << text;
        EXPECT_EQ(run([&] { return std::size_t{1} + random(200); }), whole) << text;
        EXPECT_FALSE(std::get<2>(whole).empty());  // faults and collisions were met
      }
    }
  }
}

TEST(Formats, TheKeyWalkTellsItsHostWhatItNeeds) {
  formats::KeyRules rules;
  rules.depth = 2;
  rules.stopPaths = {"*.raw"};
  formats::KeyWalk walk(formats::Conversion(Style::kSnake), rules);
  walk.BeginObject();
  const std::string rootContext = walk.ContextKey();
  EXPECT_EQ(walk.Key("fooBar"), "foo_bar");
  const std::string afterFooBar = walk.ContextKey();
  walk.OtherKey();  // an int key: taken by '*' only
  EXPECT_EQ(walk.ContextKey(), afterFooBar);
  walk.BeginObject();
  EXPECT_EQ(walk.Key("raw"), "raw");
  walk.BeginObject();
  EXPECT_TRUE(walk.KeepsEveryKey());  // under a stop path, and past the depth
  EXPECT_EQ(walk.Key("keptKey"), "keptKey");
  walk.End();
  walk.End();
  walk.End();
  EXPECT_NE(rootContext, afterFooBar);
  EXPECT_FALSE(walk.Collision());
  // Without rules a container converts alike wherever it is met.
  formats::KeyWalk plain(formats::Conversion(Style::kSnake), {});
  EXPECT_EQ(plain.ContextKey(), "");
}

TEST(Formats, ReportsHaveOneWordingEach) {
  formats::Report malformed;
  malformed.line = 3;
  malformed.column = 7;
  malformed.detail = "unexpected ','";
  EXPECT_EQ(malformed.Describe(), "3:7: unexpected ','");
  formats::Report collision;
  collision.kind = formats::Report::Kind::kCollision;
  collision.path = "$.a[0]";
  collision.first = "\"userId\"";
  collision.second = "\"user_id\"";
  collision.result = "\"user_id\"";
  EXPECT_EQ(collision.Describe(),
            "$.a[0]: keys \"userId\" and \"user_id\" both become \"user_id\"");
  formats::Report field;
  field.kind = formats::Report::Kind::kUnsafeField;
  field.line = 2;
  field.field = 4;
  EXPECT_EQ(field.Describe(), "2: field 4 holds the delimiter or a line end once converted");
}

}  // namespace
