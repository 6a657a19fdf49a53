#include "styles/styles.hpp"

#include <algorithm>

#include "base/append_written.hpp"
#include "styles/internal/affixes.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/segment.hpp"
#include "styles/internal/shapes.hpp"
#include "styles/internal/strip_marks.hpp"

namespace styles {

namespace {

// Text split into a leading run of affixes, the middle and a trailing run;
// a text of affixes only is all leading.
struct Affixed {
  std::string_view leading;
  std::string_view middle;
  std::string_view trailing;
};

Affixed SplitAffixes(std::string_view text, std::string_view affixes) noexcept {
  if (affixes.empty()) return {{}, text, {}};
  const auto [begin, end] = internal::FindAffixRuns(text, affixes);
  return {text.substr(0, begin), text.substr(begin, end - begin), text.substr(end)};
}

// Text with its marks stripped, written to `storage`.
std::string_view Stripped(std::string_view text, Locale locale, std::string& storage) {
  internal::MarkStripper stripper(locale);
  stripper.Append(storage, text);
  stripper.Finish(storage);
  return storage;
}

void AppendParts(std::string& out, const Affixed& parts, const internal::Shape& shape) {
  out.append(parts.leading);
  internal::Progress progress;
  internal::AppendWords(out, parts.middle, shape, progress, false);
  out.append(parts.trailing);
}

// Convert without options; inline in both overloads, as a call costs a
// tenth of converting a short identifier.
inline std::string ConvertPlain(std::string_view text, Style style) {
  // A short plain-ASCII text is written to the stack first, so the result is
  // allocated at its exact size, or not at all when it is short.
  if (text.size() <= internal::kShortText) {
    char buffer[2 * internal::kShortText + caseconv::base::kStoreSlack];
    bool afterWord = false;
    if (const char* const end =
            internal::WriteIfShortPlain(buffer, text, internal::ShapeOf(style), afterWord)) {
      return {buffer, static_cast<std::size_t>(end - buffer)};
    }
  }
  std::string out;
  AppendTo(out, text, style);
  return out;
}

}  // namespace

void AppendTo(std::string& out, std::string_view text, Style style) {
  internal::Progress progress;
  internal::AppendWords(out, text, internal::ShapeOf(style), progress, false);
}

void AppendTo(std::string& out, std::string_view text, Style style, const Options& options) {
  std::string stripped;
  if (options.stripMarks) text = Stripped(text, options.locale, stripped);
  const internal::Acronyms acronyms(options.acronyms);
  AppendParts(out, SplitAffixes(text, options.affixes),
              internal::ShapeOf(style, options, &acronyms));
}

std::string Convert(std::string_view text, Style style) { return ConvertPlain(text, style); }

std::string Convert(std::string_view text, Style style, const Options& options) {
  if (options.affixes.empty() && !options.joiner && !options.separateNumbers &&
      options.acronyms.empty() && options.locale == Locale::kRoot && !options.stripMarks) {
    return ConvertPlain(text, style);
  }
  // The options the plain writers serve (affixes, numbers, a one-byte
  // joiner): as without options, a short plain-ASCII middle on the stack.
  if (options.acronyms.empty() && options.locale == Locale::kRoot && !options.stripMarks) {
    const internal::Shape shape = internal::ShapeOf(style, options);
    if (text.size() <= internal::kShortText && internal::PlainWritersFit(shape)) {
      // The affixes and the middle's conversion fit the buffer: the middle
      // takes at most twice its size, the affixes once theirs.
      const Affixed parts = SplitAffixes(text, options.affixes);
      char buffer[2 * internal::kShortText + caseconv::base::kStoreSlack];
      char* const middle = std::copy(parts.leading.begin(), parts.leading.end(), buffer);
      bool afterWord = false;
      if (char* const end = internal::WriteIfShortPlain(middle, parts.middle, shape, afterWord)) {
        const char* const last = std::copy(parts.trailing.begin(), parts.trailing.end(), end);
        return {buffer, static_cast<std::size_t>(last - buffer)};
      }
    }
  }
  std::string out;
  AppendTo(out, text, style, options);
  return out;
}

std::vector<std::string_view> Words(std::string_view text, const Options& options) {
  std::vector<std::string_view> words;
  internal::CollectWords(SplitAffixes(text, options.affixes).middle,
                         internal::ShapeOf(Style::kSnake, options), words);
  return words;
}

bool Is(std::string_view text, Style style, const Options& options) {
  return Convert(text, style, options) == text;
}

std::string Snake(std::string_view text) { return Convert(text, Style::kSnake); }
std::string Kebab(std::string_view text) { return Convert(text, Style::kKebab); }
std::string Constant(std::string_view text) { return Convert(text, Style::kConstant); }
std::string Camel(std::string_view text) { return Convert(text, Style::kCamel); }
std::string Pascal(std::string_view text) { return Convert(text, Style::kPascal); }
std::string Train(std::string_view text) { return Convert(text, Style::kTrain); }
std::string Title(std::string_view text) { return Convert(text, Style::kTitle); }
std::string Dot(std::string_view text) { return Convert(text, Style::kDot); }
std::string Path(std::string_view text) { return Convert(text, Style::kPath); }
std::string Lower(std::string_view text) { return Convert(text, Style::kLower); }
std::string Upper(std::string_view text) { return Convert(text, Style::kUpper); }
std::string Sentence(std::string_view text) { return Convert(text, Style::kSentence); }
std::string ScreamingKebab(std::string_view text) { return Convert(text, Style::kScreamingKebab); }
std::string PascalSnake(std::string_view text) { return Convert(text, Style::kPascalSnake); }
std::string Flat(std::string_view text) { return Convert(text, Style::kFlat); }
std::string UpperFlat(std::string_view text) { return Convert(text, Style::kUpperFlat); }

}  // namespace styles
