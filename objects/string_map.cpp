/*
 * Keeps a map's entries in a table allocated on the first insertion, and steps iterators through
 * it. An iterator holds the map's address plus a block and offset, not a pointer into the table.
 * Comparing or dereferencing it first resolves that position against the table as it is at that
 * moment, which lets a running loop reach entries added meanwhile. Look-ups and insertions return
 * iterators that already carry their entry.
 */
#include "objects/string_map.hpp"

#include <tuple>

#include "objects/internal/string_map_table.hpp"

namespace objects {
namespace {

using Access = internal::StringMapAccess;
using Position = Access::Position;

StringMap::const_iterator At(const StringMap* map, const StringMap::Table::Entry& found) {
  return Access::Iterator({map, found.block, found.offset, found.next, found.entry, true, false});
}

// Where `at` stands now, in the map's table as it is now.
std::pair<std::size_t, std::size_t> Normalised(const Position& at) noexcept {
  // Without a table, begin() and end() both come out as {0, 0}, so a loop over such a map runs
  // zero times.
  const StringMap::Table* table = at.map == nullptr ? nullptr : Access::TableOf(*at.map);
  if (table == nullptr) return {0, 0};
  return table->Normalise(at.block, at.offset, at.end);
}

}  // namespace

std::uint64_t StringMap::hasher::operator()(std::string_view key) const noexcept {
  return Access::Hash(key);
}

StringMap::Table& StringMap::Own() {
  // If the allocation throws, table_ stays null and the map is still empty.
  if (table_ == nullptr) table_ = new Table();
  return *table_;
}

StringMap::StringMap(const StringMap& other) {
  if (other.table_ == nullptr) return;
  Table& table = Own();
  other.table_->ForEach([&](std::size_t, std::size_t, const value_type& entry) {
    table.TryEmplace(entry.first, entry.second, Access::Hash(entry.first));
  });
}

StringMap& StringMap::operator=(const StringMap& other) {
  // The copy is complete before the move assignment deletes the old table, so a failed copy leaves
  // this map unchanged.
  if (this != &other) *this = StringMap(other);
  return *this;
}

StringMap& StringMap::operator=(StringMap&& other) noexcept {
  // Self-assignment would otherwise delete the very table being taken over.
  if (this != &other) {
    delete table_;
    table_ = std::exchange(other.table_, nullptr);
  }
  return *this;
}

StringMap::~StringMap() { delete table_; }

StringMap::size_type StringMap::size() const noexcept {
  return table_ == nullptr ? 0 : table_->size();
}

StringMap::const_iterator StringMap::begin() const noexcept {
  return Access::Iterator({this, 0, 0, 0, {}, false, false});
}

StringMap::const_iterator StringMap::end() const noexcept {
  return Access::Iterator({this, 0, 0, 0, {}, false, true});
}

StringMap::const_iterator StringMap::find(std::string_view key) const noexcept {
  return find(key, hash_function()(key));
}

StringMap::const_iterator StringMap::find(std::string_view key, std::uint64_t hash) const noexcept {
  // A given hash must be hash_function()(key).
  if (table_ == nullptr) return end();
  const auto found = table_->Find(key, hash);
  return found ? At(this, *found) : end();
}

bool StringMap::contains(std::string_view key) const noexcept { return find(key) != end(); }

std::pair<StringMap::const_iterator, bool> StringMap::try_emplace(std::string_view key,
                                                                  std::string_view value) {
  return try_emplace(key, value, hash_function()(key));
}

std::pair<StringMap::const_iterator, bool> StringMap::try_emplace(std::string_view key,
                                                                  std::string_view value,
                                                                  std::uint64_t hash) {
  const auto [found, added] = Own().TryEmplace(key, value, hash);
  return {At(this, found), added};
}

void StringMap::clear() noexcept {
  // The emptied Table object stays, and later insertions reuse it.
  if (table_ != nullptr) table_->Clear();
}

StringMap::const_iterator::pointer StringMap::const_iterator::operator->() const noexcept {
  Position& at = position_;
  // Must not be called at the end, where there is no entry to decode.
  if (!at.decoded) {
    std::tie(at.block, at.offset) = Normalised(at);
    const auto found = Access::TableOf(*at.map)->EntryAt(at.block, at.offset);
    at.next = found.next;
    at.entry = found.entry;
    at.decoded = true;
  }
  return &at.entry;
}

StringMap::const_iterator& StringMap::const_iterator::operator++() noexcept {
  // Decoding fills in next, which is unset in an iterator fresh from begin(). The block stays as
  // it was; Normalised crosses into the following one when needed.
  operator->();
  position_.offset = position_.next;
  position_.decoded = false;
  return *this;
}

bool operator==(const StringMap::const_iterator& a, const StringMap::const_iterator& b) noexcept {
  // Only positions are compared, not maps, so both iterators must belong to the same map.
  return Normalised(a.position_) == Normalised(b.position_);
}

}  // namespace objects
