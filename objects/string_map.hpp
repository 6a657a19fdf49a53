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
// Not thread-safe: callers serialise access.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace objects {

// A fast, well-mixed 64-bit hash of a byte string.
inline std::uint64_t HashBytes(std::string_view bytes) noexcept {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  // Multiply to 128 bits and fold: every input bit reaches the middle bits.
  const auto mix = [](std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  };
  const auto load8 = [](const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint64_t h = 0x243F6A8885A308D3ULL ^ (n * kMul);
  while (n >= 16) {
    h = mix(load8(p) ^ h ^ 0xE7037ED1A0B428DBULL, load8(p + 8) ^ kMul);
    p += 16;
    n -= 16;
  }
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n >= 8) {
    a = load8(p);
    b = load8(p + n - 8);  // overlaps a when n < 16; still inside the bytes
  } else if (n >= 4) {
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    a = lo;
    b = hi;
  } else if (n > 0) {
    a = static_cast<unsigned char>(p[0]) |
        std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
        std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  }
  return mix(a ^ h ^ 0xA0761D6478BD642FULL, b ^ kMul ^ n);
}

namespace detail {

// Byte equality of two ranges of n bytes, inline and word by word for the
// short keys that dominate look-ups.
inline bool EqualBytes(const char* a, const char* b, std::size_t n) noexcept {
  const auto load8 = [](const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  if (n >= 8) {
    std::uint64_t diff = 0;
    for (std::size_t i = 0; i + 8 < n; i += 8) diff |= load8(a + i) ^ load8(b + i);
    return (diff | (load8(a + n - 8) ^ load8(b + n - 8))) == 0;  // the last word may overlap
  }
  if (n >= 4) {
    std::uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace detail

class StringMap {
  struct Block;

 public:
  using key_type = std::string_view;
  using mapped_type = std::string_view;
  using value_type = std::pair<std::string_view, std::string_view>;
  using size_type = std::size_t;

  // Visits the entries in insertion order. Adding an entry leaves iterators
  // to existing entries valid; end() moves.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = StringMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const noexcept { return entry_; }
    pointer operator->() const noexcept { return &entry_; }
    const_iterator& operator++() noexcept {
      offset_ = next_;
      Settle();
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.block_ == b.block_ && a.offset_ == b.offset_;
    }

   private:
    friend class StringMap;
    const_iterator(const std::vector<Block>* blocks, std::size_t block, std::size_t offset) noexcept
        : blocks_(blocks), block_(block), offset_(offset) {
      Settle();
    }
    // At an entry already decoded.
    const_iterator(const std::vector<Block>* blocks, std::size_t block, std::size_t offset,
                   std::size_t next, value_type entry) noexcept
        : blocks_(blocks), block_(block), offset_(offset), next_(next), entry_(std::move(entry)) {}
    // Moves past exhausted blocks and decodes the entry at the position.
    void Settle() noexcept {
      while (block_ < blocks_->size() && offset_ == (*blocks_)[block_].used) {
        ++block_;
        offset_ = 0;
      }
      if (block_ < blocks_->size()) {
        entry_ = Decode((*blocks_)[block_].bytes.get(), offset_, next_);
      }
    }

    const std::vector<Block>* blocks_ = nullptr;
    std::size_t block_ = 0;
    std::size_t offset_ = 0;
    std::size_t next_ = 0;
    value_type entry_;
  };
  using iterator = const_iterator;  // entries are never modified in place

  constexpr StringMap() noexcept = default;
  StringMap(const StringMap& other) : StringMap() {
    for (const auto& [key, value] : other) try_emplace(key, value);
  }
  StringMap(StringMap&& other) noexcept
      : blocks_(std::move(other.blocks_)),
        slots_(std::move(other.slots_)),
        size_(std::exchange(other.size_, 0)) {}
  StringMap& operator=(const StringMap& other) {
    if (this != &other) *this = StringMap(other);
    return *this;
  }
  StringMap& operator=(StringMap&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~StringMap() = default;

  [[nodiscard]] size_type size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

  [[nodiscard]] const_iterator begin() const noexcept { return {&blocks_, 0, 0}; }
  [[nodiscard]] const_iterator end() const noexcept { return {&blocks_, blocks_.size(), 0}; }

  [[nodiscard]] const_iterator find(std::string_view key) const noexcept {
    return find(key, HashBytes(key));
  }
  // For callers that already hold HashBytes(key), e.g. to look up and then
  // insert the same key.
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
    return try_emplace(key, value, HashBytes(key));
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

  // Removes every entry and releases the memory.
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
    return {&blocks_, BlockOf(slot), OffsetOf(slot)};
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
        const std::uint64_t hash = HashBytes(Decode(bytes, offset, next).first);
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

}  // namespace objects
