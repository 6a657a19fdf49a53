#include "cli/line_converter.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "io/write_all.hpp"
#include "str/conversion.hpp"
#include "styles/pieces.hpp"

namespace cli {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;
// A piece is cut at a code point boundary, and one is always found among the
// last four positions of a piece, so at most four bytes wait for the next read.
constexpr std::size_t kCarryRoom = 4;

// How much of `rest`, the unterminated end of what has been read, can be
// converted now: up to the last position where a code point starts, or all
// of it when it ends in ASCII (which always ends a code point).
std::size_t ConvertibleNow(std::string_view rest) {
  if (rest.empty() || static_cast<unsigned char>(rest.back()) < 0x80) return rest.size();
  for (std::size_t pos = rest.size() - 1; pos > 0; --pos) {
    if (str::detail::IsCodePointBoundary(rest, pos)) return pos;
  }
  return 0;
}

}  // namespace

constexpr std::pair<std::string_view, Style> kStyleNames[] = {
    {"snake", Style::kSnake},     {"kebab", Style::kKebab},   {"constant", Style::kConstant},
    {"camel", Style::kCamel},     {"pascal", Style::kPascal}, {"train", Style::kTrain},
    {"title", Style::kTitle},     {"studly", Style::kStudly}, {"ucwords", Style::kUCWords},
    {"lcfirst", Style::kLCFirst},
};

bool IsWordStyle(Style style) {
  return style != Style::kStudly && style != Style::kUCWords && style != Style::kLCFirst;
}

styles::Style WordStyle(Style style) {
  switch (style) {
    case Style::kSnake:
      return styles::Style::kSnake;
    case Style::kKebab:
      return styles::Style::kKebab;
    case Style::kConstant:
      return styles::Style::kConstant;
    case Style::kCamel:
      return styles::Style::kCamel;
    case Style::kPascal:
      return styles::Style::kPascal;
    case Style::kTrain:
      return styles::Style::kTrain;
    default:
      return styles::Style::kTitle;
  }
}

// Whether lines must be converted one by one: the word styles join a line's
// words, and lcfirst lowers the first code point of each line.
bool IsLineStyle(Style style) { return style != Style::kStudly && style != Style::kUCWords; }

bool ParseStyle(std::string_view name, Style& style) {
  for (const auto& [known, value] : kStyleNames) {
    if (name == known) {
      style = value;
      return true;
    }
  }
  return false;
}

LineConverter::LineConverter(Style style, char terminator, int outputFd)
    : style_(style), terminator_(terminator), outputFd_(outputFd), input_(kCarryRoom + kBlockSize) {
  output_.reserve(2 * kBlockSize);
  StartLine();
}

void LineConverter::StartLine() noexcept {
  lineStart_ = output_.size();
  wordStart_ = true;
  lowerPending_ = style_ == Style::kLCFirst;
  pending_.clear();
  searched_ = 0;
  afterWord_ = false;
}

int LineConverter::ConvertAll(int fd, bool mayBlock) {
  char* const readAt = input_.data() + kCarryRoom;
  for (;;) {
    if (mayBlock) Flush();
    const ssize_t got = ::read(fd, readAt, kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // A partial line is not glued to the next file's first.
      FinishLine({readAt - carried_, carried_}, false);
      carried_ = 0;
      return error;
    }
    if (got == 0) break;
    std::string_view text(readAt - carried_, carried_ + static_cast<std::size_t>(got));
    if (!IsLineStyle(style_)) {
      // Studly and UCWords treat the terminator as a separator they keep, so
      // every line starts a word and a block of lines converts as one text.
      const std::size_t now = ConvertibleNow(text);
      ConvertLines(text.substr(0, now));
      carried_ = text.size() - now;
      std::memmove(readAt - carried_, text.data() + now, carried_);
      continue;
    }
    for (const void* end = nullptr;
         (end = std::memchr(text.data(), terminator_, text.size())) != nullptr;) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
      FinishLine(text.substr(0, length), true);
      text.remove_prefix(length + 1);
    }
    const std::size_t now = ConvertibleNow(text);
    ConvertPiece(text.substr(0, now));
    carried_ = text.size() - now;
    std::memmove(readAt - carried_, text.data() + now, carried_);
  }
  FinishLine({readAt - carried_, carried_}, false);
  carried_ = 0;
  return 0;
}

