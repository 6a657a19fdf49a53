// objects::StringMap: an unordered map from text to text.
//
// Keys and values are arbitrary byte strings (zero bytes and ill-formed UTF-8
// included) compared byte for byte. Look-ups take std::string_view and build
// no std::string.
//
// Entries are only ever added: there is no erase and no overwrite. That lets
// the map pack each entry's key and value, with two length bytes or so, into
// an append-only arena, and index the entries with one 8-byte slot each in an
// open-addressing table. Entries never move, so the string_views an entry
// gives out stay valid until clear() or destruction, however many entries
// are added later. Iteration is in insertion order.
//
// The default constructor is constexpr, so a StringMap with static storage
// can be constant-initialized and used from any static initializer.
//
// Keys are hashed with objects::HashBytes under the process secret (see
// objects/hash.hpp), so keys crafted to collide cannot be written down in
// advance: the cost of n insertions stays near linear in n.
//
// Not thread-safe: callers serialise access.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "objects/hash.hpp"

namespace objects {

namespace detail {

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

}  // namespace detail

// Hash is a stateless function object from std::string_view to a 64-bit
// hash; StringMap, below, is the map keyed by the process secret.
template <class Hash>
class BasicStringMap {
  struct Block;

 public:
  using key_type = std::string_view;
  using mapped_type = std::string_view;
  using value_type = std::pair<std::string_view, std::string_view>;
  using size_type = std::size_t;
  using hasher = Hash;

  // Visits the entries in insertion order. Adding entries invalidates no
  // iterator, and a loop that adds entries while it runs visits them too:
  // end() is the end of the entries at the time of the comparison, not a
  // position fixed when end() was called. clear() invalidates every iterator.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BasicStringMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const noexcept {
      Resolve();
      return entry_;
    }
    pointer operator->() const noexcept {
      Resolve();
      return &entry_;
    }
    const_iterator& operator++() noexcept {
      Resolve();
      offset_ = next_;
      decoded_ = false;
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.Position() == b.Position();
    }

   private:
    friend class BasicStringMap;
    const_iterator(const std::vector<Block>* blocks, std::size_t block, std::size_t offset,
                   bool end) noexcept
        : blocks_(blocks), block_(block), offset_(offset), end_(end) {}
    // At an entry already decoded.
    const_iterator(const std::vector<Block>* blocks, std::size_t block, std::size_t offset,
                   std::size_t next, value_type entry) noexcept
        : blocks_(blocks),
          block_(block),
          offset_(offset),
          next_(next),
          entry_(std::move(entry)),
          decoded_(true) {}

    // Where the iterator stands now: the end of a block that has a successor
    // is the start of that successor, and the end sentinel is the end of the
    // last block.
    [[nodiscard]] std::pair<std::size_t, std::size_t> Position() const noexcept {
      if (blocks_ == nullptr || blocks_->empty()) return {0, 0};
      if (end_) return {blocks_->size() - 1, blocks_->back().used};
      if (offset_ == (*blocks_)[block_].used && block_ + 1 < blocks_->size())
        return {block_ + 1, 0};
      return {block_, offset_};
    }
    void Resolve() const noexcept {
      if (decoded_) return;
      std::tie(block_, offset_) = Position();
      entry_ = Decode((*blocks_)[block_].bytes.get(), offset_, next_);
      decoded_ = true;
    }

