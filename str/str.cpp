#include "str/str.hpp"

#include <cstdint>

#include "objects/internal/string_map_table.hpp"
#include "str/internal/core.hpp"

namespace str {
namespace {

// Storage that is built at compile time and never destroyed, so the caches
// exist before any dynamic initializer runs and outlive every static
// destructor, whatever the order of translation units.
template <class T>
union Immortal {
  constexpr Immortal() : value() {}
  // Deliberately leaves value alive until the process ends. (A defaulted
  // destructor would be deleted: the member's destructor is not trivial.)
  ~Immortal() {}  // NOLINT(modernize-use-equals-default)
  T value;
};

constinit Immortal<objects::StringMap> snakeCache;
constinit Immortal<objects::StringMap> camelCache;
constinit Immortal<objects::StringMap> studlyCache;
constinit Immortal<objects::StringMap> uidFactory;

}  // namespace

constinit objects::StringMap& SnakeCache = snakeCache.value;
constinit objects::StringMap& CamelCache = camelCache.value;
constinit objects::StringMap& StudlyCache = studlyCache.value;
constinit objects::StringMap& UidFactory = uidFactory.value;

namespace {

// The caches' hits are the hot path: the hash and the look-up inline.
using Cache = objects::internal::StringMapAccess;

// Studly with the key's hash already computed, so that Camel, whose cache is
// keyed by the same text, hashes it once for all four map operations.
std::string StudlyHashed(std::string_view value, std::uint64_t hash) {
  if (const auto hit = Cache::Find(StudlyCache, value, hash)) return std::string(*hit);
  std::string studly = internal::StudlyForm(value);
  Cache::Add(StudlyCache, value, studly, hash);
  return studly;
}

}  // namespace

std::string UCWords(std::string_view str) { return internal::TitleCaseWords(str); }

std::string Studly(std::string_view value) { return StudlyHashed(value, Cache::Hash(value)); }

std::string LCFirst(std::string_view str) { return internal::LowerFirst(std::string(str)); }

std::string Camel(std::string_view value) {
  const std::uint64_t hash = Cache::Hash(value);
  if (const auto hit = Cache::Find(CamelCache, value, hash)) return std::string(*hit);
  std::string camel = internal::LowerFirst(StudlyHashed(value, hash));
  Cache::Add(CamelCache, value, camel, hash);
  return camel;
}

}  // namespace str
