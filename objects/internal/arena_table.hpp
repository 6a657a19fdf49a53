// The table behind objects::StringMap: entries packed, key and value with
// two length bytes or so, into an append-only arena, and indexed by one
// 8-byte slot each in an open-addressing table. Entries never move, so what
// an entry gives out stays valid as the table grows. Internal: the library's
// StringMap and the benchmarks' peer hash are its only users.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "base/copy_bytes.hpp"
#include "base/unique_for_overwrite.hpp"
#include "objects/internal/hash.hpp"

namespace objects::internal {

// Byte equality of two ranges of n bytes, inline and word by word for the
// short keys that dominate look-ups.
inline bool EqualBytes(const char* a, const char* b, std::size_t n) noexcept {
  if (n >= 8) {
    std::uint64_t diff = 0;
    for (std::size_t i = 0; i + 8 < n; i += 8) diff |= Load64(a + i) ^ Load64(b + i);
    return (diff | (Load64(a + n - 8) ^ Load64(b + n - 8))) == 0;  // the last word may overlap
  }
  if (n >= 4) {
    return ((Load32(a) ^ Load32(b)) | (Load32(a + n - 4) ^ Load32(b + n - 4))) == 0;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Hash is a stateless function object from std::string_view to a 64-bit
// hash.
template <class Hash>
class ArenaTable {
 public:
  using value_type = std::pair<std::string_view, std::string_view>;

  // An entry: where it is in the arena, where the next one starts, and its
  // key and value.
  struct Entry {
    std::size_t block;
    std::size_t offset;
    std::size_t next;
    value_type entry;
  };

  [[nodiscard]] std::size_t size() const noexcept { return size_; }

  // The entry for key, whose hash under Hash is `hash`.
  [[nodiscard]] std::optional<Entry> Find(std::string_view key, std::uint64_t hash) const noexcept {
    if (size_ == 0) return std::nullopt;
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const std::uint64_t slot = slots_[i];
      if (slot == kEmpty) return std::nullopt;
      if ((slot & kTagMask) != (hash & kTagMask)) continue;
      Entry found = At(slot);
      if (found.entry.first.size() == key.size() &&
          EqualBytes(found.entry.first.data(), key.data(), key.size())) {
        return found;
      }
    }
  }

  // The value stored under key, whose hash under Hash is `hash`: Find's
  // look-up without the entry's place, for the caches' hits.
  [[nodiscard]] std::optional<std::string_view> FindValue(std::string_view key,
                                                          std::uint64_t hash) const noexcept {
    if (size_ == 0) return std::nullopt;
    for (std::size_t i = hash & Mask(); slots_[i] != kEmpty; i = (i + 1) & Mask()) {
      if (const auto value = ValueIfMatches(slots_[i], hash, key)) return value;
    }
    return std::nullopt;
  }

  // Adds (key, value) unless key is present; never replaces a value.
  // Returns the entry for key and whether it was added.
  std::pair<Entry, bool> TryEmplace(std::string_view key, std::string_view value,
                                    std::uint64_t hash) {
    if ((size_ + 1) * kLoadDenominator > slots_.size() * kLoadNumerator) Rehash();
    std::size_t i = hash & Mask();
    for (; slots_[i] != kEmpty; i = (i + 1) & Mask()) {
      if (Matches(slots_[i], hash, key)) return {At(slots_[i]), false};
    }
    slots_[i] = Append(key, value, hash);
    ++size_;
    return {At(slots_[i]), true};
  }

  // Where iteration stands at (block, offset): the end of a block that has
  // a successor is the start of that successor, and `end` is the end of the
  // last block.
  [[nodiscard]] std::pair<std::size_t, std::size_t> Normalise(std::size_t block, std::size_t offset,
                                                              bool end) const noexcept {
    if (blocks_.empty()) return {0, 0};
    if (end) return {blocks_.size() - 1, blocks_.back().used};
    if (offset == blocks_[block].used && block + 1 < blocks_.size()) return {block + 1, 0};
    return {block, offset};
  }

  // The entry at a normalised position that is not the end.
  [[nodiscard]] Entry EntryAt(std::size_t block, std::size_t offset) const noexcept {
    std::size_t next = 0;
    const value_type entry = Decode(blocks_[block].bytes.get(), offset, next);
    return {block, offset, next, entry};
  }

  // Calls visit(block, offset, entry) for every entry, in insertion order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      const char* bytes = blocks_[block].bytes.get();
      for (std::size_t offset = 0, next = 0; offset < blocks_[block].used; offset = next) {
        visit(block, offset, Decode(bytes, offset, next));
      }
    }
  }