void LineConverter::ConvertPiece(std::string_view piece) {
  if (piece.empty()) return;
  // The same code the library runs on a cache miss, without the caches.
  switch (style_) {
    case Style::kStudly:
      str::detail::AppendStudly(output_, piece, wordStart_);
      break;
    case Style::kUCWords:
      str::detail::AppendTitleCaseWords(output_, piece, wordStart_);
      break;
    case Style::kLCFirst:
      output_.append(piece);
      LowerFirstIfKnown(false);
      break;
    default:
      pending_.append(piece);
      ConvertSettledWords();
      break;
  }
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::ConvertLines(std::string_view lines) {
  if (lines.empty()) return;
  const std::size_t before = output_.size();
  if (style_ == Style::kStudly) {
    str::detail::AppendStudly(output_, lines, wordStart_);
  } else {
    str::detail::AppendTitleCaseWords(output_, lines, wordStart_);
  }
  // Terminators convert to themselves and nothing else converts to one, so
  // the last one written ends the last complete line.
  if (const void* last = ::memrchr(output_.data() + before, terminator_, output_.size() - before)) {
    lineStart_ = static_cast<std::size_t>(static_cast<const char*>(last) - output_.data()) + 1;
  }
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::LowerFirstIfKnown(bool lineEnded) {
  // Lowering reads at most four bytes of the line's output; until they are
  // there, or the line has ended, the bytes it may change stay unwritten.
  if (!lowerPending_ || (!lineEnded && output_.size() - lineStart_ < 4)) return;
  str::detail::LowerFirstAt(output_, lineStart_);
  lowerPending_ = false;
}

void LineConverter::ConvertSettledWords() {
  std::string_view words = pending_;
  // A last CR may turn out to be the first half of a CR LF terminator.
  if (terminator_ == '\n' && !words.empty() && words.back() == '\r') words.remove_suffix(1);
  // Only up to the last separator: what follows it may continue a word. A
  // separator may begin up to three bytes before where the last search
  // stopped, if its bytes were not all there yet.
  const std::size_t from = searched_ > 3 ? searched_ - 3 : 0;
  const std::size_t convert = styles::detail::ConvertiblePrefix(words, from);
  searched_ = words.size();
  if (convert == 0) return;
  styles::detail::AppendWords(output_, words.substr(0, convert), WordStyle(style_), afterWord_);
  pending_.erase(0, convert);
  searched_ -= std::min(searched_, convert);
}

void LineConverter::FinishLine(std::string_view rest, bool terminated) {
  if (IsWordStyle(style_)) {
    // A line read whole is converted where it lies; only one that began in
    // an earlier read goes through pending_.
    std::string_view line = rest;
    if (!pending_.empty()) {
      pending_.append(rest);
      line = pending_;
    }
    // In a line that ends in CR LF, the CR belongs to the terminator.
    const bool crlf = terminated && terminator_ == '\n' && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    styles::detail::AppendWords(output_, line, WordStyle(style_), afterWord_);
    if (crlf) output_.push_back('\r');
  } else {
    ConvertPiece(rest);
    LowerFirstIfKnown(true);
  }
  if (terminated) output_.push_back(terminator_);
  StartLine();
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::AbandonLine() noexcept {
  output_.resize(lineStart_);
  pending_.clear();
  carried_ = 0;
  StartLine();
}

void LineConverter::Flush() {
  const std::size_t ready = lowerPending_ ? lineStart_ : output_.size();
  if (const int error = caseconv::io::WriteAll(outputFd_, {output_.data(), ready}); error != 0) {
    throw WriteError{error};
  }
  output_.erase(0, ready);
  lineStart_ -= std::min(lineStart_, ready);
  // Give back the memory of an unusually large conversion.
  if (output_.capacity() > 4 * kBlockSize && output_.size() < kBlockSize) {
    std::string kept;
    kept.reserve(2 * kBlockSize);
    kept = output_;
    output_.swap(kept);
  }
}

}  // namespace cli
