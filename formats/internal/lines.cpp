#include "formats/internal/lines.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/append_written.hpp"
#include "base/utf8.hpp"
#include "str/internal/core.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/segment.hpp"

namespace formats::internal {
namespace {

// In the word styles, a run of word characters longer than this is cut
// where the bytes before the cut are settled, and converted.
constexpr std::size_t kLongestRunHeld = std::size_t{1} << 12;
// A code point is at most this long: a piece's cut-short last one is
// completed from so many bytes of the next.
constexpr std::size_t kLongestCodePoint = 4;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// Whether lines must be converted one by one: the word styles join a line's
// words, and lcfirst lowers the first code point of each line.
bool IsLineConversion(Kind kind) { return kind != Kind::kStudly && kind != Kind::kUCWords; }

}  // namespace

LineConverter::LineConverter(Conversion conversion, const Lines& settings)
    : conversion_(std::move(conversion)),
      prepared_(PreparedOf(conversion_)),
      words_(prepared_.words),
      acronyms_(words_.acronyms),
      shape_(styles::internal::ShapeOf(prepared_.named.style, words_, &acronyms_)),
      terminator_(settings.terminator),
      plainLines_(prepared_.named.kind == Kind::kWords && words_.affixes.empty() &&
                  !words_.stripMarks && styles::internal::PlainWritersFit(shape_)) {
  StartLine();
}

void LineConverter::Begin(std::string& out) {
  output_ = &out;
  lineStart_ = out.size();
  // What waited for the line's first code point goes out now, to change still.
  out.append(held_);
  held_.clear();
}

void LineConverter::End() {
  if (lowerPending_) {
    held_.assign(*output_, lineStart_);
    output_->resize(lineStart_);
  }
  output_ = nullptr;
}

// Inline: it runs once a line.
[[gnu::always_inline]] inline void LineConverter::StartLine() noexcept {
  if (output_ != nullptr) lineStart_ = output_->size();
  atLineStart_ = true;
  wordStart_ = true;
  lowerPending_ = prepared_.named.kind == Kind::kLCFirst;
  pending_.clear();
  searched_ = 0;
  progress_ = {};
  leadingAffixes_ = !words_.affixes.empty();
  stripper_ = styles::internal::MarkStripper(words_.locale);
  affixRun_ = styles::internal::kNoRun;
  affixScanned_ = 0;
}

bool LineConverter::Feed(std::string_view piece, std::string& out) {
  Begin(out);
  // A byte order mark at the input's start is copied as it is, never read
  // as part of the first line's name; bytes that only begin like one are
  // input.
  while (markSeen_ < kByteOrderMark.size() && !piece.empty()) {
    if (piece.front() != kByteOrderMark[markSeen_]) {
      const std::size_t seen = std::exchange(markSeen_, kByteOrderMark.size() + 1);
      ConvertText(kByteOrderMark.substr(0, seen));
      break;
    }
    piece.remove_prefix(1);
    if (++markSeen_ == kByteOrderMark.size()) {
      out += kByteOrderMark;
      lineStart_ = out.size();
      markSeen_ = kByteOrderMark.size() + 1;
    }
  }
  // A code point cut at the last piece's end: completed from this one's
  // first bytes, then this one goes on from there.
  while (!carried_.empty() && !piece.empty()) {
    const std::size_t take = std::min(piece.size(), kLongestCodePoint);
    std::string joined = std::exchange(carried_, {});
    joined.append(piece.substr(0, take));
    piece.remove_prefix(take);
    ConvertText(joined);
  }
  ConvertText(piece);
  End();
  return true;
}

bool LineConverter::Finish(std::string& out) {
  Begin(out);
  if (markSeen_ != 0 && markSeen_ < kByteOrderMark.size()) {
    ConvertText(kByteOrderMark.substr(0, std::exchange(markSeen_, kByteOrderMark.size() + 1)));
  }
  FinishLine(std::exchange(carried_, {}), false);
  End();
  return true;
}

bool LineConverter::AtBoundary() const noexcept {
  if (!carried_.empty() || (markSeen_ != 0 && markSeen_ < kByteOrderMark.size())) return false;
  return IsLineConversion(prepared_.named.kind) ? atLineStart_ : wordStart_;
}

void LineConverter::ConvertText(std::string_view text) {
  if (text.empty()) return;
  if (!IsLineConversion(prepared_.named.kind)) {
    // Studly and UCWords treat the terminator as a separator they keep, so
    // every line starts a word and a block of lines converts as one text.
    const std::size_t now = ConvertibleNow(text);
    ConvertLines(text.substr(0, now));
    carried_.assign(text.substr(now));
    return;
  }
  for (;;) {
    if (plainLines_ && atLineStart_) text.remove_prefix(ConvertPlainLinesNow(text));
    const void* const end = std::memchr(text.data(), terminator_, text.size());
    if (end == nullptr) break;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
    FinishLine(text.substr(0, length), true);
    text.remove_prefix(length + 1);
  }
  const std::size_t now = ConvertibleNow(text);
  ConvertPiece(text.substr(0, now));
  carried_.assign(text.substr(now));
}

// What FinishLine does for a short line of plain ASCII read whole, for a
// run of such lines at once: each written by the plain writer where it lies,
// with its terminator, and no line's bookkeeping in between (a line starts
// with nothing held, and ends so). The run stops before a line that is
// long, not plain ASCII, ends in CR or is not complete. A window of the
// text at a time, so that the room asked for stays small where the first
// line is not such a line (without resize_and_overwrite, that room is
// zero-filled first).
std::size_t LineConverter::ConvertPlainLines(std::string_view text) {
  constexpr std::size_t kWindow = std::size_t{1} << 12;
  std::size_t done = 0;
  for (std::size_t taken = 1; taken != 0; done += taken) {
    const std::string_view window = text.substr(done, kWindow);
    taken = 0;
    caseconv::base::AppendWritten(
        *output_, 2 * window.size() + caseconv::base::kStoreSlack, [&](char* begin, char*) {
          return styles::internal::WritePlainLines(begin, window, shape_, terminator_, taken);
        });
  }
  if (done != 0) lineStart_ = output_->size();
  return done;
}

// ConvertPlainLines where the last tries did not come up empty: after one
// that did, the streaming path converts a line, then two, up to 64, before
// the next try, so a text of other lines pays for few tries.
std::size_t LineConverter::ConvertPlainLinesNow(std::string_view text) {
  if (plainSkip_ != 0) {
    --plainSkip_;
    return 0;
  }
  const std::size_t taken = ConvertPlainLines(text);
  if (taken != 0) {
    plainBackoff_ = 1;
  } else {
    plainSkip_ = plainBackoff_;
    plainBackoff_ = std::min<std::size_t>(2 * plainBackoff_, 64);
  }
  return taken;
}

void LineConverter::ConvertPiece(std::string_view piece) {
  if (piece.empty()) return;
  atLineStart_ = false;
  std::string& output = *output_;
  // The same code the library runs on a cache miss, without the caches.
  switch (prepared_.named.kind) {
    case Kind::kStudly:
      str::internal::AppendStudly(output, piece, wordStart_);
      break;
    case Kind::kUCWords:
      str::internal::AppendTitleCaseWords(output, piece, wordStart_);
      break;
    case Kind::kLCFirst:
      output.append(piece);
      LowerFirstIfKnown(false);
      break;
    case Kind::kWords:
      pending_.append(CopyLeadingAffixes(StripMarks(piece, false)));
      ConvertSettledWords();
      break;
  }
}

void LineConverter::ConvertLines(std::string_view lines) {
  if (lines.empty()) return;
  if (prepared_.named.kind == Kind::kStudly) {
    str::internal::AppendStudly(*output_, lines, wordStart_);
  } else {
    str::internal::AppendTitleCaseWords(*output_, lines, wordStart_);
  }
}

void LineConverter::LowerFirstIfKnown(bool lineEnded) {
  // Lowering reads at most four bytes of the line's output; until they are
  // there, or the line has ended, the bytes it may change stay unwritten.
  if (!lowerPending_ || (!lineEnded && output_->size() - lineStart_ < kLongestCodePoint)) return;
  str::internal::LowerFirstAt(*output_, lineStart_);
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
      styles::internal::AppendWords(*output_, words.substr(0, convert), shape_, progress_, true);
  pending_.erase(0, convert);
  searched_ -= std::min(searched_, convert);
  if (!words_.affixes.empty()) {
    affixScanned_ -= convert;
    if (affixRun_ != styles::internal::kNoRun) affixRun_ -= convert;
  }
}

[[gnu::always_inline]] inline std::string_view LineConverter::StripMarks(std::string_view piece,
                                                                         bool lineEnds) {
  if (!words_.stripMarks) return piece;
  stripped_.clear();
  stripper_.Append(stripped_, piece);
  if (lineEnds) stripper_.Finish(stripped_);
  return stripped_;
}

[[gnu::always_inline]] inline std::string_view LineConverter::CopyLeadingAffixes(
    std::string_view piece) {
  if (!leadingAffixes_) return piece;
  const std::size_t leading = styles::internal::LeadingAffixes(piece, words_.affixes);
  output_->append(piece.substr(0, leading));
  if (leading < piece.size()) leadingAffixes_ = false;
  return piece.substr(leading);
}

void LineConverter::FinishLine(std::string_view rest, bool terminated) {
  if (prepared_.named.kind == Kind::kWords) {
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
    styles::internal::AppendWords(*output_, line, shape_, progress_, false);
    output_->append(trailing);
    if (crlf) output_->push_back('\r');
  } else {
    ConvertPiece(rest);
    LowerFirstIfKnown(true);
  }
  if (terminated) output_->push_back(terminator_);
  StartLine();
}

}  // namespace formats::internal
