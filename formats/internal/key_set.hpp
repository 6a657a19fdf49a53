// The keys written in each open object, to find two that become one: per
// key its written form and its own canonical form, back to back on one
// stack, dropped when their object closes. Shared by the JSON converter and
// the key walk. A long key is kept apart (RecordLong), so that it costs the
// bytes it was read in and no copy. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/internal/byte_stack.hpp"
#include "objects/internal/hash.hpp"
#include "objects/string_map.hpp"

namespace formats::internal {

class KeySet {
 public:
  KeySet();
  KeySet(KeySet&&) noexcept;
  KeySet& operator=(KeySet&&) noexcept;
  ~KeySet();

  void Open() {
    objects_.push_back({entries_.size(), bytes_.size(), longs_.size(), 0, 0, nullptr});
  }
  void Close() noexcept {
    const OpenObject& object = objects_.back();
    entries_.truncate(object.firstEntry);
    bytes_.truncate(object.firstByte);
    if (longs_.size() > object.firstLong) DropLongs(object.firstLong);
    objects_.pop_back();
  }
  [[nodiscard]] bool Empty() const noexcept { return objects_.empty(); }
  void Clear() noexcept {
    objects_.clear();
    entries_.clear();
    bytes_.truncate(0);
    longs_.clear();
    longIndex_.clear();
  }

  // Records a key of the object open last: `original`, its canonical form,
  // became `written`, whose QuickHash is `hash`. Returns false where another
  // key became `written` before in the same object, its canonical form then
  // in `earlier`. Inline for most keys, new to a small object.
  [[gnu::always_inline]] bool Record(std::string_view original, std::string_view written,
                                     std::uint64_t hash, std::string& earlier) {
    return RecordBy<false>(original, written, hash, earlier);
  }
  // The same, where 31 bytes past the end of each form may be read.
  [[gnu::always_inline]] bool RecordPadded(std::string_view original, std::string_view written,
                                           std::uint64_t hash, std::string& earlier) {
    return RecordBy<true>(original, written, hash, earlier);
  }

  // Written forms longer than this are long keys: Record never sees them
  // (nor does a short key ever meet one, their sizes differing).
  static constexpr std::size_t kLongBytes = std::size_t{64} << 10;

  // Records a long key of the object open last by its decoded form, taken
  // from `decoded` (left as it was where the key collides), which became
  // `written`, its decoded form as it is (`kept`) or converted. Its written
  // form is not kept: `remake(decoded, kept, into)` writes it again into
  // `into` where another key's has its size and hash. Returns false where
  // another key became `written` before, its decoded form then in
  // `earlier`.
  template <typename Remake>
  bool RecordLong(std::string& decoded, std::string_view written, bool kept, const Remake& remake,
                  std::string& earlier) {
    const std::uint64_t hash = LongHash(written);
    std::string again;
    const auto [first, last] = longIndex_.equal_range(hash);
    for (auto at = first; at != last; ++at) {
      const LongKey& other = longs_[at->second];
      if (other.writtenSize != written.size()) continue;
      remake(std::string_view(other.decoded), other.kept, again);
      if (again != written) continue;
      if (other.decoded == decoded) return true;  // the same key again
      earlier.assign(other.decoded);
      return false;
    }
    longIndex_.emplace(hash, longs_.size());
    longs_.push_back({hash, written.size(), kept, std::move(decoded)});
    return true;
  }

 private:
  // Objects with more keys than this look keys up in a hash map; fewer are
  // compared one by one.
  static constexpr std::size_t kScannedKeys = 16;

  struct OpenObject {
    std::size_t firstEntry;
    std::size_t firstByte;
    std::size_t firstLong;
    std::size_t keys;
    // A bit per written form's hash seen (its top six bits): a key whose
    // bit is clear is new, without comparing.
    std::uint64_t seen;
    // Written form -> canonical original, once the object has many keys.
    std::unique_ptr<objects::StringMap> index;
  };
  struct Entry {
    std::uint64_t hash;
    std::size_t at;
    std::size_t writtenSize;
    std::size_t originalSize;
  };

  template <bool kPadded>
  [[gnu::always_inline]] bool RecordBy(std::string_view original, std::string_view written,
                                       std::uint64_t hash, std::string& earlier) {
    OpenObject& object = objects_.back();
    const std::uint64_t bit = std::uint64_t{1} << (hash >> 58);
    if (object.index != nullptr || object.keys >= kScannedKeys || (object.seen & bit) != 0) {
      return RecordSlowly(original, written, hash, earlier);
    }
    ++object.keys;
    object.seen |= bit;
    entries_.push_back(hash, bytes_.size(), written.size(), original.size());
    if constexpr (kPadded) {
      bytes_.pushWords(written, original);
    } else {
      bytes_.push(written, original);
    }
    return true;
  }
  bool RecordSlowly(std::string_view original, std::string_view written, std::uint64_t hash,
                    std::string& earlier);
  // A long key's written form hashed with the secret, and with its object's
  // depth: one object's keys meet only one another in the index.
  [[nodiscard]] std::uint64_t LongHash(std::string_view written) const noexcept;
  void DropLongs(std::size_t from) noexcept;

  std::vector<OpenObject> objects_;
  // A stack of entries grown by hand: vector's push, out of line, built
  // each entry on the stack and loaded it back in halves, a store
  // forwarding stall on every key.
  class Entries {
   public:
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    const Entry& operator[](std::size_t at) const noexcept { return data_[at]; }
    // Drops everything from `size` on.
    void truncate(std::size_t size) noexcept { size_ = size; }
    void clear() noexcept { size_ = 0; }
    [[gnu::always_inline]] void push_back(std::uint64_t hash, std::size_t at,
                                          std::size_t writtenSize, std::size_t originalSize) {
      if (size_ == capacity_) [[unlikely]]
        Grow();
      Entry& entry = data_[size_++];
      entry.hash = hash;
      entry.at = at;
      entry.writtenSize = writtenSize;
      entry.originalSize = originalSize;
    }

   private:
    void Grow();
    std::unique_ptr<Entry[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  Entries entries_;
  ByteStack bytes_;
  // Each long key by its LongHash (keyed, so that crafted keys cannot make
  // every look-up a remake) and its written form's size; the index finds a
  // hash's keys.
  struct LongKey {
    std::uint64_t hash;
    std::size_t writtenSize;
    bool kept;
    std::string decoded;
  };
  std::vector<LongKey> longs_;
  std::unordered_multimap<std::uint64_t, std::size_t> longIndex_;
};

}  // namespace formats::internal