    const std::vector<Block>* blocks_ = nullptr;
    // Resolving a position moves it across a block boundary, which changes
    // no observable state.
    mutable std::size_t block_ = 0;
    mutable std::size_t offset_ = 0;
    mutable std::size_t next_ = 0;
    mutable value_type entry_;
    mutable bool decoded_ = false;
    bool end_ = false;
  };
  using iterator = const_iterator;  // entries are never modified in place

  constexpr BasicStringMap() noexcept = default;
  BasicStringMap(const BasicStringMap& other) : BasicStringMap() {
    for (const auto& [key, value] : other) try_emplace(key, value);
  }
  BasicStringMap(BasicStringMap&& other) noexcept
      : blocks_(std::move(other.blocks_)),
        slots_(std::move(other.slots_)),
        size_(std::exchange(other.size_, 0)) {}
  BasicStringMap& operator=(const BasicStringMap& other) {
    if (this != &other) *this = BasicStringMap(other);
    return *this;
  }
  BasicStringMap& operator=(BasicStringMap&& other) noexcept {
    if (this == &other) return *this;  // moving the members into themselves would empty them
    blocks_ = std::move(other.blocks_);
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~BasicStringMap() = default;

  [[nodiscard]] size_type size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

  [[nodiscard]] const_iterator begin() const noexcept { return {&blocks_, 0, 0, false}; }
  [[nodiscard]] const_iterator end() const noexcept { return {&blocks_, 0, 0, true}; }

  [[nodiscard]] static hasher hash_function() noexcept { return hasher{}; }

  [[nodiscard]] const_iterator find(std::string_view key) const noexcept {
    return find(key, hasher{}(key));
  }
  // For callers that already hold hash_function()(key), e.g. to look up and
  // then insert the same key.
  [[nodiscard]] const_iterator find(std::string_view key, std::uint64_t hash) const noexcept {
    if (size_ == 0) return end();
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const std::uint64_t slot = slots_[i];
      if (slot == kEmpty) return end();
      if ((slot & kTagMask) != (hash & kTagMask)) continue;
      const std::size_t block = BlockOf(slot);
      const std::size_t offset = OffsetOf(slot);
      std::size_t next = 0;
      const value_type entry = Decode(blocks_[block].bytes.get(), offset, next);
      if (entry.first.size() == key.size() &&
          detail::EqualBytes(entry.first.data(), key.data(), key.size())) {
        return {&blocks_, block, offset, next, entry};
      }
    }
  }

  [[nodiscard]] bool contains(std::string_view key) const noexcept { return find(key) != end(); }

  // Adds (key, value) unless key is present; never replaces a value.
  // Returns the entry for key and whether it was added.
  std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string_view value) {
    return try_emplace(key, value, hasher{}(key));
  }
  std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string_view value,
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

  // Removes every entry and releases the memory. Invalidates every iterator
  // and every string_view the map gave out.
  void clear() noexcept {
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

  [[nodiscard]] std::size_t Mask() const noexcept { return slots_.size() - 1; }

  static constexpr std::size_t BlockOf(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>((slot >> kOffsetBits) &
                                    ((std::uint64_t{1} << kBlockBits) - 1)) -
           1;
  }
  static constexpr std::size_t OffsetOf(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>(slot & (kLargestBlock - 1));
  }

  [[nodiscard]] const_iterator At(std::uint64_t slot) const noexcept {
    return {&blocks_, BlockOf(slot), OffsetOf(slot), false};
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

  [[nodiscard]] bool Matches(std::uint64_t slot, std::uint64_t hash,
                             std::string_view key) const noexcept {
    if ((slot & kTagMask) != (hash & kTagMask)) return false;
    std::size_t offset = OffsetOf(slot);
    const char* bytes = blocks_[BlockOf(slot)].bytes.get();
    const std::size_t keyLength = ReadLength(bytes, offset);
    if (keyLength != key.size()) return false;
    ReadLength(bytes, offset);
    return detail::EqualBytes(bytes + offset, key.data(), keyLength);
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
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Block& block = blocks_.back();
    const std::size_t start = block.used;
    std::size_t offset = start;
    WriteLength(block.bytes.get(), offset, key.size());
    WriteLength(block.bytes.get(), offset, value.size());
    if (!key.empty()) std::memcpy(block.bytes.get() + offset, key.data(), key.size());
    if (!value.empty()) {
      std::memcpy(block.bytes.get() + offset + key.size(), value.data(), value.size());
    }
    block.used = offset + key.size() + value.size();
    return (hash & kTagMask) | std::uint64_t{blocks_.size()} << kOffsetBits | start;
  }

  // Rebuilds the index from the arena, walking it in insertion order: a
  // sequential read, where walking the old slots would jump around it.
  void Rehash() {
    const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
    std::vector<std::uint64_t> slots(capacity, kEmpty);
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      const char* bytes = blocks_[block].bytes.get();
      for (std::size_t offset = 0, next = 0; offset < blocks_[block].used; offset = next) {
        const std::uint64_t hash = hasher{}(Decode(bytes, offset, next).first);
        std::size_t i = hash & (capacity - 1);
        while (slots[i] != kEmpty) i = (i + 1) & (capacity - 1);
        slots[i] = (hash & kTagMask) | std::uint64_t{block + 1} << kOffsetBits | offset;
      }
    }
    slots_.swap(slots);
  }

  std::vector<Block> blocks_;
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

// The map behind the caches: hashed under the process secret, so keys chosen
// to collide in one process do not collide in another.
using StringMap = BasicStringMap<ProcessKeyedHash>;

}  // namespace objects
