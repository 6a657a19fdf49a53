#include "formats/internal/fields.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "formats/internal/not_in_style.hpp"
#include "styles/internal/shapes.hpp"

namespace formats::internal {

enum class FieldConverter::State : unsigned char {
  kFieldStart,
  kUnquoted,
  kQuoted,
  kQuoteInQuoted,  // a quote inside a quoted field: doubled, or its end
  kFailed,
};

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The content of a CSV field as written: its quotes undone.
std::string Unquoted(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::string(raw);
  std::string content;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    content += raw[i];
    if (raw[i] == '"') ++i;
  }
  return content;
}

}  // namespace

FieldConverter::FieldConverter(Conversion conversion, const Fields& settings)
    : conversion_(std::move(conversion)),
      prepared_(PreparedOf(conversion_)),
      fields_(settings.fields),
      check_(settings.check),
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

void FieldConverter::EndField(std::string& out, bool endsRecord) {
  if (!chosen_) {
    // A header's column that is copied keeps its name.
    if (InHeader()) {
      std::string name = csv_ ? Unquoted(headerRaw_) : headerRaw_;
      std::string original = name;
      NameColumn(std::move(name), std::move(original), false);
    }
    headerRaw_.clear();
    return;
  }
  if (std::exchange(fieldWritten_, false)) return;
  WriteField(out, text_, endsRecord);
  text_.clear();
}

void FieldConverter::CopyRaw(std::string& out, std::string_view bytes) {
  out.append(bytes);
  if (InHeader()) headerRaw_.append(bytes);
}

bool FieldConverter::InHeader() const noexcept { return header_ && !copyingRest_; }

void FieldConverter::NameColumn(std::string name, std::string original, bool converted) {
  if (converted && name.empty() && !original.empty()) {
    Report report;
    report.kind = Report::Kind::kEmptyColumn;
    report.line = line_;
    report.field = field_;
    report.first = Quoted(original);
    Add(std::move(report));
  }
  columns_.push_back({std::move(name), std::move(original)});
}

void FieldConverter::CheckColumns() {
  // Two columns with one name, which they did not have before.
  std::unordered_map<std::string_view, std::size_t> first;
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    const Column& column = columns_[k];
    if (column.name.empty()) continue;
    const auto [at, added] = first.try_emplace(column.name, k);
    if (added || columns_[at->second].original == column.original) continue;
    Report report;
    report.kind = Report::Kind::kColumnCollision;
    report.line = line_;
    report.field = at->second + 1;
    report.secondField = k + 1;
    report.result = Quoted(column.name);
    Add(std::move(report));
  }
  columns_.clear();
}

void FieldConverter::WriteField(std::string& out, std::string_view content, bool endsRecord) {
  const std::size_t start = out.size();
  prepared_.AppendTo(out, content);
  if (InHeader()) NameColumn(out.substr(start), std::string(content), true);
  if (check_ && std::string_view(out).substr(start) != content) {
    Report report =
        NotInStyle("field", Quoted(content), Quoted(std::string_view(out).substr(start)));
    report.line = line_;
    report.field = field_;
    Add(std::move(report));
  }
  // A record of one field that converts to nothing would become a blank
  // line, which CSV readers skip: written "" instead.
  if (csv_ && endsRecord && field_ == 1 && out.size() == start &&
      (!content.empty() || fieldQuoted_)) {
    out += "\"\"";
    return;
  }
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
  EndField(out, false);
  fieldQuoted_ = false;
  out += delimiter_;
  ++field_;
  chosen_ = Chosen();
  state_ = State::kFieldStart;
}

void FieldConverter::EndRecord(std::string& out, std::string_view ending) {
  EndField(out, true);
  fieldQuoted_ = false;
  out += ending;
  if (InHeader()) CheckColumns();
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
        WriteField(out, content, c == terminator_);
        fieldWritten_ = true;
      } else {
        CopyRaw(out, content);
      }
      i = at + 1;
      if (c == delimiter_) {
        NextField(out);
        continue;
      }
      EndRecord(out, {&terminator_, 1});
      if (c == '\n') ++line_;
      if (copyingRest_) return i;
    }
  }
  return i;
}

