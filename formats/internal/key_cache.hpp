// The slots of a KeyCache: converted keys, as written and as converted,
// in the slot itself, so a hit reads one or two cache lines. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace formats::internal {

struct CacheSlots {
  // Keys as written up to this long are cached, with written forms up to
  // this long, in this many slots.
  static constexpr std::size_t kKeyBytes = 48;
  static constexpr std::size_t kWrittenBytes = 96;
  static constexpr std::size_t kSlots = 4096;
  static constexpr int kSetBits = 11;  // kSlots / 2 sets
  static_assert(std::size_t{2} << kSetBits == kSlots);

  // The bytes are in the slot, so a hit reads one or two cache lines.
  struct Slot {
    std::uint64_t writtenHash = 0;
    std::uint8_t rawSize = 0;
    std::uint8_t writtenSize = 0;
    bool used = false;
    char bytes[kKeyBytes + kWrittenBytes];

    [[nodiscard]] std::string_view Written() const noexcept {
      return {bytes + rawSize, writtenSize};
    }
    // Keeps (raw, written) unless the written form is too long to.
    void Fill(std::string_view raw, std::string_view written, std::uint64_t hash) noexcept {
      used = written.size() <= kWrittenBytes;
      if (!used) return;
      rawSize = static_cast<std::uint8_t>(raw.size());
      writtenSize = static_cast<std::uint8_t>(written.size());
      writtenHash = hash;
      std::memcpy(bytes, raw.data(), raw.size());
      std::memcpy(bytes + raw.size(), written.data(), written.size());
    }
  };

  // The two slots a key whose hash is `keyHash` may be in: two names that
  // share a set stay cached together. The set is chosen by the hash's top
  // bits, which a multiplicative hash mixes best (its low bits left a
  // thousand names of a payload in a quarter of the sets, thrashing).
  // Made on first use, so a cache never used costs nothing.
  Slot* SetOf(std::uint64_t keyHash) {
    if (slots_.empty()) {
      slots_.resize(kSlots);
      tags_.resize(kSlots);
    }
    return &slots_[SetIndex(keyHash) * 2];
  }
  // The slot of the set SetOf gives that may hold the key: the one whose
  // tag is the key's (its bytes still to be compared), else null. The tags
  // lie apart from the slots, a few kilobytes that stay in the nearest
  // cache, so a look-up reads one slot, not both.
  [[nodiscard]] const Slot* TaggedIn(const Slot* set, std::uint64_t keyHash) const noexcept {
    const std::uint16_t* const tags = &tags_[SetIndex(keyHash) * 2];
    const std::uint16_t tag = TagOf(keyHash);
    return tags[0] == tag ? &set[0] : tags[1] == tag ? &set[1] : nullptr;
  }
  // Fills `slot`, of the set of `keyHash`, as Slot::Fill does.
  void Fill(Slot* slot, std::uint64_t keyHash, std::string_view raw, std::string_view written,
            std::uint64_t writtenHash) noexcept {
    slot->Fill(raw, written, writtenHash);
    tags_[static_cast<std::size_t>(slot - slots_.data())] = TagOf(keyHash);
  }

 private:
  static std::size_t SetIndex(std::uint64_t keyHash) noexcept {
    return static_cast<std::size_t>(keyHash >> (64 - kSetBits));
  }
  // Bits of the hash apart from those that choose the set.
  static std::uint16_t TagOf(std::uint64_t keyHash) noexcept {
    return static_cast<std::uint16_t>(keyHash >> 36);
  }

  std::vector<std::uint16_t> tags_;

 public:
  std::vector<Slot> slots_;
};

}  // namespace formats::internal
