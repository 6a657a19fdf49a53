#include "cli/line_converter.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/write_all.hpp"
#include "str/conversion.hpp"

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

bool ParseStyle(std::string_view name, Style& style) {
  if (name == "studly")
    style = Style::kStudly;
  else if (name == "camel")
    style = Style::kCamel;
  else if (name == "ucwords")
    style = Style::kUCWords;
  else if (name == "lcfirst")
    style = Style::kLCFirst;
  else
    return false;
  return true;
}

LineConverter::LineConverter(Style style, char terminator, int outputFd)
    : style_(style), terminator_(terminator), outputFd_(outputFd), input_(kCarryRoom + kBlockSize) {
  output_.reserve(2 * kBlockSize);
  StartLine();
}

void LineConverter::StartLine() noexcept {
  lineStart_ = output_.size();
  wordStart_ = true;
  lowerPending_ = style_ == Style::kCamel || style_ == Style::kLCFirst;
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
      ConvertPiece({readAt - carried_, carried_});
      carried_ = 0;
      EndLine(false);
      return error;
    }
    if (got == 0) break;
    std::string_view text(readAt - carried_, carried_ + static_cast<std::size_t>(got));
    for (const void* end = nullptr;
         (end = std::memchr(text.data(), terminator_, text.size())) != nullptr;) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
      ConvertPiece(text.substr(0, length));
      EndLine(true);
      text.remove_prefix(length + 1);
    }
    const std::size_t now = ConvertibleNow(text);
    ConvertPiece(text.substr(0, now));
    carried_ = text.size() - now;
    std::memmove(readAt - carried_, text.data() + now, carried_);
  }
  ConvertPiece({readAt - carried_, carried_});
  carried_ = 0;
  EndLine(false);
  return 0;
}

void LineConverter::ConvertPiece(std::string_view piece) {
  if (piece.empty()) return;
  // The same code the library runs on a cache miss, without the caches.
  switch (style_) {
    case Style::kStudly:
      str::detail::AppendStudly(output_, piece, wordStart_);
      break;
    case Style::kCamel:
      str::detail::AppendStudly(output_, piece, wordStart_);
      LowerFirstIfKnown(false);
      break;
    case Style::kUCWords:
      str::detail::AppendTitleCaseWords(output_, piece, wordStart_);
      break;
    case Style::kLCFirst:
      output_.append(piece);
      LowerFirstIfKnown(false);
      break;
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

void LineConverter::EndLine(bool terminated) {
  LowerFirstIfKnown(true);
  if (terminated) output_.push_back(terminator_);
  StartLine();
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::AbandonLine() noexcept {
  output_.resize(lineStart_);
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
