/*
 * Computes camel case through two caches, reusing a cached studly form when the camel form is
 * missing. Both caches are keyed by the original value, so one hash serves each look-up and
 * insert.
 */
#include "bench/legacy_hash.hpp"

#include "str/internal/core.hpp"

namespace bench {
namespace {

LegacyStringMap camelCache;
LegacyStringMap studlyCache;

}  // namespace

std::string LegacyHashCamel(std::string_view value) {
  const std::uint64_t hash = LegacyHash{}(value);
  if (const auto hit = camelCache.Find(value, hash)) return std::string(hit->entry.second);
  std::string studly;
  if (const auto hit = studlyCache.Find(value, hash)) {
    studly = hit->entry.second;
  } else {
    studly = str::internal::StudlyForm(value);
    studlyCache.TryEmplace(value, studly, hash);
  }
  std::string camel = str::internal::LowerFirst(std::move(studly));
  camelCache.TryEmplace(value, camel, hash);
  return camel;
}

void ClearLegacyHashCaches() {
  // Both must go: a remaining studly entry would let the next call skip StudlyForm.
  camelCache.Clear();
  studlyCache.Clear();
}

}  // namespace bench
