// The keys of a stream of JSON texts converted, every other byte copied.
//
// The input is read as it arrives, in pieces cut anywhere; the parser keeps
// a byte per open array or object and, per open object, its keys as
// written (to find two that become one), so memory follows the nesting and
// the open objects' keys, never the size of a document or a value. A key is
// decoded, converted, and written with only the escapes JSON needs.
// Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"
#include "formats/internal/key_cache.hpp"
#include "formats/internal/key_rules.hpp"
#include "formats/internal/key_set.hpp"
#include "formats/internal/prepared.hpp"

namespace formats::internal {

// Appends `text` (well-formed UTF-8) as the inside of a JSON string, with
// only the escapes JSON needs.
void AppendEscaped(std::string& out, std::string_view text);

class JsonKeyConverter final : public StreamConverter {
 public:
  // `cache`, where given, must outlive the converter; without one, it has
  // its own.
  // With `check`, each converted key not in the style is reported.
  JsonKeyConverter(Conversion conversion, const KeyRules& rules, CacheSlots* cache,
                   bool check = false);
  ~JsonKeyConverter() override;

  bool Feed(std::string_view piece, std::string& out) override;
  // Feed, where `readable` bytes from piece.data() may be read: either
  // piece.size(), or more where a newline ends the piece (NDJSON's line),
  // which lets the token loop read a line's last keys too.
  bool FeedLine(std::string_view piece, std::size_t readable, std::string& out);
  bool Finish(std::string& out) override;
  [[nodiscard]] bool AtBoundary() const noexcept override;
  void ContinuesAnInput() noexcept override { bomMatched_ = 3; }

  // Starts on a new input, as made (the cache kept), with no byte order
  // mark read at its start: NDJSON's next line.
  void Restart() noexcept;

 private:
  enum class State : std::uint8_t;
  static constexpr bool SkipsSpace(State state) noexcept;

  // Reports a fault, and stops: the caller has written what it gives back.
  bool Fail(std::size_t line, std::size_t column, std::string detail);
  // The line and column of piece[at]; `at` never goes back within a piece.
  void Place(std::string_view piece, std::size_t at, std::size_t& line, std::size_t& column);
  // A key read whole: `lead` (its opening quote and what came before it,
  // still to be copied) and its bytes as written.
  void EndKey(std::string_view lead, std::string_view raw, std::string_view piece, std::size_t at,
              std::string& out);
  // EndKey for a short key found in the cache, where kPaddedBytes bytes
  // from the start of `raw` may be read (`lead` lies just before it); false,
  // having done nothing, for any other key (or a written form longer than
  // kCachedWrittenBytes).
  static constexpr std::size_t kPaddedBytes = 64;
  static constexpr std::size_t kCachedWrittenBytes = 64;
  bool EndCachedKey(std::string_view lead, std::string_view raw, std::string_view piece,
                    std::size_t at, std::string& out);
  // A key that the rules may keep as it is; false if they do not.
  bool KeptByRules(std::string_view lead, std::string_view raw, std::string_view decoded,
                   std::string_view piece, std::size_t at, std::string& out);
  void WriteKey(std::string_view key, std::string& out);
  // Records the key for the collision check, and reports a collision.
  // `kept`: written as it was (excluded), not converted.
  [[gnu::always_inline]] void RecordKey(std::string_view raw, std::string_view written,
                                        std::uint64_t hash, bool kept, std::string_view piece,
                                        std::size_t at);
  // A key written longer than KeySet::kLongBytes: its bytes go to the key
  // set as they are, key_ or decoded_ handing them over.
  void RecordLongKey(std::string_view raw, std::string_view written, bool kept,
                     std::string_view piece, std::size_t at);
  void ReportNotInStyle(std::string_view original, std::string_view written, std::string_view piece,
                        std::size_t at);
  void ReportCollision(std::string_view original, std::string_view written, std::string_view piece,
                       std::size_t at);
  // Where FeedLine stands in its piece: at piece[i], piece[copyFrom, i)
  // still to be copied, a key's bytes from piece[keyFrom].
  struct Cursor {
    std::size_t i;
    std::size_t copyFrom;
    std::size_t keyFrom;
    State state;
  };
  // Reads whole compact tokens from a key's first byte (state kKeyString,
  // its quote at keyStart_) while kPaddedBytes bytes lie readable past
  // them, and stops before any other: in an escape, a fault, white space,
  // a piece's end. True where the text's outermost container closed, the
  // cursor past it.
  bool ReadCompact(std::string_view piece, std::size_t readable, Cursor& at, std::string& out);
  void BeginKey(std::size_t& i, std::size_t& keyFrom, State& state) noexcept;
  // The rules' context for a container opening here, and its close.
  void OpenContainer(char kind);
  void CloseContainer() noexcept;

