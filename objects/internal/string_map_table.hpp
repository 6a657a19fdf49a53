// The table behind objects::StringMap, and inline access to it for the
// library's own hot paths (the caches' hits), which would otherwise pay a
// call for the hash and one for the look-up. Internal.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "objects/internal/arena_table.hpp"
#include "objects/internal/hash.hpp"
#include "objects/string_map.hpp"

namespace objects {

class StringMap::Table : public internal::ArenaTable<internal::ProcessKeyedHash> {};

namespace internal {

struct StringMapAccess {
  using Position = StringMap::Position;

  static const StringMap::Table* TableOf(const StringMap& map) noexcept { return map.table_; }

  static StringMap::const_iterator Iterator(Position position) noexcept {
    return StringMap::const_iterator(std::move(position));
  }

  static std::uint64_t Hash(std::string_view key) noexcept { return ProcessKeyedHash{}(key); }

  // The value stored under key, whose Hash is `hash`.
  static std::optional<std::string_view> Find(const StringMap& map, std::string_view key,
                                              std::uint64_t hash) noexcept {
    if (map.table_ == nullptr) return std::nullopt;
    return map.table_->FindValue(key, hash);
  }

  static void Add(StringMap& map, std::string_view key, std::string_view value,
                  std::uint64_t hash) {
    map.Own().TryEmplace(key, value, hash);
  }
};

}  // namespace internal
}  // namespace objects
