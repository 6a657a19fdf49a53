// The plain Studly algorithm that the reference and ICU peers share: three
// passes over a copy, memoised in a std::unordered_map. Only the word
// title-casing differs between the peers.

#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bench {

template <class TitleCaseWords>
std::string CachedThreePassStudly(std::unordered_map<std::string, std::string>& cache,
                                  std::string_view value, TitleCaseWords titleCaseWords) {
  const std::string key(value);
  if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
  std::string text = key;
  std::replace(text.begin(), text.end(), '-', ' ');
  std::replace(text.begin(), text.end(), '_', ' ');
  text = titleCaseWords(text);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  cache.emplace(key, text);
  return text;
}

}  // namespace bench
