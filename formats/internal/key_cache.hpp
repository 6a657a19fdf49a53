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
    if (slots_.empty()) slots_.resize(kSlots);
    return &slots_[(keyHash >> (64 - kSetBits)) * 2];
  }

  std::vector<Slot> slots_;
};

}  // namespace formats::internal
