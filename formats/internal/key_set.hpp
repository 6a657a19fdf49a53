// The keys written in each open object, to find two that become one: per
// key its written form and its own canonical form, back to back on one
// stack, dropped when their object closes. Shared by the JSON converter and
// the key walk. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/internal/byte_stack.hpp"
#include "objects/string_map.hpp"

namespace formats::internal {

class KeySet {
 public:
  KeySet();
  KeySet(KeySet&&) noexcept;
  KeySet& operator=(KeySet&&) noexcept;
  ~KeySet();

  void Open() { objects_.push_back({entries_.size(), bytes_.size(), 0, 0, nullptr}); }
  void Close() noexcept {
    const OpenObject& object = objects_.back();
    entries_.resize(object.firstEntry);
    bytes_.truncate(object.firstByte);
    objects_.pop_back();
  }
  [[nodiscard]] bool Empty() const noexcept { return objects_.empty(); }
  void Clear() noexcept {
    objects_.clear();
    entries_.clear();
    bytes_.truncate(0);
  }

  // Records a key of the object open last: `original`, its canonical form,
  // became `written`, whose QuickHash is `hash`. Returns false where another
  // key became `written` before in the same object, its canonical form then
  // in `earlier`. Inline for most keys, new to a small object.
  [[gnu::always_inline]] bool Record(std::string_view original, std::string_view written,
                                     std::uint64_t hash, std::string& earlier) {
    OpenObject& object = objects_.back();
    const std::uint64_t bit = std::uint64_t{1} << (hash >> 58);
    if (object.index != nullptr || object.keys >= kScannedKeys || (object.seen & bit) != 0) {
      return RecordSlowly(original, written, hash, earlier);
    }
    ++object.keys;
    object.seen |= bit;
    entries_.push_back({hash, bytes_.size(), written.size(), original.size()});
    bytes_.push(written, original);
    return true;
  }

 private:
  // Objects with more keys than this look keys up in a hash map; fewer are
  // compared one by one.
  static constexpr std::size_t kScannedKeys = 16;

  struct OpenObject {
    std::size_t firstEntry;
    std::size_t firstByte;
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

  bool RecordSlowly(std::string_view original, std::string_view written, std::uint64_t hash,
                    std::string& earlier);

  std::vector<OpenObject> objects_;
  std::vector<Entry> entries_;
  ByteStack bytes_;
};

}  // namespace formats::internal
