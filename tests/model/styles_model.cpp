/*
 * Splits text into words and joins them again in one of sixteen styles. ConvertStyle optionally
 * strips marks, sets aside the affix runs at both ends, has StyleWords split the middle, then
 * cases each word by its style's row and puts the joiner between them. Lower, Upper and
 * Capitalised ask LocaleMapping first and fall back to the full and then the simple mappings. The
 * property and mapping tables come from the shared Reference(), indexed directly by code point.
 */
#include "tests/model/styles_model.hpp"

#include <algorithm>

#include "tests/model/model.hpp"
#include "tests/model/unicode_reference.hpp"

namespace model {
namespace {

bool IsApostrophe(char32_t cp) { return cp == 0x27 || cp == 0x2019; }
bool IsLetter(char32_t cp) { return Reference().letter[cp]; }
bool IsMark(char32_t cp) { return Reference().mark[cp]; }
// U+FFFD counts as part of a word, so an ill-formed byte inside a word does not split it.
bool IsWordCharacter(char32_t cp) {
  return IsLetter(cp) || IsMark(cp) || Reference().decimalNumber[cp] || cp == 0xFFFD;
}

// Returns a string because a full mapping can turn one code point into several; the simple table
// is used only when `special` has no entry.
std::u32string Full(const std::map<char32_t, std::vector<char32_t>>& special,
                    const std::vector<char32_t>& simple, char32_t cp) {
  const auto it = special.find(cp);
  if (it != special.end()) return std::u32string(it->second.begin(), it->second.end());
  return std::u32string(1, simple[cp]);
}

// Final_Sigma, from its definition: a cased letter, then any case-ignorable
// code points, before; no case-ignorable code points and then a cased
// letter after.
bool IsFinalSigma(const std::u32string& word, std::size_t i) {
  const auto& ref = Reference();
  bool before = false;
  // The test-then-decrement visits i-1 down to 0 without the unsigned index wrapping, and does
  // nothing when i is 0. Cased is tested before case-ignorable, so a code point flagged as both
  // counts as the cased letter.
  for (std::size_t j = i; j-- > 0;) {
    if (ref.cased[word[j]]) {
      before = true;
      break;
    }
    if (!ref.caseIgnorable[word[j]]) break;
  }
  bool after = false;
  for (std::size_t j = i + 1; j < word.size(); ++j) {
    if (ref.cased[word[j]]) {
      after = true;
      break;
    }
    if (!ref.caseIgnorable[word[j]]) break;
  }
  return before && !after;
}

// The language-specific mapping of word[i] to `casing`, if one applies: the
// conditions read straight from their definitions over the word.
const std::vector<char32_t>* LocaleMapping(const std::string& locale, const std::string& casing,
                                           const std::u32string& word, std::size_t i) {
  // Null means no language rule applies and the caller uses the general mapping. Any other result
  // points into the static reference data, so it stays valid and must not be freed.
  if (locale.empty()) return nullptr;
  const auto& ref = Reference();
  const auto starter = [&](char32_t cp) {
    return !ref.combiningAbove[cp] && !ref.combiningOther[cp];
  };
  const auto holds = [&](const std::string& condition) {
    if (condition == "-") return true;
    if (condition == "After_I" || condition == "After_Soft_Dotted") {
      for (std::size_t j = i; j-- > 0;) {
        // The wanted letter is tested before the stopping rule, because a letter is normally a
        // starter itself and would otherwise end the search unseen.
        if (condition == "After_I" ? word[j] == U'I' : ref.softDotted[word[j]]) return true;
        if (starter(word[j]) || ref.combiningAbove[word[j]]) return false;
      }
      return false;
    }
    // Not_Before_Dot, More_Above: what follows.
    for (std::size_t j = i + 1; j < word.size(); ++j) {
      if (condition == "Not_Before_Dot" ? word[j] == 0x0307 : ref.combiningAbove[word[j]]) {
        return condition == "More_Above";
      }
      if (starter(word[j]) || ref.combiningAbove[word[j]]) break;
    }
    return condition == "Not_Before_Dot";
  };
  // Conditional entries before unconditional ones.
  for (const bool conditional : {true, false}) {
    // Within each pass the first entry that holds wins, so the order of the reference lines
    // matters.
    for (const auto& mapping : ref.localeMappings) {
      if (mapping.locale != locale || mapping.casing != casing || mapping.from != word[i]) continue;
      if ((mapping.condition != "-") != conditional) continue;
      if (holds(mapping.condition)) return &mapping.to;
    }
  }
  return nullptr;
}

// `from` skips the output of earlier code points but not their influence: Capitalised starts at 1,
// and the sigma and locale conditions still see the whole word.
std::u32string Lower(const std::u32string& word, std::size_t from, const std::string& locale = {}) {
  const auto& ref = Reference();
  std::u32string out;
  for (std::size_t i = from; i < word.size(); ++i) {
    // A locale mapping takes precedence over the final sigma, which in turn takes precedence over
    // the context-free mappings.
    if (const auto* special = LocaleMapping(locale, "Lowercase", word, i)) {
      out.append(special->begin(), special->end());
    } else if (word[i] == ref.finalSigmaFrom && IsFinalSigma(word, i)) {
      out += ref.finalSigmaTo;
    } else {
      out += Full(ref.fullLower, ref.lower, word[i]);
    }
  }
  return out;
}

std::u32string Upper(const std::u32string& word, const std::string& locale = {}) {
  std::u32string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (const auto* special = LocaleMapping(locale, "Uppercase", word, i)) {
      out.append(special->begin(), special->end());
    } else {
      out += Full(Reference().fullUpper, Reference().upper, word[i]);
    }
  }
  return out;
}

// The word must not be empty, as word[0] is read directly. StyleWords only yields words with at
// least one code point.
std::u32string Capitalised(const std::u32string& word, const std::string& locale = {}) {
  const auto* special = LocaleMapping(locale, "Titlecase", word, 0);
  const std::u32string first = special != nullptr
                                   ? std::u32string(special->begin(), special->end())
                                   : Full(Reference().fullTitle, Reference().title, word[0]);
  return first + Lower(word, 1, locale);
}

// Each style: its joiner, and how its first and its other words are cased
// ('l' lower, 'u' upper, 'c' capitalised).
struct StyleRow {
  const char* joiner;
  char first;
  char rest;
};
// Indexed by style number, so the order of rows is fixed. Row 3, {"", 'l', 'c'}, turns the words
// "foo" and "bar" into "fooBar".
constexpr StyleRow kStyleRows[kStyleCount] = {
    {"_", 'l', 'l'}, {"-", 'l', 'l'}, {"_", 'u', 'u'}, {"", 'l', 'c'},
    {"", 'c', 'c'},  {"-", 'c', 'c'}, {" ", 'c', 'c'}, {".", 'l', 'l'},
    {"/", 'l', 'l'}, {" ", 'l', 'l'}, {" ", 'u', 'u'}, {" ", 'c', 'l'},
    {"-", 'u', 'u'}, {"_", 'c', 'c'}, {"", 'l', 'l'},  {"", 'u', 'u'},
};

bool KeepsApostrophes(int style) { return style == 6 || style == 11; }

}  // namespace