  Conversion conversion_;
  const Prepared& prepared_;
  CompiledRules rules_;
  // No depth limit, no excluded key and no stop path.
  const bool convertsEveryKey_;

  State state_{};  // kTop
  // 'a' or 'o' per open array or object.
  std::vector<char> open_;
  KeySet keys_;
  // With rules: the context of a text, of each open container and of the
  // value after the last key, and the stop-path nodes they use.
  std::vector<std::uint32_t> nodes_;
  KeyContext rootContext_;
  std::vector<KeyContext> contexts_;
  KeyContext valueContext_;

  // In a string: the escape being read (0 none, 1 after the backslash, 2-5
  // hex digits still to come), the UTF-8 continuation bytes still to come
  // and the range of the next one.
  unsigned escape_ = 0;
  unsigned continuations_ = 0;
  unsigned char nextLow_ = 0x80;
  unsigned char nextHigh_ = 0xBF;
  // A key being read: its bytes as written, whether it has escapes, where
  // (line, column) it started.
  std::string key_;
  bool keyEscaped_ = false;
  std::size_t keyStart_ = 0;  // its opening quote, in the piece it began in
  bool keyPlaced_ = false;    // whether keyLine_ and keyColumn_ are set
  std::size_t keyLine_ = 0;
  std::size_t keyColumn_ = 0;
  // The letters of true, false or null still to come.
  std::string_view literal_;

  // Where the piece being fed starts: its line, and the byte offset of that
  // line's start relative to the piece (negative: in an earlier piece).
  std::size_t line_ = 1;
  std::int64_t lineStart_ = 0;
  // How far Place has counted lines in the piece being fed.
  std::size_t placedAt_ = 0;
  std::size_t placedLine_ = 1;
  std::int64_t placedStart_ = 0;

  // A text that goes on past a piece: its output so far and its bytes as
  // they were, so that a fault can give the text back as it was; a text
  // longer than kHeldTextBytes is let go of (released_) and streams.
  static constexpr std::size_t kHeldTextBytes = std::size_t{16} << 20;
  std::string held_;
  std::string heldRaw_;
  bool released_ = false;
  // The bytes of a byte order mark read at the input's start (3: done).
  unsigned bomMatched_ = 0;

  // Converted keys: the caller's, or the converter's own.
  CacheSlots ownCache_;
  CacheSlots& cache_;
  std::string scratch_;
  std::string decoded_;
  std::string canonical_;
  std::string earlier_;
  bool check_;
};

// NDJSON: each line one JSON text. A faulty line is reported and written as
// it was, and the next line converted; a line that ends inside a text is a
// fault of that line.
class NdjsonConverter final : public StreamConverter {
 public:
  NdjsonConverter(Conversion conversion, const KeyRules& rules, CacheSlots* cache, bool check);

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  [[nodiscard]] bool AtBoundary() const noexcept override { return atLineStart_; }
  void ContinuesAnInput() noexcept override { line_.ContinuesAnInput(); }

 private:
  // The line converter's reports, on this line.
  void Placed();
  void EndLine(std::string& out);

  JsonKeyConverter line_;
  std::size_t lineNumber_ = 1;
  bool skipping_ = false;  // the rest of a faulty line is copied
  bool atLineStart_ = true;
};

}  // namespace formats::internal
