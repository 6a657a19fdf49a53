#include "formats/internal/fields.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "styles/internal/shapes.hpp"

namespace formats::internal {

enum class FieldConverter::State : unsigned char {
  kFieldStart,
  kUnquoted,
  kQuoted,
  kQuoteInQuoted,  // a quote inside a quoted field: doubled, or its end
  kCarriageReturnAfterQuote,
  kFailed,
};

FieldConverter::FieldConverter(Conversion conversion, const Fields& settings)
    : conversion_(std::move(conversion)),
      prepared_(PreparedOf(conversion_)),
      fields_(settings.fields),
      csv_(settings.csv),
      header_(settings.header),
      delimiter_(settings.delimiter),
      terminator_(settings.terminator),
      unquotedStops_(csv_ ? caseconv::base::StopBytes{delimiter_, terminator_, '\r', '\n', '"'}
                          : caseconv::base::StopBytes{delimiter_, terminator_, '\r', '\n'}) {
  chosen_ = Chosen();
  // The word styles drop every separator: only the joiner (the style's or
  // the user's) or an affix brings a byte into a converted field.
  const styles::Options& words = prepared_.words;
  const auto holdsSpecial = [&](std::string_view text) {
    return unquotedStops_.Find(text, 0) != text.size();
  };
  const char styleJoiner = styles::internal::ShapeOf(prepared_.named.style).joiner;
  mayHoldSpecials_ = prepared_.named.kind != Kind::kWords || holdsSpecial(words.affixes) ||
                     holdsSpecial(words.joiner ? std::string_view(*words.joiner)
                                               : std::string_view(&styleJoiner, 1));
}

bool FieldConverter::Chosen() const noexcept {
  return fields_.empty() ||
         std::any_of(fields_.begin(), fields_.end(), [&](const FieldRange& range) {
           return field_ >= range.first && field_ <= range.last;
         });
}

bool FieldConverter::Fail(std::string detail) {
  Report report;
  report.kind = Report::Kind::kMalformed;
  report.line = line_;
  report.detail = std::move(detail);
  Add(std::move(report));
  state_ = State::kFailed;
  return false;
}

void FieldConverter::EndField(std::string& out) {
  if (!chosen_ || std::exchange(fieldWritten_, false)) return;
  WriteField(out, text_);
  text_.clear();
}

void FieldConverter::WriteField(std::string& out, std::string_view content) {
  const std::size_t start = out.size();
  prepared_.AppendTo(out, content);
  if (!mayHoldSpecials_) return;
  if (unquotedStops_.Find(out, start) == out.size()) return;
  if (!csv_) {
    // Written as it is, the field would split or end the line.
    Report report;
    report.kind = Report::Kind::kUnsafeField;
    report.line = line_;
    report.field = field_;
    Add(std::move(report));
    return;
  }
  converted_.assign(out, start);
  out.resize(start);
  out += '"';
  for (const char c : converted_) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void FieldConverter::NextField(std::string& out) {
  EndField(out);
  out += delimiter_;
  ++field_;
  chosen_ = Chosen();
  state_ = State::kFieldStart;
}

void FieldConverter::EndRecord(std::string& out, bool terminated) {
  EndField(out);
  if (terminated) out += terminator_;
  field_ = 1;
  chosen_ = Chosen();
  state_ = State::kFieldStart;
  if (header_) copyingRest_ = true;
}

std::size_t FieldConverter::FeedWholeFields(std::string_view piece, std::size_t i,
                                            std::string& out) {
  while (i + 64 <= piece.size()) {
    const std::size_t window = i;
    std::uint64_t stops = unquotedStops_.MaskAt(piece, window);
    if (stops == 0) break;  // a field of 64 bytes or more
    for (; stops != 0; stops &= stops - 1) {
      const std::size_t at = window + static_cast<std::size_t>(__builtin_ctzll(stops));
      const char c = piece[at];
      // A quote, or a CR or LF that is not the line's end, is the slow
      // path's to read.
      if (c != delimiter_ && c != terminator_) return i;
      const std::string_view content = piece.substr(i, at - i);
      if (chosen_) {
        WriteField(out, content);
        fieldWritten_ = true;
      } else {
        out.append(content);
      }
      i = at + 1;
      if (c == delimiter_) {
        NextField(out);
        continue;
      }
      EndRecord(out, true);
      if (c == '\n') ++line_;
      if (copyingRest_) return i;
    }
  }
  return i;
}

bool FieldConverter::Feed(std::string_view piece, std::string& out) {
  if (state_ == State::kFailed) return false;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (state_ == State::kFieldStart && !carriageReturn_ && text_.empty() && !copyingRest_) {
      i = FeedWholeFields(piece, i, out);
      if (i == piece.size()) break;
    }
    if (copyingRest_) {
      out.append(piece.substr(i));
      return true;
    }
    // Most bytes are a field's content: a run of them at once.
    const bool quoted = state_ == State::kQuoted;
    if (!carriageReturn_ && (quoted || state_ == State::kUnquoted ||
                             (state_ == State::kFieldStart && !(csv_ && piece[i] == '"')))) {
      const auto& stops = quoted ? quotedStops_ : unquotedStops_;
      const std::size_t end = stops.Find(piece, i);
      if (end > i) {
        if (!quoted) state_ = State::kUnquoted;
        const std::string_view run = piece.substr(i, end - i);
        i = end;
        if (!chosen_) {
          out.append(run);
        } else if (text_.empty() && i < piece.size() && !quoted &&
                   (piece[i] == delimiter_ || piece[i] == terminator_)) {
          // The whole field lies in the piece: converted where it lies.
          WriteField(out, run);
          fieldWritten_ = true;
        } else {
          text_.append(run);
        }
        if (i == piece.size()) break;
      }
    }
    const char c = piece[i];
    // A CR held back from a chosen field: the line's end, or the field's.
    if (carriageReturn_) {
      carriageReturn_ = false;
      if (c == '\n') {
        EndField(out);
        out += '\r';
        chosen_ = false;  // the field is written; EndRecord adds nothing
        EndRecord(out, true);
        ++line_;
        continue;
      }
      text_ += '\r';
    }
    const auto content = [&] {
      if (chosen_) {
        text_ += c;
      } else {
        out += c;
      }
    };
    switch (state_) {
      case State::kFieldStart:
        if (csv_ && c == '"') {
          if (!chosen_) out += c;
          state_ = State::kQuoted;
          continue;
        }
        state_ = State::kUnquoted;
        [[fallthrough]];
      case State::kUnquoted:
        if (c == delimiter_) {
          NextField(out);
        } else if (c == terminator_) {
          EndRecord(out, true);
        } else if (c == '\r' && chosen_ && terminator_ == '\n') {
          carriageReturn_ = true;
        } else if (csv_ && c == '"') {
          return Fail("a quote inside an unquoted field (quote the field, and double the quote)");
        } else {
          content();
        }
        break;
      case State::kQuoted:
        if (c == '"') {
          if (!chosen_) out += c;
          state_ = State::kQuoteInQuoted;
        } else {
          content();
        }
        break;
      case State::kQuoteInQuoted:
        if (c == '"') {
          content();  // a doubled quote: one in the field, both copied
          state_ = State::kQuoted;
        } else if (c == delimiter_) {
          NextField(out);
        } else if (c == terminator_) {
          EndRecord(out, true);
        } else if (c == '\r' && terminator_ == '\n') {
          state_ = State::kCarriageReturnAfterQuote;
        } else {
          return Fail("text after a quoted field's closing quote");
        }
        break;
      case State::kCarriageReturnAfterQuote:
        if (c != '\n') return Fail("text after a quoted field's closing quote");
        EndField(out);
        out += '\r';
        chosen_ = false;
        EndRecord(out, true);
        break;
      case State::kFailed:
        return false;
    }
    if (c == '\n') ++line_;
  }
  return true;
}

bool FieldConverter::AtBoundary() const noexcept {
  return !header_ && state_ == State::kFieldStart && field_ == 1 && text_.empty() &&
         !carriageReturn_;
}

bool FieldConverter::Finish(std::string& out) {
  if (state_ == State::kFailed) return false;
  if (copyingRest_) return true;
  if (state_ == State::kQuoted) return Fail("the input ends inside a quoted field");
  if (state_ == State::kCarriageReturnAfterQuote) {
    return Fail("text after a quoted field's closing quote");
  }
  if (carriageReturn_) {
    text_ += '\r';
    carriageReturn_ = false;
  }
  // A last record without a line end stays without one.
  if (state_ != State::kFieldStart || field_ > 1 || !text_.empty()) EndRecord(out, false);
  return true;
}

}  // namespace formats::internal
