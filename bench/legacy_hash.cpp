#include "bench/legacy_hash.hpp"

#include "str/conversion.hpp"

namespace bench {
namespace {

LegacyStringMap camelCache;
LegacyStringMap studlyCache;

}  // namespace

std::string LegacyHashCamel(std::string_view value) {
  const std::uint64_t hash = LegacyHash{}(value);
  if (const auto hit = camelCache.find(value, hash); hit != camelCache.end()) {
    return std::string(hit->second);
  }
  std::string studly;
  if (const auto hit = studlyCache.find(value, hash); hit != studlyCache.end()) {
    studly = hit->second;
  } else {
    studly = str::detail::StudlyForm(value);
    studlyCache.try_emplace(value, studly, hash);
  }
  std::string camel = str::detail::LowerFirst(std::move(studly));
  camelCache.try_emplace(value, camel, hash);
  return camel;
}

void ClearLegacyHashCaches() {
  camelCache.clear();
  studlyCache.clear();
}

}  // namespace bench
