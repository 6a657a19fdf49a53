/*
 * Handles the cases the inline recording passes on: a hash bit already seen, or an object with
 * many keys. Small objects are scanned on the shared stacks; larger ones move to a map of their
 * own. Only the object open last may be recorded to, as its entries are the top of those stacks.
 */
#include "formats/internal/key_set.hpp"

#include <algorithm>

#include "base/unique_for_overwrite.hpp"

namespace formats::internal {

KeySet::KeySet() = default;
KeySet::KeySet(KeySet&&) noexcept = default;
KeySet& KeySet::operator=(KeySet&&) noexcept = default;
KeySet::~KeySet() = default;

bool KeySet::RecordSlowly(std::string_view original, std::string_view written, std::uint64_t hash,
                          std::string& earlier) {
  OpenObject& object = objects_.back();
  ++object.keys;
  // The count includes repeated keys. The 17th record moves the entries into the map, then frees
  // their stack space.
  if (object.index == nullptr && object.keys > kScannedKeys) {
    object.index = std::make_unique<objects::StringMap>();
    for (std::size_t e = object.firstEntry; e < entries_.size(); ++e) {
      const Entry& entry = entries_[e];
      (void)object.index->try_emplace(
          bytes_.view().substr(entry.at, entry.writtenSize),
          bytes_.view().substr(entry.at + entry.writtenSize, entry.originalSize));
    }
    entries_.truncate(object.firstEntry);
    bytes_.truncate(object.firstByte);
  }
  if (object.index != nullptr) {
    const auto [entry, added] = object.index->try_emplace(written, original);
    if (added || entry->second == original) return true;
    earlier.assign(entry->second);
    return false;
  }
  const std::string_view bytes = bytes_.view();
  // The top six bits pick one of 64 bits, so different keys may share one; a set bit calls for the
  // scan.
  const std::uint64_t bit = std::uint64_t{1} << (hash >> 58);
  if ((object.seen & bit) != 0) {
    for (std::size_t e = object.firstEntry; e < entries_.size(); ++e) {
      const Entry& entry = entries_[e];
      if (entry.hash != hash || bytes.substr(entry.at, entry.writtenSize) != written) continue;
      const std::string_view found = bytes.substr(entry.at + entry.writtenSize, entry.originalSize);
      if (found == original) return true;
      earlier.assign(found);
      return false;
    }
  }
  object.seen |= bit;
  // The entry takes the byte stack's size as its start, so it must be pushed before the bytes.
  entries_.push_back(hash, bytes_.size(), written.size(), original.size());
  bytes_.push(written, original);
  return true;
}

void KeySet::Entries::Grow() {
  const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
  auto data = base::make_unique_for_overwrite<Entry[]>(capacity);
  // Just the entries in use are copied; the rest stays uninitialised until pushed.
  std::copy_n(data_.get(), size_, data.get());
  data_ = std::move(data);
  capacity_ = capacity;
}

std::uint64_t KeySet::LongHash(std::string_view written) const noexcept {
  // The odd factor gives each depth a different value to mix in.
  return objects::internal::ProcessKeyedHash{}(written) ^ (objects_.size() * 0x9E3779B97F4A7C15ULL);
}

void KeySet::DropLongs(std::size_t from) noexcept {
  for (std::size_t k = from; k < longs_.size(); ++k) {
    auto [at, last] = longIndex_.equal_range(longs_[k].hash);
    while (at != last && at->second != k) ++at;
    if (at != last) longIndex_.erase(at);
  }
  longs_.erase(longs_.begin() + static_cast<std::ptrdiff_t>(from), longs_.end());
}

}  // namespace formats::internal