std::vector<std::u32string> StyleWords(std::string_view text, int style, bool separateNumbers) {
  const auto& ref = Reference();
  const bool title = KeepsApostrophes(style);
  const std::vector<char32_t> cps = Decode(text);
  const std::size_t n = cps.size();

  // Which apostrophes join: a letter right after, a letter before with only
  // marks between.
  std::vector<bool> joins(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The end test comes before cps[i + 1] is read. In "don't" the apostrophe has n before and t
    // after, so it joins; in "dogs' tails" a space follows, so it does not.
    if (!IsApostrophe(cps[i]) || i + 1 == n || !IsLetter(cps[i + 1])) continue;
    std::size_t j = i;
    while (j > 0 && IsMark(cps[j - 1])) --j;
    joins[i] = j > 0 && IsLetter(cps[j - 1]);
  }

  std::vector<std::u32string> words;
  for (std::size_t i = 0; i < n;) {
    if (!IsWordCharacter(cps[i])) {
      ++i;
      continue;
    }
    // A run, as the code points the case rules see.
    std::u32string run;
    // A joining apostrophe keeps the run going even when it is left out of it: "don't" gives the
    // run "dont", or "don't" when `title` is set. Leaving it out here lets the case rules compare
    // the letters on either side directly.
    for (; i < n && (IsWordCharacter(cps[i]) || joins[i]); ++i) {
      if (!joins[i] || title) run += cps[i];
    }
    const auto upperOrTitle = [&](char32_t cp) {
      return ref.uppercaseLetter[cp] || ref.titlecaseLetter[cp];
    };
    std::u32string word;
    for (std::size_t k = 0; k < run.size(); ++k) {
      bool starts = false;
      if (k > 0 && separateNumbers) {
        // Where a letter and a digit meet, marks between them skipped.
        std::size_t p = k;
        while (p > 0 && IsMark(run[p - 1])) --p;
        // A mark never starts a word here, so it stays with the letter or digit before it. With p
        // at 0 only marks come before, and there is nothing to compare with. "a1b" splits into
        // "a", "1" and "b".
        if (p > 0 && !IsMark(run[k])) {
          const bool digitNow = ref.decimalNumber[run[k]];
          const bool digitBefore = ref.decimalNumber[run[p - 1]];
          starts = (digitNow && IsLetter(run[p - 1])) || (digitBefore && IsLetter(run[k]));
        }
      }
      if (!starts && k > 0 && upperOrTitle(run[k])) {
        // Steps over marks on both sides, so a letter written with combining marks is judged by
        // its base letter.
        std::size_t p = k;
        while (p > 0 && IsMark(run[p - 1])) --p;
        std::size_t q = k + 1;
        while (q < run.size() && IsMark(run[q])) ++q;
        if (p > 0) {
          const char32_t before = run[p - 1];
          const bool lowerAfter = q < run.size() && ref.lowercaseLetter[run[q]];
          // "fooBar" splits before B, as o is lowercase. "XMLHttp" splits before H, as L is
          // uppercase and t lowercase, giving "XML" and "Http"; M and L have no lowercase letter
          // after them and stay. "v2Beta" splits after the digit even without separateNumbers.
          starts = ref.lowercaseLetter[before] || ref.decimalNumber[before] ||
                   (ref.uppercaseLetter[before] && lowerAfter);
        }
      }
      // The finished word is stored before run[k] is added, so the code point at the boundary
      // opens the next word. A start needs k > 0, so `word` is not empty here.
      if (starts) {
        words.push_back(word);
        word.clear();
      }
      word += run[k];
    }
    words.push_back(word);
  }
  return words;
}

