#include "cli/line_converter.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/utf8.hpp"
#include "base/write_all.hpp"
#include "str/internal/core.hpp"
#include "styles/internal/segment.hpp"

namespace cli {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;
// A piece is cut at a code point boundary, and one is always found among the
// last four positions of a piece, so at most four bytes wait for the next read.
constexpr std::size_t kCarryRoom = 4;
// In the word styles, a run of word characters longer than this is cut
// where the bytes before the cut are settled, and converted.
constexpr std::size_t kLongestRunHeld = std::size_t{1} << 12;

// How much of `rest`, the unterminated end of what has been read, can be
// converted now: up to the last position where a code point starts, or all
// of it when it ends in ASCII (which always ends a code point).
std::size_t ConvertibleNow(std::string_view rest) {
  if (rest.empty() || static_cast<unsigned char>(rest.back()) < 0x80) return rest.size();
  for (std::size_t pos = rest.size() - 1; pos > 0; --pos) {
    if (caseconv::utf8::IsCodePointBoundary(rest, pos)) return pos;
  }
  return 0;
}

}  // namespace

using Kind = Conversion::Kind;

// Whether lines must be converted one by one: the word styles join a line's
// words, and lcfirst lowers the first code point of each line.
bool IsLineConversion(Conversion conversion) {
  return conversion.kind != Kind::kStudly && conversion.kind != Kind::kUCWords;
}

LineConverter::LineConverter(Conversion conversion, const styles::Options& words, char terminator,
                             int outputFd)
    : conversion_(conversion),
      words_(words),
      acronyms_(words.acronyms),
      shape_(styles::internal::ShapeOf(conversion.style, words, &acronyms_)),
      terminator_(terminator),
      outputFd_(outputFd),
      input_(kCarryRoom + kBlockSize) {
  output_.reserve(2 * kBlockSize);
  StartLine();
}

void LineConverter::StartLine() noexcept {
  lineStart_ = output_.size();
  wordStart_ = true;
  lowerPending_ = conversion_.kind == Kind::kLCFirst;
  pending_.clear();
  searched_ = 0;
  progress_ = {};
  leadingAffixes_ = !words_.affixes.empty();
  stripper_ = styles::internal::MarkStripper(words_.locale);
  affixRun_ = styles::internal::kNoRun;
  affixScanned_ = 0;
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
    if (!IsLineConversion(conversion_)) {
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
  switch (conversion_.kind) {
    case Kind::kStudly:
      str::internal::AppendStudly(output_, piece, wordStart_);
      break;
    case Kind::kUCWords:
      str::internal::AppendTitleCaseWords(output_, piece, wordStart_);
      break;
    case Kind::kLCFirst:
      output_.append(piece);
      LowerFirstIfKnown(false);
      break;
    case Kind::kWords:
      pending_.append(CopyLeadingAffixes(StripMarks(piece, false)));
      ConvertSettledWords();
      break;
  }
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::ConvertLines(std::string_view lines) {
  if (lines.empty()) return;
  const std::size_t before = output_.size();
  if (conversion_.kind == Kind::kStudly) {
    str::internal::AppendStudly(output_, lines, wordStart_);
  } else {
    str::internal::AppendTitleCaseWords(output_, lines, wordStart_);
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
  str::internal::LowerFirstAt(output_, lineStart_);
  lowerPending_ = false;
}

void LineConverter::ConvertSettledWords() {
  std::string_view words = pending_;
  // A last CR may turn out to be the first half of a CR LF terminator.
  if (terminator_ == '\n' && !words.empty() && words.back() == '\r') words.remove_suffix(1);
  // A run of affixes at the end may be the line's last, kept as it is.
  if (!words_.affixes.empty()) {
    affixRun_ = styles::internal::TrailingAffixRun(words, words_.affixes, affixScanned_, affixRun_);
    affixScanned_ = words.size();
    if (affixRun_ != styles::internal::kNoRun) words = words.substr(0, affixRun_);
  }
  // Up to where nothing that follows can change the conversion: after the
  // last separator, or inside a long run of word characters. A separator
  // may begin up to three bytes before where the last search stopped, if
  // its bytes were not all there yet.
  const std::size_t from = searched_ > 3 ? searched_ - 3 : 0;
  std::size_t convert = styles::internal::ConvertiblePrefix(words, progress_, from);
  if (words.size() - convert > kLongestRunHeld) {
    convert += styles::internal::CutInRun(words.substr(convert));
  }
  searched_ = words.size();
  if (convert == 0) return;
  // With acronyms, a short word at the end waits to be judged whole.
  convert =
      styles::internal::AppendWords(output_, words.substr(0, convert), shape_, progress_, true);
  pending_.erase(0, convert);
  searched_ -= std::min(searched_, convert);
  if (!words_.affixes.empty()) {
    affixScanned_ -= convert;
    if (affixRun_ != styles::internal::kNoRun) affixRun_ -= convert;
  }
}

std::string_view LineConverter::StripMarks(std::string_view piece, bool lineEnds) {
  if (!words_.stripMarks) return piece;
  stripped_.clear();
  stripper_.Append(stripped_, piece);
  if (lineEnds) stripper_.Finish(stripped_);
  return stripped_;
}

std::string_view LineConverter::CopyLeadingAffixes(std::string_view piece) {
  if (!leadingAffixes_) return piece;
  const std::size_t leading = styles::internal::LeadingAffixes(piece, words_.affixes);
  output_.append(piece.substr(0, leading));
  if (leading < piece.size()) leadingAffixes_ = false;
  return piece.substr(leading);
}

void LineConverter::FinishLine(std::string_view rest, bool terminated) {
  if (conversion_.kind == Kind::kWords) {
    // A line read whole is converted where it lies; only one that began in
    // an earlier read goes through pending_.
    std::string_view line = CopyLeadingAffixes(StripMarks(rest, true));
    const bool pending = !pending_.empty();
    if (pending) {
      pending_.append(line);
      line = pending_;
    }
    // In a line that ends in CR LF, the CR belongs to the terminator.
    const bool crlf = terminated && terminator_ == '\n' && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    std::string_view trailing;
    if (!words_.affixes.empty()) {
      std::size_t run = pending ? styles::internal::TrailingAffixRun(line, words_.affixes,
                                                                     affixScanned_, affixRun_)
                                : styles::internal::TrailingAffixRun(line, words_.affixes);
      if (run != styles::internal::kNoRun) {
        trailing = line.substr(run);
        line = line.substr(0, run);
      }
    }
    styles::internal::AppendWords(output_, line, shape_, progress_, false);
    output_.append(trailing);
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
  if (const int error = caseconv::base::WriteAll(outputFd_, {output_.data(), ready}); error != 0) {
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
