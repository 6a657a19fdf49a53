// The conversions written plainly, as a C++ developer would at first: three
// passes for Studly, per-code-point decode and encode, std::unordered_map
// caches. Benchmark baseline only.

#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace plain {

extern std::unordered_map<std::string, std::string> StudlyCache;
extern std::unordered_map<std::string, std::string> CamelCache;

std::string UCWords(std::string_view str);
std::string Studly(std::string_view value);
std::string LCFirst(std::string_view str);
std::string Camel(std::string_view value);

}  // namespace plain
