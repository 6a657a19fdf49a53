#include "styles/styles.hpp"

#include <algorithm>
#include <optional>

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

bool AllDefault(const Options& options) noexcept {
  return options.affixes.empty() && !options.joiner && !options.separateNumbers &&
         options.acronyms.empty() && options.locale == Locale::kRoot && !options.stripMarks;
}

// Writes the conversion of a short text to `to` (room for
// 2 * text.size() + kStoreSlack bytes) where the plain writers serve it: a
// short plain-ASCII text (its middle, with affixes) and the options they
// take (affixes, numbers, a one-byte joiner). Returns the end, or nullptr,
// having written nothing that counts. Inline in each overload, as a call
// costs a tenth of converting a short identifier.
inline char* WriteShort(char* to, std::string_view text, Style style, const Options* options) {
  if (options == nullptr || AllDefault(*options)) return internal::WriteShortPlain(to, text, style);
  if (text.size() > internal::kShortText) return nullptr;
  const std::optional<internal::Shape> shape = internal::PlainShapeOf(style, *options);
  if (!shape) return nullptr;
  return internal::WriteIfShortPlainAffixed(to, text, *shape, options->affixes);
}

// AppendTo through WriteShort, straight into out's storage; false (out
// unchanged) where it does not serve.
inline bool AppendShort(std::string& out, std::string_view text, Style style,
                        const Options* options) {
  if (text.size() > internal::kShortText) return false;
  bool written = false;
  caseconv::base::AppendWritten(out, 2 * text.size() + caseconv::base::kStoreSlack,
                                [&](char* begin, char*) {
                                  char* const end = WriteShort(begin, text, style, options);
                                  written = end != nullptr;
                                  return written ? end : begin;
                                });
  return written;
}

// Everything else: the code-point segmentation.
void AppendGeneral(std::string& out, std::string_view text, Style style, const Options* options) {
  internal::Progress progress;
  if (options == nullptr || AllDefault(*options)) {
    internal::AppendWords(out, text, internal::ShapeOf(style), progress, false);
    return;
  }
  std::string stripped;
  if (options->stripMarks) text = Stripped(text, options->locale, stripped);
  const internal::Acronyms acronyms(options->acronyms);
  AppendParts(out, SplitAffixes(text, options->affixes),
              internal::ShapeOf(style, *options, &acronyms));
}

// A short result is written to the stack first, so it is allocated at its
// exact size, or not at all when it fits the string's own buffer.
std::string ConvertWith(std::string_view text, Style style, const Options* options) {
  char buffer[internal::kShortRoom];
  if (const char* const end = WriteShort(buffer, text, style, options)) {
    return {buffer, static_cast<std::size_t>(end - buffer)};
  }
  std::string out;
  AppendGeneral(out, text, style, options);
  return out;
}

}  // namespace

void AppendTo(std::string& out, std::string_view text, Style style) {
  if (!AppendShort(out, text, style, nullptr)) AppendGeneral(out, text, style, nullptr);
}

void AppendTo(std::string& out, std::string_view text, Style style, const Options& options) {
  if (!AppendShort(out, text, style, &options)) AppendGeneral(out, text, style, &options);
}

std::string Convert(std::string_view text, Style style) {
  return ConvertWith(text, style, nullptr);
}

std::string Convert(std::string_view text, Style style, const Options& options) {
  return ConvertWith(text, style, &options);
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
