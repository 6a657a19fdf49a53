#include "str/str.hpp"

#include <cstdint>

#include "str/conversion.hpp"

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

// Studly with the key's hash already computed, so that Camel, whose cache is
// keyed by the same text, hashes it once for all four map operations.
std::string StudlyHashed(std::string_view value, std::uint64_t hash) {
  if (const auto hit = StudlyCache.find(value, hash); hit != StudlyCache.end()) {
    return std::string(hit->second);
  }
  std::string studly = detail::StudlyForm(value);
  StudlyCache.try_emplace(value, studly, hash);
  return studly;
}

}  // namespace

std::string UCWords(std::string_view str) { return detail::TitleCaseWords(str); }

std::string Studly(std::string_view value) {
  return StudlyHashed(value, objects::StringMap::hash_function()(value));
}

std::string LCFirst(std::string_view str) { return detail::LowerFirst(std::string(str)); }

std::string Camel(std::string_view value) {
  const std::uint64_t hash = objects::StringMap::hash_function()(value);
  if (const auto hit = CamelCache.find(value, hash); hit != CamelCache.end()) {
    return std::string(hit->second);
  }
  std::string camel = detail::LowerFirst(StudlyHashed(value, hash));
  CamelCache.try_emplace(value, camel, hash);
  return camel;
}

}  // namespace str
