#include "styles/styles.hpp"

#include "base/append_written.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/segment.hpp"
#include "styles/internal/shapes.hpp"

namespace styles {

void AppendTo(std::string& out, std::string_view text, Style style) {
  internal::Progress progress;
  internal::AppendWords(out, text, style, progress, false);
}

std::string Convert(std::string_view text, Style style) {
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
