// Conversions made once from a name and options: the one table of names,
// and what each use keeps of a name.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "formats/formats.hpp"
#include "formats/internal/prepared.hpp"
#include "str/internal/core.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "unicode/style_properties.hpp"

namespace formats {
namespace {

using styles::Style;

// Turns a style's name and options into a Prepared that stays constant, then runs texts through
// it. MakeConversion resolves the name with Lookup, refuses word options for the str conversions,
// and has Prepare settle the affixes for the use and the short paths that apply. AppendTo,
// operator() and Is go through Prepared::AppendTo, while WriteShort tries only the short writers
// and leaves other texts to its caller. Lookup, listing and suggestions read the same table, so an
// alias added to kNames reaches all three.
struct NameEntry {
  std::string_view name;
  Named named;
  bool listed;  // the name the lists show first for it
};

constexpr Named Words(Style style) { return {Kind::kWords, style}; }

// Every name of every conversion: the first of each is its own name, in the
// order of Style, then the str conversions.
constexpr NameEntry kNames[] = {
    {"snake", Words(Style::kSnake), true},
    {"snake_case", Words(Style::kSnake), false},
    {"kebab", Words(Style::kKebab), true},
    {"kebab-case", Words(Style::kKebab), false},
    {"constant", Words(Style::kConstant), true},
    {"CONSTANT_CASE", Words(Style::kConstant), false},
    {"SCREAMING_SNAKE_CASE", Words(Style::kConstant), false},
    {"camel", Words(Style::kCamel), true},
    {"camelCase", Words(Style::kCamel), false},
    {"lowerCamelCase", Words(Style::kCamel), false},
    {"pascal", Words(Style::kPascal), true},
    {"PascalCase", Words(Style::kPascal), false},
    {"UpperCamelCase", Words(Style::kPascal), false},
    {"train", Words(Style::kTrain), true},
    {"Train-Case", Words(Style::kTrain), false},
    {"title", Words(Style::kTitle), true},
    {"Title Case", Words(Style::kTitle), false},
    {"dot", Words(Style::kDot), true},
    {"dot.case", Words(Style::kDot), false},
    {"path", Words(Style::kPath), true},
    {"path/case", Words(Style::kPath), false},
    {"lower", Words(Style::kLower), true},
    {"lower case", Words(Style::kLower), false},
    {"upper", Words(Style::kUpper), true},
    {"UPPER CASE", Words(Style::kUpper), false},
    {"sentence", Words(Style::kSentence), true},
    {"Sentence case", Words(Style::kSentence), false},
    {"screaming-kebab", Words(Style::kScreamingKebab), true},
    {"cobol", Words(Style::kScreamingKebab), false},
    {"SCREAMING-KEBAB-CASE", Words(Style::kScreamingKebab), false},
    {"COBOL-CASE", Words(Style::kScreamingKebab), false},
    {"pascal-snake", Words(Style::kPascalSnake), true},
    {"ada", Words(Style::kPascalSnake), false},
    {"Pascal_Snake_Case", Words(Style::kPascalSnake), false},
    {"flat", Words(Style::kFlat), true},
    {"flatcase", Words(Style::kFlat), false},
    {"upper-flat", Words(Style::kUpperFlat), true},
    {"UPPERFLATCASE", Words(Style::kUpperFlat), false},
    {"studly", {Kind::kStudly, Style::kSnake}, true},
    {"ucwords", {Kind::kUCWords, Style::kSnake}, true},
    {"lcfirst", {Kind::kLCFirst, Style::kSnake}, true},
};

// Each conversion has exactly one listed name, and each style's comes in
// the order of Style.
static_assert([] {
  // Counts listed names, which for the styles must equal the enum's value at that point.
  // kUpperFlat is 15, so 16 styles and the three str conversions make 19, which is 15 + 4. A style
  // added after kUpperFlat needs both uses of it here changed.
  std::size_t listed = 0;
  for (const NameEntry& entry : kNames) {
    if (!entry.listed) continue;
    if (listed <= static_cast<std::size_t>(Style::kUpperFlat) &&
        (entry.named.kind != Kind::kWords ||
         static_cast<std::size_t>(entry.named.style) != listed)) {
      return false;
    }
    ++listed;
  }
  return listed == static_cast<std::size_t>(Style::kUpperFlat) + 4;
}());

// ASCII only and independent of the C locale; bytes of multibyte characters pass through
// unchanged.
constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
}

// The sizes are compared first because std::equal, given no end for b, would read a.size() bytes
// of it.
bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The edit distance of a and b, letter case aside.
std::size_t Distance(std::string_view a, std::string_view b) {
  // One row serves for the whole table: after round i, row[j] is the distance between the first i
  // bytes of a and the first j of b. "Snak" against "snake" gives 1, for the missing last byte.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs the previous round's value as
      // its diagonal.
      const std::size_t above = row[j];
      const std::size_t change = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Settles once what would otherwise be worked out for each text. A str conversion gets no word
// options; what was given is still kept for options().
std::shared_ptr<const internal::Prepared> Prepare(Named named, const Options& options, Use use) {
  auto prepared = std::make_shared<internal::Prepared>();
  prepared->named = named;
  prepared->given = options;
  prepared->use = use;
  prepared->keepsLetterless = use == Use::kKeys;
  if (named.kind == Kind::kWords) {
    styles::Options& words = prepared->words;
    // Affixes that were set win, even when set to nothing; only unset ones take the default for
    // the use.
    words.affixes = options.affixes ? *options.affixes : std::string(DefaultAffixes(use));
    words.separateNumbers = options.separateNumbers;
    words.joiner = options.joiner;
    words.acronyms = options.acronyms;
    words.locale = options.locale;
    words.stripMarks = options.stripMarks;
    // Judged on the settled words, not on the given options: a style made for keys with no options
    // still has affixes, so it is not plain and depends on plainShape for its short path.
    prepared->plain = words.affixes.empty() && !words.separateNumbers && !words.joiner &&
                      words.acronyms.empty() && words.locale == styles::Locale::kRoot &&
                      !words.stripMarks;
    prepared->plainShape = styles::internal::PlainShapeOf(named.style, words);
  }
  return prepared;
}

}  // namespace

// Affixes count as given once they are set, even to an empty string. MakeConversion uses this to
// refuse options that a str conversion would ignore.
bool Options::AnyGiven() const noexcept {
  return affixes || separateNumbers || joiner || !acronyms.empty() ||
         locale != styles::Locale::kRoot || stripMarks;
}

// The views point at literals, so they stay valid for the whole run. Plain text falls out of the
// switch and gets no affixes.
std::string_view DefaultAffixes(Use use) noexcept {
  switch (use) {
    case Use::kText:
      break;
    case Use::kIdentifiers:
      return "_";
    case Use::kKeys:
      return "_$@#";
  }
  return {};
}

// An exact match wins at once. Otherwise "CAMELCASE" still finds camel through "camelCase".
std::optional<Named> Lookup(std::string_view name) noexcept {
  for (const NameEntry& entry : kNames) {
    if (name == entry.name) return entry.named;
  }
  // In another letter case, only where every name that matches so agrees.
  std::optional<Named> found;
  for (const NameEntry& entry : kNames) {
    if (!EqualIgnoringCase(name, entry.name)) continue;
    // Aliases of one conversion may both match; two different conversions make the name ambiguous
    // and the result empty, rather than letting table order decide. No two names in the table now
    // differ by case alone, so this matters when names are added.
    if (found && !(*found == entry.named)) return std::nullopt;
    found = entry.named;
  }
  return found;
}

std::string_view NameOf(Named named) noexcept {
  for (const NameEntry& entry : kNames) {
    // The style is compared for word conversions only; the str entries carry kSnake merely to fill
    // the field.
    if (entry.listed && entry.named.kind == named.kind &&
        (named.kind != Kind::kWords || entry.named.style == named.style)) {
      return entry.name;
    }
  }
  return kNames[0].name;  // not reached: every conversion has a listed name
}

std::string NameList() {
  std::string list;
  for (const NameEntry& entry : kNames) {
    if (!entry.listed) continue;
    if (!list.empty()) list += ", ";
    list += entry.name;
  }
  return list;
}

// Every alias is a candidate, not just the listed names, and on a tie the earlier entry stays
// because the comparison is strict. "kebob" is one change from "kebab", so that is what it
// suggests.
std::string UnknownStyleMessage(std::string_view name) {
  std::string_view nearest = kNames[0].name;
  std::size_t best = Distance(name, nearest);
  for (const NameEntry& entry : kNames) {
    if (const std::size_t distance = Distance(name, entry.name); distance < best) {
      best = distance;
      nearest = entry.name;
    }
  }
  return "unknown style " + Quoted(name) + "; did you mean " + Quoted(nearest) +
         "? Styles: " + NameList();
}

// Matched exactly, so "TR" is unknown. An empty name is the root locale, which differs from the
// empty result for an unknown one.
std::optional<styles::Locale> LocaleNamed(std::string_view name) noexcept {
  if (name.empty()) return styles::Locale::kRoot;
  if (name == "tr") return styles::Locale::kTr;
  if (name == "az") return styles::Locale::kAz;
  if (name == "lt") return styles::Locale::kLt;
  return std::nullopt;
}

std::string UnknownLocaleMessage(std::string_view name) {
  return "unknown locale " + Quoted(name) + " (tr, az or lt)";
}

// Well-formed text comes back byte for byte, so a caller can compare the result with its input to
// test it, as the renamer does.
std::string WellFormed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const caseconv::utf8::Decoded decoded = caseconv::utf8::DecodeAt(text, i);
    // A width of 1 tells a bad byte from a real U+FFFD, which takes three bytes and is copied.
    // "a\xFFb" thus grows from 3 bytes to 5.
    if (decoded.codePoint == caseconv::utf8::kReplacement && decoded.width == 1 &&
        static_cast<unsigned char>(text[i]) >= 0x80) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(i, decoded.width));
    }
    i += decoded.width;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const caseconv::utf8::Decoded decoded = caseconv::utf8::DecodeAt(text, i);
    const bool illFormed = decoded.codePoint == caseconv::utf8::kReplacement && decoded.width == 1;
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || illFormed) {
      // An ill-formed byte shows as what it reads as.
      const unsigned value = illFormed ? 0xFFFD : c;
      quoted += "\\u";
      // Four hex digits, highest first: 0x0A gives 0, 0, 0, a, and 0xFFFD gives fffd.
      for (int shift = 12; shift >= 0; shift -= 4) quoted += kHex[(value >> shift) & 15];
    } else {
      quoted.append(text.substr(i, decoded.width));
    }
    i += decoded.width;
  }
  quoted += '"';
  return quoted;
}

