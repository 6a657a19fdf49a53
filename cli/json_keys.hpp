// -k: the keys of a stream of JSON texts converted, every other byte copied.
//
// The input is read as it arrives, in pieces cut anywhere; the parser keeps
// a byte per open array or object and, per open object, its keys as
// written (to find two that become one), so memory follows the nesting and
// the open objects' keys, never the size of a document or a value. A key is
// decoded, converted, and written with only the escapes JSON needs.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_stack.hpp"
#include "cli/json_key_cache.hpp"
#include "cli/name_converter.hpp"
#include "cli/stream_converter.hpp"
#include "objects/string_map.hpp"

namespace cli {

class JsonKeyConverter final : public StreamConverter {
 public:
  // `names`, `settings` and `cache` must outlive the converter; without a
  // cache, it has its own.
  JsonKeyConverter(const NameConverter& names, const JsonKeySettings& settings,
                   JsonKeyCache* cache = nullptr);
  ~JsonKeyConverter() override;

  bool Feed(std::string_view piece, std::string& out) override;
  bool Finish(std::string& out) override;
  [[nodiscard]] bool AtBoundary() const noexcept override;

 private:
  enum class State : std::uint8_t;
  struct OpenObject;

  bool Fail(std::size_t line, std::size_t column, std::string message, std::string& out);
  // The line and column of piece[at]; `at` never goes back within a piece.
  void Place(std::string_view piece, std::size_t at, std::size_t& line, std::size_t& column);
  // A key read whole: `lead` (its opening quote and what came before it,
  // still to be copied) and its bytes as written.
  void EndKey(std::string_view lead, std::string_view raw, std::string_view piece, std::size_t at,
              std::string& out);
  void WriteKey(std::string_view key, std::string& out);
  void RecordKey(std::string_view raw, std::string_view written, std::uint64_t hash,
                 std::string_view piece, std::size_t at);
  void CheckCollision(std::string_view raw, std::string_view written, std::uint64_t hash,
                      std::string_view piece, std::size_t at);
  void CloseObject();
  [[nodiscard]] bool Excluded(std::string_view decoded) const;

  const NameConverter& names_;
  const JsonKeySettings& settings_;
  // No depth limit and no excluded key.
  const bool convertsEveryKey_;

  State state_{};  // kTop
  // 'a' or 'o' per open array or object.
  std::vector<char> open_;
  std::vector<OpenObject> objects_;
  // The keys written in the open objects, back to back: per key, its
  // written form and its own canonical form; entries_ index them.
  struct KeyEntry {
    std::uint64_t hash;
    std::size_t at;
    std::size_t writtenSize;
    std::size_t originalSize;
  };
  ByteStack keyBytes_;
  std::vector<KeyEntry> entries_;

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

  // Converted keys: the caller's, or the converter's own.
  JsonKeyCache ownCache_;
  JsonKeyCache& cache_;
  std::string scratch_;
  std::string decoded_;
};

}  // namespace cli
