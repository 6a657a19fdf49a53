// Each field of each line (or CSV record) converted on its own, delimiters
// and line ends copied.
//
// CSV fields are read as RFC 4180 writes them: a quoted field may hold
// delimiters, line ends and doubled quotes; a converted field is quoted
// again exactly when it holds a delimiter, a quote, a CR or a line end.
// Fields that are not converted (not chosen, or after the first record
// under a header) are copied byte for byte, quotes and all. A chosen field
// is held whole while it is read; everything else streams. Internal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop_bytes.hpp"
#include "formats/formats.hpp"
#include "formats/internal/prepared.hpp"

namespace formats::internal {

class FieldConverter final : public StreamConverter {
 public:
  FieldConverter(Conversion conversion, const Fields& settings);

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  [[nodiscard]] bool CopiesTheRest() const noexcept override { return copyingRest_; }
  // At a record's start; never with --header, whose first record differs.
  [[nodiscard]] bool AtBoundary() const noexcept override;
  void ContinuesAnInput() noexcept override {
    markSeen_ = std::string_view("\xEF\xBB\xBF").size() + 1;
  }

 private:
  enum class State : unsigned char;

  [[nodiscard]] bool Chosen() const noexcept;
  // `endsRecord`: the field is the record's last.
  void EndField(std::string& out, bool endsRecord);
  // Writes a chosen field's conversion, quoted if it must be.
  void WriteField(std::string& out, std::string_view content, bool endsRecord);
  // At a delimiter: ends the field, copies the delimiter, starts the next.
  void NextField(std::string& out);
  // Ends the record with `ending` (its terminator as written: LF, CR LF, a
  // lone CR, or none at the input's end).
  void EndRecord(std::string& out, std::string_view ending);
  // Copies bytes of a field that is not converted.
  void CopyRaw(std::string& out, std::string_view bytes);
  // A header's columns: whether the record read is one, each column's name
  // as written (converted or not), and the check of two that become one.
  [[nodiscard]] bool InHeader() const noexcept;
  void NameColumn(std::string name, std::string original, bool converted);
  void CheckColumns();
  // From piece[i], the start of an unquoted field with nothing held: the
  // fields that end in the piece, 64 bytes at a time while each is whole
  // and plain; returns where the first one it left starts.
  std::size_t FeedWholeFields(std::string_view piece, std::size_t i, std::string& out);
  bool Fail(std::string detail);
  // Feed, past a byte order mark.
  bool FeedBytes(std::string_view piece, std::string& out);

  Conversion conversion_;
  const Prepared& prepared_;
  std::vector<FieldRange> fields_;
  bool check_;
  bool csv_;
  bool header_;
  char delimiter_;
  char terminator_;

  State state_{};          // kFieldStart
  std::size_t field_ = 1;  // the field being read, from 1
  bool chosen_ = true;     // whether it is converted
  std::string text_;       // a chosen field's content so far
  std::string converted_;  // its conversion
  // The bytes that end a run of content outside quotes (the same a converted
  // field may not hold unquoted) and inside them.
  caseconv::base::StopBytes unquotedStops_;
  caseconv::base::StopBytes quotedStops_{'"', '\n'};
  bool fieldWritten_ = false;    // the field was converted where it lay
  bool fieldQuoted_ = false;     // the field opened with a quote
  bool mayHoldSpecials_ = true;  // whether a converted field may need quotes
  bool carriageReturn_ = false;  // a CR just read: with an LF or alone, a record's end
  bool copyingRest_ = false;     // --header, past the first record
  std::size_t line_ = 1;
  // Under a header: its columns so far, and the bytes of one copied as it is.
  struct Column {
    std::string name;
    std::string original;
  };
  std::vector<Column> columns_;
  std::string headerRaw_;
  // The bytes of a byte order mark read at the input's start (past its size:
  // done).
  std::size_t markSeen_ = 0;
};

}  // namespace formats::internal