bool FieldConverter::Feed(std::string_view piece, std::string& out) {
  if (state_ == State::kFailed) return false;
  // A byte order mark at the input's start is copied, and the first field
  // starts after it; bytes that only begin like one are input.
  while (markSeen_ < kByteOrderMark.size() && !piece.empty()) {
    if (piece.front() != kByteOrderMark[markSeen_]) {
      const std::size_t seen = std::exchange(markSeen_, kByteOrderMark.size() + 1);
      if (seen != 0 && !FeedBytes(kByteOrderMark.substr(0, seen), out)) return false;
      break;
    }
    piece.remove_prefix(1);
    if (++markSeen_ == kByteOrderMark.size()) {
      out += kByteOrderMark;
      markSeen_ = kByteOrderMark.size() + 1;
    }
  }
  return FeedBytes(piece, out);
}

bool FieldConverter::FeedBytes(std::string_view piece, std::string& out) {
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
          CopyRaw(out, run);
        } else if (text_.empty() && i < piece.size() && !quoted &&
                   (piece[i] == delimiter_ || piece[i] == terminator_)) {
          // The whole field lies in the piece: converted where it lies.
          WriteField(out, run, piece[i] == terminator_);
          fieldWritten_ = true;
        } else {
          text_.append(run);
        }
        if (i == piece.size()) break;
      }
    }
    const char c = piece[i];
    // A CR held back: with the LF after it, the record's end; alone, the
    // record's end too (as old Mac files write it), and c starts the next.
    if (carriageReturn_) {
      carriageReturn_ = false;
      if (c == '\n') {
        EndRecord(out, "\r\n");
        ++line_;
        continue;
      }
      EndRecord(out, "\r");
      if (copyingRest_) {
        out.append(piece.substr(i));
        return true;
      }
    }
    const auto content = [&] {
      if (chosen_) {
        text_ += c;
      } else {
        CopyRaw(out, std::string_view(&c, 1));
      }
    };
    switch (state_) {
      case State::kFieldStart:
        if (csv_ && c == '"') {
          if (!chosen_) CopyRaw(out, std::string_view(&c, 1));
          state_ = State::kQuoted;
          fieldQuoted_ = true;
          continue;
        }
        state_ = State::kUnquoted;
        [[fallthrough]];
      case State::kUnquoted:
        if (c == delimiter_) {
          NextField(out);
        } else if (c == terminator_) {
          EndRecord(out, {&terminator_, 1});
        } else if (c == '\r' && terminator_ == '\n') {
          carriageReturn_ = true;
        } else if (csv_ && c == '"') {
          return Fail("a quote inside an unquoted field (quote the field, and double the quote)");
        } else {
          content();
        }
        break;
      case State::kQuoted:
        if (c == '"') {
          if (!chosen_) CopyRaw(out, std::string_view(&c, 1));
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
          EndRecord(out, {&terminator_, 1});
        } else if (c == '\r' && terminator_ == '\n') {
          carriageReturn_ = true;
        } else {
          return Fail("text after a quoted field's closing quote");
        }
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
  // An input of part of a byte order mark only: those bytes are input.
  if (markSeen_ != 0 && markSeen_ < kByteOrderMark.size()) {
    const std::size_t seen = std::exchange(markSeen_, kByteOrderMark.size() + 1);
    if (!FeedBytes(kByteOrderMark.substr(0, seen), out)) return false;
  }
  if (state_ == State::kQuoted) return Fail("the input ends inside a quoted field");
  if (carriageReturn_) {
    // A CR at the very end ends the last record.
    carriageReturn_ = false;
    EndRecord(out, "\r");
    return true;
  }
  // A last record without a line end stays without one.
  if (state_ != State::kFieldStart || field_ > 1 || !text_.empty()) EndRecord(out, {});
  return true;
}

}  // namespace formats::internal
