// The same plain algorithm on ICU's character functions (ICU's Unicode
// version, not 12.0: a speed baseline only, never a source of truth).

#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace icu_based {

extern std::unordered_map<std::string, std::string> StudlyCache;
extern std::unordered_map<std::string, std::string> CamelCache;

std::string UCWords(std::string_view str);
std::string Studly(std::string_view value);
std::string Camel(std::string_view value);

}  // namespace icu_based