  // Removes every entry and releases the memory. Invalidates every iterator
  // and every string_view the map gave out.
  void Clear() noexcept {
    std::vector<Block>().swap(blocks_);
    std::vector<std::uint64_t>().swap(slots_);
    size_ = 0;
  }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity;
    std::size_t used;
  };

  // A slot packs 20 bits of the key's hash (most mismatches are rejected
  // without touching the arena), the entry's block plus one (so that an
  // empty slot is zero) and its offset in the block.
  static constexpr std::uint64_t kEmpty = 0;
  static constexpr unsigned kOffsetBits = 20;
  static constexpr unsigned kBlockBits = 24;
  static constexpr unsigned kTagShift = kOffsetBits + kBlockBits;
  static constexpr std::uint64_t kTagMask = ~std::uint64_t{0} << kTagShift;
  static constexpr std::size_t kFirstBlock = std::size_t{1} << 10;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << kOffsetBits;
  static constexpr std::size_t kMaxBlocks = (std::size_t{1} << kBlockBits) - 1;
  static constexpr std::size_t kLoadNumerator = 4;  // at most 4/5 of the slots in use
  static constexpr std::size_t kLoadDenominator = 5;
  static constexpr std::size_t kQuadrupleSlots = std::size_t{1} << 16;

  [[nodiscard]] std::size_t Mask() const noexcept { return slots_.size() - 1; }

  static constexpr std::size_t BlockOf(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>((slot >> kOffsetBits) &
                                    ((std::uint64_t{1} << kBlockBits) - 1)) -
           1;
  }
  static constexpr std::size_t OffsetOf(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>(slot & (kLargestBlock - 1));
  }

  [[nodiscard]] Entry At(std::uint64_t slot) const noexcept {
    return EntryAt(BlockOf(slot), OffsetOf(slot));
  }

  // An entry is: key length, value length (each 7 bits a byte, low first,
  // high bit set on all but the last byte), key bytes, value bytes.
  static std::size_t ReadLength(const char* bytes, std::size_t& offset) noexcept {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes[offset++]);
      length |= std::size_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return length;
    }
  }
  static void WriteLength(char* bytes, std::size_t& offset, std::size_t length) noexcept {
    for (; length >= 0x80; length >>= 7) bytes[offset++] = static_cast<char>(length | 0x80);
    bytes[offset++] = static_cast<char>(length);
  }
  static constexpr std::size_t LengthBytes(std::size_t length) noexcept {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
  }
  static value_type Decode(const char* bytes, std::size_t offset, std::size_t& next) noexcept {
    const std::size_t keyLength = ReadLength(bytes, offset);
    const std::size_t valueLength = ReadLength(bytes, offset);
    next = offset + keyLength + valueLength;
    return {{bytes + offset, keyLength}, {bytes + offset + keyLength, valueLength}};
  }

  // The value of the entry in `slot` if its key is `key`, whose hash is
  // `hash`.
  [[nodiscard]] std::optional<std::string_view> ValueIfMatches(
      std::uint64_t slot, std::uint64_t hash, std::string_view key) const noexcept {
    if ((slot & kTagMask) != (hash & kTagMask)) return std::nullopt;
    std::size_t offset = OffsetOf(slot);
    const char* bytes = blocks_[BlockOf(slot)].bytes.get();
    if (ReadLength(bytes, offset) != key.size()) return std::nullopt;
    const std::size_t valueLength = ReadLength(bytes, offset);
    if (!EqualBytes(bytes + offset, key.data(), key.size())) return std::nullopt;
    return std::string_view(bytes + offset + key.size(), valueLength);
  }
  [[nodiscard]] bool Matches(std::uint64_t slot, std::uint64_t hash,
                             std::string_view key) const noexcept {
    return ValueIfMatches(slot, hash, key).has_value();
  }

  std::uint64_t Append(std::string_view key, std::string_view value, std::uint64_t hash) {
    const std::size_t need =
        LengthBytes(key.size()) + LengthBytes(value.size()) + key.size() + value.size();
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need ||
        blocks_.back().used >= kLargestBlock) {
      if (blocks_.size() == kMaxBlocks) throw std::length_error("objects::StringMap is full");
      // Blocks double up to the largest size, so a small map stays small and
      // a large one wastes at most part of its last block. A larger entry
      // gets a block of its own (it starts at offset 0, which always fits).
      const std::size_t grown = blocks_.empty() ? kFirstBlock : blocks_.back().capacity * 2;
      std::size_t capacity = grown < kLargestBlock ? grown : kLargestBlock;
      if (capacity < need) capacity = need;
      blocks_.push_back({base::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Block& block = blocks_.back();
    const std::size_t start = block.used;
    std::size_t offset = start;
    WriteLength(block.bytes.get(), offset, key.size());
    WriteLength(block.bytes.get(), offset, value.size());
    caseconv::base::CopyBytes(block.bytes.get() + offset, key.data(), key.size());
    caseconv::base::CopyBytes(block.bytes.get() + offset + key.size(), value.data(), value.size());
    block.used = offset + key.size() + value.size();
    return (hash & kTagMask) | std::uint64_t{blocks_.size()} << kOffsetBits | start;
  }

  // Rebuilds the index from the arena, walking it in insertion order: a
  // sequential read, where walking the old slots would jump around it.
  // A small index grows fourfold, so that a map filled from empty (a cache
  // after clear()) rebuilds a third less; past kQuadrupleSlots, twofold.
  void Rehash() {
    const std::size_t grow = slots_.size() < kQuadrupleSlots ? 4 : 2;
    const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * grow;
    std::vector<std::uint64_t> slots(capacity, kEmpty);
    ForEach([&](std::size_t block, std::size_t offset, const value_type& entry) {
      const std::uint64_t hash = Hash{}(entry.first);
      std::size_t i = hash & (capacity - 1);
      while (slots[i] != kEmpty) i = (i + 1) & (capacity - 1);
      slots[i] = (hash & kTagMask) | std::uint64_t{block + 1} << kOffsetBits | offset;
    });
    slots_.swap(slots);
  }

  std::vector<Block> blocks_;
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace objects::internal