namespace internal {

// ASCII bytes are tested without decoding, and the first letter ends the scan. "_id" has one;
// "_12" and an empty text have none.
bool HasLetter(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (AsciiLower(static_cast<char>(c)) >= 'a' && AsciiLower(static_cast<char>(c)) <= 'z') {
        return true;
      }
      ++i;
      continue;
    }
    const caseconv::utf8::Decoded decoded = caseconv::utf8::DecodeAt(text, i);
    switch (caseconv::unicode::KindOf(decoded.codePoint)) {
      case caseconv::unicode::Kind::kUpper:
      case caseconv::unicode::Kind::kLower:
      case caseconv::unicode::Kind::kTitle:
      case caseconv::unicode::Kind::kOtherLetter:
        return true;
      default:
        break;
    }
    i += decoded.width;
  }
  return false;
}

// Adds to what `out` already holds and never clears it. A key without a letter, such as "_12", is
// copied before any style sees it.
void Prepared::AppendTo(std::string& out, std::string_view text) const {
  if (keepsLetterless && !HasLetter(text)) {
    out.append(text);
    return;
  }
  // The code the library runs on a cache miss: names from a stream are not
  // worth remembering for the process's life.
  bool wordStart = true;
  switch (named.kind) {
    case Kind::kWords:
      // When this returns false, the general path below converts the whole text, so it must have
      // added nothing to `out`.
      if (plainShape &&
          styles::internal::AppendIfShortPlain(out, text, *plainShape, words.affixes)) {
        return;
      }
      styles::AppendTo(out, text, named.style, words);
      return;
    case Kind::kStudly:
      str::internal::AppendStudly(out, text, wordStart);
      return;
    case Kind::kUCWords:
      str::internal::AppendTitleCaseWords(out, text, wordStart);
      return;
    case Kind::kLCFirst: {
      // Marks where this text begins, so that the lowering applies to it and not to earlier
      // output.
      const std::size_t from = out.size();
      out.append(text);
      str::internal::LowerFirstAt(out, from);
      return;
    }
  }
}