namespace {

// The characters of `affixes`, each as its bytes.
std::vector<std::string> AffixCharacters(std::string_view affixes) {
  // Cut by decoder widths, as ConvertStyle cuts its text, so an ill-formed byte is an affix of its
  // own and matches only that same byte.
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < affixes.size();) {
    const std::size_t width = DecodeAt(affixes, at).width;
    characters.emplace_back(affixes.substr(at, width));
    at += width;
  }
  return characters;
}

}  // namespace

namespace {

// The text with its marks stripped, as the option says: each letter of the
// three scripts to its base, the nonspacing marks after one dropped; under
// tr and az, U+0130 and an I before a dot above (nonspacing marks of
// classes other than 0 and 230 between) stay the dotted capital.
std::string StripMarks(std::string_view text, const std::string& locale) {
  const auto& ref = Reference();
  const bool turkic = locale == "tr" || locale == "az";
  std::vector<CodePoint> units;
  for (std::size_t at = 0; at < text.size();) {
    units.push_back(DecodeAt(text, at));
    at += units.back().width;
  }
  std::string out;
  bool afterLetter = false;
  std::size_t at = 0;
  // The byte offset advances in the loop header, so it also moves on when a mark takes the
  // `continue`.
  for (std::size_t i = 0; i < units.size(); at += units[i].width, ++i) {
    const char32_t cp = units[i].value;
    if (ref.mark[cp]) {
      // afterLetter is left unchanged by marks, so several nonspacing marks in a row after one
      // letter are all dropped.
      if (!(afterLetter && ref.nonspacingMark[cp])) out += text.substr(at, units[i].width);
      continue;
    }
    char32_t base = ref.stripBase.count(cp) != 0 ? ref.stripBase.at(cp) : cp;
    // Comes after the table lookup in order to override whatever base it gave.
    if (turkic && cp == 0x0130) base = cp;
    if (turkic && cp == U'I') {
      for (std::size_t j = i + 1; j < units.size(); ++j) {
        if (units[j].value == 0x0307) {
          base = 0x0130;
          break;
        }
        if (!ref.combiningOther[units[j].value] || !ref.nonspacingMark[units[j].value]) break;
      }
    }
    // Unchanged code points are copied from the source, which keeps an ill-formed byte as it was;
    // encoding its U+FFFD would write three other bytes.
    out += base == cp ? std::string(text.substr(at, units[i].width)) : Encode(base);
    afterLetter = ref.latinGreekCyrillicLetter[base];
  }
  return out;
}

}  // namespace

