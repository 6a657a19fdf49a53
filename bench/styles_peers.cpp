/*
 * Rewrites text in a chosen naming style in two independent ways, one on the project's own Unicode
 * tables and one on ICU. Both decode to code points, split them with the shared Words template,
 * case each word by its position and put the style's joiner between words. They differ in the
 * classifier given to Words and in the case mapping. Casing happens word by word before joining,
 * so context such as a final sigma never reaches across a joiner.
 */
#include "bench/styles_peers.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/utf8.hpp"
#include "unicode/style_properties.hpp"

namespace styles_peers {
namespace {

namespace unicode = caseconv::unicode;
using styles::Style;
using unicode::Kind;

// How the peers write each style: its joiner, and the case of its first and
// of its other words ('l' lower, 'u' upper, 'c' capitalised), in the order
// of styles::Style.
struct Row {
  const char* joiner;
  char first;
  char rest;
  // Passed to Words as title: when true, "don't" keeps its apostrophe, otherwise it becomes
  // "dont".
  bool keepsApostrophes;
};
constexpr Row kRows[] = {
    {"_", 'l', 'l', false}, {"-", 'l', 'l', false}, {"_", 'u', 'u', false}, {"", 'l', 'c', false},
    {"", 'c', 'c', false},  {"-", 'c', 'c', false}, {" ", 'c', 'c', true},  {".", 'l', 'l', false},
    {"/", 'l', 'l', false}, {" ", 'l', 'l', false}, {" ", 'u', 'u', false}, {" ", 'c', 'l', true},
    {"-", 'u', 'u', false}, {"_", 'c', 'c', false}, {"", 'l', 'l', false},  {"", 'u', 'u', false},
};
// This checks the number of rows, not their order; a swapped pair would still compile and give the
// wrong style.
static_assert(std::size(kRows) == static_cast<std::size_t>(Style::kUpperFlat) + 1);

const Row& RowOf(Style style) { return kRows[static_cast<std::size_t>(style)]; }

// The case of word w of a style.
char FormOf(Style style, std::size_t w) { return w == 0 ? RowOf(style).first : RowOf(style).rest; }

// What the rules need to know of a code point, from a classifier.
struct Facts {
  // Both classifiers fill this by position, so a reordered field must be reordered there too. word
  // means the code point can belong to a word.
  bool letter, upperOrTitle, lower, upper, digit, mark, word, apostrophe;
};

// Marks the apostrophes that join letters, gathers runs of word characters, then splits each run
// at case changes. "userID2Name" gives "user", "ID2", "Name".
template <class Classify>
std::vector<std::u32string> Words(const std::vector<char32_t>& cps, bool title, Classify classify) {
  std::vector<Facts> facts;
  facts.reserve(cps.size());
  for (const char32_t cp : cps) facts.push_back(classify(cp));
  const std::size_t n = cps.size();
  std::vector<bool> joins(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An apostrophe joins only with a letter right after it and a letter before it, looking back
    // past marks. "don't" joins; "dogs'" and "90's" do not.
    if (!facts[i].apostrophe || i + 1 == n || !facts[i + 1].letter) continue;
    std::size_t j = i;
    while (j > 0 && facts[j - 1].mark) --j;
    joins[i] = j > 0 && facts[j - 1].letter;
  }
  std::vector<std::u32string> words;
  for (std::size_t i = 0; i < n;) {
    if (!facts[i].word) {
      ++i;
      continue;
    }
    std::vector<std::size_t> run;
    for (; i < n && (facts[i].word || joins[i]); ++i) {
      // Without title the apostrophe is left out but does not end the run, so its neighbours
      // become adjacent: "O'Neil" splits into "O" and "Neil". With title the apostrophe stands
      // between them and the word stays whole.
      if (!joins[i] || title) run.push_back(i);
    }
    std::u32string word;
    for (std::size_t k = 0; k < run.size(); ++k) {
      const Facts& f = facts[run[k]];
      bool starts = false;
      if (k > 0 && f.upperOrTitle) {
        // Marks are skipped on both sides, so an accent written as a separate code point does not
        // hide the letter it belongs to.
        std::size_t p = k;
        while (p > 0 && facts[run[p - 1]].mark) --p;
        std::size_t q = k + 1;
        while (q < run.size() && facts[run[q]].mark) ++q;
        if (p > 0) {
          const Facts& before = facts[run[p - 1]];
          // An upper-case or title-case letter starts a word after a lower-case letter or digit.
          // After another upper-case letter it does so only if a lower-case one follows: in
          // "HTTPServer" the S splits, giving "HTTP" and "Server", while the P before it does not.
          starts = before.lower || before.digit ||
                   (before.upper && q < run.size() && facts[run[q]].lower);
        }
      }
      if (starts) {
        words.push_back(word);
        word.clear();
      }
      word += cps[run[k]];
    }
    // No word is empty: a run begins with a word character, and a split needs k > 0. Reference
    // depends on this when it reads words[w][0].
    words.push_back(word);
  }
  return words;
}

// ---- Plain ----

Facts PlainFacts(char32_t cp) {
  const bool apostrophe = cp == 0x27 || cp == 0x2019;
  const Kind kind = unicode::KindOf(cp);
  const bool letter = kind == Kind::kUpper || kind == Kind::kLower || kind == Kind::kTitle ||
                      kind == Kind::kOtherLetter;
  return {letter,
          kind == Kind::kUpper || kind == Kind::kTitle,
          kind == Kind::kLower,
          kind == Kind::kUpper,
          kind == Kind::kDigit,
          kind == Kind::kMark,
          letter || kind == Kind::kMark || kind == Kind::kDigit || cp == 0xFFFD,
          apostrophe};
}

void AppendFull(std::string& out, char32_t cp, unicode::Case to) {
  // One code point can map to several, as when ß upper-cases to "SS".
  const unicode::Mapping mapping = unicode::FullMapping(cp, to);
  for (std::size_t i = 0; i < mapping.length; ++i)
    caseconv::utf8::Append(out, mapping.codePoints[i]);
}

void AppendLower(std::string& out, const std::u32string& word, std::size_t from) {
  for (std::size_t i = from; i < word.size(); ++i) {
    // A capital sigma takes its final form when a cased letter precedes it and none follows, with
    // case-ignorable characters skipped in both directions: "ΟΔΟΣ" becomes "οδος".
    if (word[i] == unicode::tables::kCapitalSigma) {
      bool before = false;
      // Looks back to the start of the word, not just to from, so a first letter already written
      // in title case still counts.
      for (std::size_t j = i; j-- > 0;) {
        if (unicode::IsCased(word[j])) {
          before = true;
          break;
        }
        if (!unicode::IsCaseIgnorable(word[j])) break;
      }
      bool after = false;
      for (std::size_t j = i + 1; j < word.size(); ++j) {
        if (unicode::IsCased(word[j])) {
          after = true;
          break;
        }
        if (!unicode::IsCaseIgnorable(word[j])) break;
      }
      if (before && !after) {
        caseconv::utf8::Append(out, unicode::tables::kFinalSmallSigma);
        continue;
      }
    }
    AppendFull(out, word[i], unicode::Case::kLower);
  }
}

}  // namespace

std::string Reference(std::string_view text, Style style) {
  std::vector<char32_t> cps;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = caseconv::utf8::DecodeAt(text, pos);
    cps.push_back(decoded.codePoint);
    pos += decoded.width;
  }
  const auto words = Words(cps, RowOf(style).keepsApostrophes, PlainFacts);
  std::vector<std::string> cased;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::string word;
    if (FormOf(style, w) == 'l') {
      AppendLower(word, words[w], 0);
    } else if (FormOf(style, w) == 'u') {
      for (const char32_t cp : words[w]) AppendFull(word, cp, unicode::Case::kUpper);
    } else {
      // Only the first code point gets the title mapping, even if it is a digit: "2ND" becomes
      // "2nd".
      AppendFull(word, words[w][0], unicode::Case::kTitle);
      AppendLower(word, words[w], 1);
    }
    cased.push_back(word);
  }
  std::string out;
  for (std::size_t w = 0; w < cased.size(); ++w) {
    if (w > 0) out += RowOf(style).joiner;
    out += cased[w];
  }
  return out;
}