// The reference holds only while the conversion, or another owner of the same Prepared, is alive.
const Prepared& PreparedOf(const Conversion& conversion) noexcept { return *conversion.prepared_; }

}  // namespace internal

Conversion::Conversion(Style style, const Options& options, Use use)
    : prepared_(Prepare(Words(style), options, use)) {}

// Does not refuse word options for a str conversion; that check is made in MakeConversion.
Conversion::Conversion(Named named, const Options& options, Use use)
    : prepared_(Prepare(named, options, use)) {}

Conversion::Conversion(std::shared_ptr<const internal::Prepared> prepared) noexcept
    : prepared_(std::move(prepared)) {}

Named Conversion::named() const noexcept { return prepared_->named; }
Use Conversion::use() const noexcept { return prepared_->use; }
// These are the options as passed, while styleOptions() has them settled: for keys with no affixes
// given, they are unset here and "_$@#" there.
const Options& Conversion::options() const noexcept { return prepared_->given; }
const styles::Options& Conversion::styleOptions() const noexcept { return prepared_->words; }

Conversion Conversion::ForUse(Use use) const {
  if (use == prepared_->use) return *this;
  // Starts from the given options, not the settled ones, so that default affixes follow the new
  // use while explicit ones carry over. From the settled ones, the old use's defaults would pass
  // for explicit.
  return Conversion(Prepare(prepared_->named, prepared_->given, use));
}

