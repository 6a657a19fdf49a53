// objects::StringMap: an unordered map from text to text.
//
// Keys and values are arbitrary byte strings (zero bytes and ill-formed UTF-8
// included) compared byte for byte. Look-ups take std::string_view and build
// no std::string.
//
// Entries are only ever added: there is no erase and no overwrite. Entries
// never move, so the string_views an entry gives out stay valid until clear()
// or destruction, however many entries are added later. Iteration is in
// insertion order.
//
// The default constructor is constexpr and allocates nothing, so a StringMap
// with static storage can be constant-initialized and used from any static
// initializer.
//
// Keys are hashed under a secret drawn once per process, so keys crafted to
// collide cannot be written down in advance: the cost of n insertions stays
// near linear in n. The hash, the table and its layout live in the library;
// this header holds one pointer of the map and the iterator's position, so
// what is inline here is all a consumer compiles in.
//
// Not thread-safe: callers serialise access.

#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

namespace objects {

namespace internal {
struct StringMapAccess;
}  // namespace internal

class StringMap {
 public:
  class Table;  // the library's own
  using key_type = std::string_view;
  using mapped_type = std::string_view;
  using value_type = std::pair<std::string_view, std::string_view>;
  using size_type = std::size_t;

 private:
  // Where an iterator stands: an entry of the map's table, or its end.
  struct Position {
    const StringMap* map = nullptr;
    std::size_t block = 0;
    std::size_t offset = 0;
    std::size_t next = 0;  // the entry after this one, once decoded
    value_type entry;
    bool decoded = false;
    bool end = false;
  };

 public:
  // The map's keyed hash, for callers that look up and then insert one key.
  struct hasher {
    [[nodiscard]] std::uint64_t operator()(std::string_view key) const noexcept;
  };

  // Visits the entries in insertion order. Adding entries invalidates no
  // iterator, and a loop that adds entries while it runs visits them too:
  // end() is the end of the entries at the time of the comparison, not a
  // position fixed when end() was called. clear() invalidates every iterator.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = StringMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;

    reference operator*() const noexcept { return *operator->(); }
    pointer operator->() const noexcept;
    const_iterator& operator++() noexcept;
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept;

   private:
    friend struct internal::StringMapAccess;
    explicit const_iterator(Position position) noexcept : position_(std::move(position)) {}

    // Resolving moves the position across a block boundary, which changes
    // no observable state.
    mutable Position position_;
  };
  using iterator = const_iterator;  // entries are never modified in place

  constexpr StringMap() noexcept = default;
  StringMap(const StringMap& other);
  StringMap(StringMap&& other) noexcept : table_(std::exchange(other.table_, nullptr)) {}
  StringMap& operator=(const StringMap& other);
  StringMap& operator=(StringMap&& other) noexcept;
  ~StringMap();

  [[nodiscard]] size_type size() const noexcept;
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }

  [[nodiscard]] const_iterator begin() const noexcept;
  [[nodiscard]] const_iterator end() const noexcept;

  [[nodiscard]] static hasher hash_function() noexcept { return {}; }

  [[nodiscard]] const_iterator find(std::string_view key) const noexcept;
  // For callers that already hold hash_function()(key).
  [[nodiscard]] const_iterator find(std::string_view key, std::uint64_t hash) const noexcept;
  [[nodiscard]] bool contains(std::string_view key) const noexcept;

  // Adds (key, value) unless key is present; never replaces a value.
  // Returns the entry for key and whether it was added.
  std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string_view value);
  std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string_view value,
                                              std::uint64_t hash);

  // Removes every entry and releases the memory. Invalidates every iterator
  // and every string_view the map gave out.
  void clear() noexcept;

 private:
  friend struct internal::StringMapAccess;
  Table& Own();  // the table, made on the first insertion

  Table* table_ = nullptr;
};

}  // namespace objects