// ---- ICU ----

namespace {

Facts IcuFacts(UChar32 cp) {
  const auto type = static_cast<UCharCategory>(u_charType(cp));
  const bool letter = (U_MASK(type) & U_GC_L_MASK) != 0;
  const bool mark = (U_MASK(type) & U_GC_M_MASK) != 0;
  const bool digit = type == U_DECIMAL_DIGIT_NUMBER;
  // U+FFFD counts as a word character but not as a letter, so malformed bytes show up in the
  // result and never join an apostrophe.
  return {letter,
          type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER,
          type == U_LOWERCASE_LETTER,
          type == U_UPPERCASE_LETTER,
          digit,
          mark,
          letter || mark || digit || cp == 0xFFFD,
          cp == 0x27 || cp == 0x2019};
}

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* CaseMap() {
  // Opened once per thread and closed at thread exit, which keeps the opening cost out of later
  // calls. The options treat each word as one segment and title-case exactly at its start, as
  // Reference does.
  thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode error = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(
        ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT, &error));
  }();
  return map.get();
}

using MapFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

void AppendMapped(std::string& out, MapFunction map, const std::string& word) {
  const std::size_t at = out.size();
  // Mapping can lengthen text: U+0390 takes two bytes and its upper case six. A 5-byte word gets
  // 23 bytes of room, and the later resize trims what was not used.
  out.resize(at + 3 * word.size() + 8);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = map(CaseMap(), out.data() + at, static_cast<int32_t>(out.size() - at),
                             word.data(), static_cast<int32_t>(word.size()), &error);
  // On an ICU error the length counts as zero, which restores out to what it held before the call.
  out.resize(at + static_cast<std::size_t>(U_SUCCESS(error) ? length : 0));
}

int32_t ToTitle(const UCaseMap* map, char* dest, int32_t capacity, const char* src, int32_t length,
                UErrorCode* error) {
  // ICU's title function takes a non-const map, unlike the lower and upper ones; this wrapper
  // gives all three the same signature.
  return ucasemap_utf8ToTitle(const_cast<UCaseMap*>(map), dest, capacity, src, length, error);
}

}  // namespace

std::string Icu(std::string_view text, Style style) {
  std::vector<char32_t> cps;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT reports malformed bytes as a negative value. Replacing it here keeps the unchecked
    // U8_APPEND_UNSAFE below within valid code points.
    cps.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  const auto words = Words(cps, RowOf(style).keepsApostrophes,
                           [](char32_t cp) { return IcuFacts(static_cast<UChar32>(cp)); });
  std::string out;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (w > 0) out += RowOf(style).joiner;
    std::string word;
    for (const char32_t cp : words[w]) {
      char encoded[U8_MAX_LENGTH];
      int32_t used = 0;
      U8_APPEND_UNSAFE(encoded, used, static_cast<UChar32>(cp));
      word.append(encoded, static_cast<std::size_t>(used));
    }
    const MapFunction map = FormOf(style, w) == 'l'   ? ucasemap_utf8ToLower
                            : FormOf(style, w) == 'u' ? ucasemap_utf8ToUpper
                                                      : ToTitle;
    AppendMapped(out, map, word);
  }
  return out;
}

}  // namespace styles_peers
