// objects::StringMap: an unordered map from text to text.
//
// Keys and values are arbitrary byte strings (zero bytes and ill-formed UTF-8
// included) compared byte for byte. Look-ups take std::string_view and build
// no std::string. Entries are only ever added: there is no erase and no
// overwrite, which lets the map keep its entries densely in insertion order
// behind a small open-addressing index.
//
// The default constructor is constexpr, so a StringMap with static storage
// can be constant-initialized and used from any static initializer.
//
// Not thread-safe: callers serialise access.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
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
    std::uint64_t word;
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
    std::uint32_t lo;
    std::uint32_t hi;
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

class StringMap {
 public:
  using key_type = std::string;
  using mapped_type = std::string;
  using value_type = std::pair<std::string, std::string>;
  using size_type = std::size_t;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;  // entries are never modified in place

  constexpr StringMap() noexcept = default;

  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  // Iteration is in insertion order. Adding an entry invalidates iterators.
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  const_iterator find(std::string_view key) const noexcept {
    if (entries_.empty()) return end();
    const std::uint64_t hash = HashBytes(key);
    for (std::size_t slot = hash & mask(), step = 1;; slot = (slot + step++) & mask()) {
      const std::uint64_t s = slots_[slot];
      if (s == kEmpty) return end();
      if (Tag(s) == Tag(hash) && entries_[Index(s)].first == key) {
        return entries_.begin() + static_cast<std::ptrdiff_t>(Index(s));
      }
    }
  }

  bool contains(std::string_view key) const noexcept { return find(key) != end(); }

  // Adds (key, value) unless key is present; never replaces a value.
  // Returns the entry for key and whether it was added.
  std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string value) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    const std::uint64_t hash = HashBytes(key);
    std::size_t slot = hash & mask();
    for (std::size_t step = 1; slots_[slot] != kEmpty; slot = (slot + step++) & mask()) {
      const std::uint64_t s = slots_[slot];
      if (Tag(s) == Tag(hash) && entries_[Index(s)].first == key) {
        return {entries_.begin() + static_cast<std::ptrdiff_t>(Index(s)), false};
      }
    }
    if (entries_.size() >= kMaxEntries) throw std::length_error("objects::StringMap is full");
    const std::uint64_t index = entries_.size();
    entries_.emplace_back(std::string(key), std::move(value));
    slots_[slot] = (hash & kTagMask) | (index + 1);
    return {entries_.end() - 1, true};
  }

  // Removes every entry and releases the memory.
  void clear() noexcept {
    std::vector<value_type>().swap(entries_);
    std::vector<std::uint64_t>().swap(slots_);
  }

 private:
  // A slot holds the upper 32 bits of the key's hash and the entry's index
  // plus one, so most mismatches are rejected without touching the entry.
  static constexpr std::uint64_t kEmpty = 0;
  static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ULL;
  static constexpr std::size_t kMaxEntries = 0xFFFFFFFEULL;
  static constexpr std::uint64_t Tag(std::uint64_t bits) noexcept { return bits & kTagMask; }
  static constexpr std::size_t Index(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>((slot & ~kTagMask) - 1);
  }
  std::size_t mask() const noexcept { return slots_.size() - 1; }

  void Grow() {
    // Load factor at most 1/2; quadratic (triangular) probing over a power
    // of two visits every slot.
    const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
    std::vector<std::uint64_t> slots(capacity, kEmpty);
    for (std::size_t index = 0; index < entries_.size(); ++index) {
      const std::uint64_t hash = HashBytes(entries_[index].first);
      std::size_t slot = hash & (capacity - 1);
      for (std::size_t step = 1; slots[slot] != kEmpty; slot = (slot + step++) & (capacity - 1)) {
      }
      slots[slot] = (hash & kTagMask) | (index + 1);
    }
    slots_.swap(slots);
  }

  std::vector<value_type> entries_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace objects
