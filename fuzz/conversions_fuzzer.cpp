// Differential fuzz target: on arbitrary bytes, every public conversion must
// equal the reference model, cold and warm, and keep its invariants; so must
// every word style.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "str/str.hpp"
#include "styles/styles.hpp"
#include "tests/model/model.hpp"
#include "tests/model/styles_model.hpp"
#include "tests/model/unicode_reference.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
// Clearing now and then keeps millions of distinct inputs within the
// fuzzer's memory limit; the library itself never clears.
constexpr std::size_t kInputsPerBatch = 1 << 14;

void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "conversions_fuzzer: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

// Whether text holds an upper- or title-case letter. Lower-casing leaves
// one only where Unicode gives it no lower-case form (U+03D2, say), and such
// a letter after a lower-case one starts a word the next time round.
bool HasUpperOrTitleLetter(std::string_view text) {
  const auto& ref = model::Reference();
  for (const char32_t cp : model::Decode(text)) {
    if (ref.uppercaseLetter[cp] || ref.titlecaseLetter[cp]) return true;
  }
  return false;
}

void CheckStyles(std::string_view input) {
  static_assert(model::kStyleCount == static_cast<int>(styles::Style::kUpperFlat) + 1);
  constexpr char kJoiners[] = {'_', '-', '_', '\0', '\0', '-', ' ',  '.',
                               '/', ' ', ' ', ' ',  '-',  '_', '\0', '\0'};
  // With every option at once, against the model's own options, in one
  // style a run (the model is slow; the input picks which).
  const int optionStyle = static_cast<int>(input.size() % model::kStyleCount);
  const styles::Options options{
      .affixes = "_'\u00E9",
      .separateNumbers = true,
      .joiner = "::",
      .acronyms = {"ab", "Z\u00E9"},
      .locale = input.size() % 2 == 0 ? styles::Locale::kTr : styles::Locale::kLt,
      .stripMarks = input.size() % 3 == 0};
  const model::StyleOptions modelOptions{.affixes = "_'\u00E9",
                                         .separateNumbers = true,
                                         .hasJoiner = true,
                                         .joiner = "::",
                                         .acronyms = {"ab", "Z\u00E9"},
                                         .locale = input.size() % 2 == 0 ? "tr" : "lt",
                                         .stripMarks = input.size() % 3 == 0};
  Require(styles::Convert(input, static_cast<styles::Style>(optionStyle), options) ==
              model::ConvertStyle(input, optionStyle, modelOptions),
          "a word style with options differs from the model", input);
  for (int s = 0; s < model::kStyleCount; ++s) {
    const std::string out = styles::Convert(input, static_cast<styles::Style>(s));
    Require(out == model::ConvertStyle(input, s), "a word style differs from the model", input);
    Require(model::IsWellFormed(out), "a word style wrote ill-formed UTF-8", input);
    if (kJoiners[s] != '\0' && !out.empty()) {
      const char joiner = kJoiners[s];
      const std::string doubled(2, joiner);
      Require(
          out.front() != joiner && out.back() != joiner && out.find(doubled) == std::string::npos,
          "a leading, trailing or doubled joiner", input);
    }
    // Snake, kebab, dot, path and lower, lower-cased and joined by a separator.
    if ((s <= 1 || (s >= 7 && s <= 9)) && !HasUpperOrTitleLetter(out)) {
      Require(styles::Convert(out, static_cast<styles::Style>(s)) == out,
              "a lower-case style with a joiner is not idempotent", input);
    }
  }
}

void ClearCaches() {
  str::StudlyCache.clear();
  str::CamelCache.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  static std::size_t inputs = 0;
  // A cold call needs the input absent from both caches.
  if (++inputs % kInputsPerBatch == 0 || str::CamelCache.contains(input) ||
      str::StudlyCache.contains(input)) {
    ClearCaches();
  }

  const std::string camelCold = str::Camel(input);  // misses both caches
  const std::string camelWarm = str::Camel(input);
  const std::string studly = str::Studly(input);  // the entry Camel's miss made
  const std::string ucwords = str::UCWords(input);
  const std::string lcfirst = str::LCFirst(input);

  Require(ucwords == model::UCWords(input), "UCWords differs from the model", input);
  Require(lcfirst == model::LCFirst(input), "LCFirst differs from the model", input);
  Require(studly == model::Studly(input), "Studly differs from the model", input);
  Require(camelCold == model::Camel(input), "Camel differs from the model", input);
  Require(camelWarm == camelCold, "a Camel hit differs from the miss", input);
  Require(str::Studly(input) == studly, "a second Studly hit differs", input);
  Require(camelCold == str::LCFirst(studly), "Camel is not LCFirst of Studly", input);
  Require(studly.find(' ') == std::string::npos, "Studly left a space", input);
  Require(model::IsWellFormed(ucwords), "UCWords wrote ill-formed UTF-8", input);
  Require(model::IsWellFormed(studly), "Studly wrote ill-formed UTF-8", input);
  Require(str::CamelCache.find(input)->second == camelCold, "CamelCache holds another value",
          input);
  CheckStyles(input);
  return 0;
}