// `style` must be from 0 to kStyleCount - 1, since it indexes kStyleRows unchecked.
std::string ConvertStyle(std::string_view input, int style, const StyleOptions& options) {
  // Kept in a named local because `text`, and through it every view in `units`, points into it.
  const std::string strippedText = options.stripMarks ? StripMarks(input, options.locale) : "";
  const std::string_view text = options.stripMarks ? std::string_view(strippedText) : input;
  // The text as code points with their bytes; the affix runs at its ends.
  std::vector<std::string_view> units;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t width = DecodeAt(text, at).width;
    units.push_back(text.substr(at, width));
    at += width;
  }
  const std::vector<std::string> affixes = AffixCharacters(options.affixes);
  const auto isAffix = [&](std::string_view unit) {
    for (const auto& affix : affixes) {
      if (unit == affix) return true;
    }
    return false;
  };
  std::size_t first = 0;
  while (first < units.size() && isAffix(units[first])) ++first;
  // Stops at `first`, so a text made only of affixes goes entirely to `leading` and is not written
  // twice.
  std::size_t last = units.size();
  while (last > first && isAffix(units[last - 1])) --last;
  std::string leading;
  std::string middle;
  std::string trailing;
  for (std::size_t i = 0; i < units.size(); ++i) {
    (i < first ? leading : i < last ? middle : trailing) += units[i];
  }

  const std::vector<std::u32string> words = StyleWords(middle, style, options.separateNumbers);
  const StyleRow& row = kStyleRows[style];
  // Acronyms and words compared by their full lower-case mappings, code
  // point by code point, apostrophes left out.
  const auto folded = [](const std::u32string& word) {
    std::u32string out;
    for (const char32_t cp : word) {
      if (!IsApostrophe(cp)) out += Full(Reference().fullLower, Reference().lower, cp);
    }
    return out;
  };
  std::vector<std::u32string> acronyms;
  for (const auto& acronym : options.acronyms) {
    const std::vector<char32_t> cps = Decode(acronym);
    if (!cps.empty()) acronyms.push_back(folded(std::u32string(cps.begin(), cps.end())));
  }
  // The separate flag lets an empty joiner replace the style's own.
  const std::string joiner = options.hasJoiner ? options.joiner : row.joiner;
  std::string out = leading;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (w > 0) out += joiner;
    char form = w == 0 ? row.first : row.rest;
    // Acronyms go upper-case only where the word would be capitalised, or anywhere in sentence
    // style. With the acronym "id", camel style turns "id user id" into "idUserID": the first word
    // has form 'l' and stays lower.
    if (std::find(acronyms.begin(), acronyms.end(), folded(words[w])) != acronyms.end() &&
        (form == 'c' || style == 11)) {
      form = 'u';
    }
    const std::u32string cased = form == 'l'   ? Lower(words[w], 0, options.locale)
                                 : form == 'u' ? Upper(words[w], options.locale)
                                               : Capitalised(words[w], options.locale);
    for (const char32_t cp : cased) out += Encode(cp);
  }
  // Without any words the result is just the two affix runs; separators between them are gone.
  return out + trailing;
}

}  // namespace model