void Conversion::AppendTo(std::string& out, std::string_view text) const {
  prepared_->AppendTo(out, text);
}

std::string Conversion::operator()(std::string_view text) const {
  std::string out;
  prepared_->AppendTo(out, text);
  return out;
}

// Converts the whole text and compares, so a text is in the style when conversion leaves it as it
// is.
bool Conversion::Is(std::string_view text) const {
  std::string out;
  prepared_->AppendTo(out, text);
  return out == text;
}

// A null result means the short path does not apply and the caller has to convert another way, for
// example with AppendTo. That includes letterless keys, which are not copied here.
char* Conversion::WriteShort(char* to, std::string_view text) const noexcept {
  const internal::Prepared& prepared = *prepared_;
  if (prepared.named.kind != Kind::kWords || text.size() > styles::internal::kShortText) {
    return nullptr;
  }
  if (prepared.keepsLetterless && !internal::HasLetter(text)) return nullptr;
  // Plain implies no affixes, so this writer is not given them; the one below is.
  if (prepared.plain) return styles::internal::WriteShortPlain(to, text, prepared.named.style);
  if (!prepared.plainShape) return nullptr;
  return styles::internal::WriteIfShortPlainAffixed(to, text, *prepared.plainShape,
                                                    prepared.words.affixes);
}

std::size_t Conversion::WriteRoom(std::size_t textSize) noexcept {
  // Twice the text leaves room for one extra byte beside each of its own: 10 bytes ask for 20 plus
  // kStoreSlack.
  return 2 * textSize + caseconv::base::kStoreSlack;
}

// `error` is written only on failure and otherwise left as it was, so success is judged by the
// returned value.
std::optional<Conversion> MakeConversion(std::string_view name, const Options& options, Use use,
                                         std::string& error) {
  const std::optional<Named> named = Lookup(name);
  if (!named) {
    error = UnknownStyleMessage(name);
    return std::nullopt;
  }
  if (named->kind != Kind::kWords && options.AnyGiven()) {
    error = "the options are for the word styles, not " + Quoted(name);
    return std::nullopt;
  }
  return Conversion(*named, options, use);
}

}  // namespace formats
