#include "tests/static_order_fault.hpp"

#include <functional>
#include <map>

#include "str/str.hpp"

namespace order_fault {
namespace {

// Constructed at dynamic initialization, after the test's own initializer has
// already used it: undefined behaviour that crashes, loses the entry, or is
// reported by AddressSanitizer's initialization-order check.
std::map<std::string, std::string, std::less<>> cache;

}  // namespace

std::string Camel(std::string_view text) {
  if (const auto hit = cache.find(text); hit != cache.end()) return hit->second;
  return cache.emplace(std::string(text), str::LCFirst(str::Studly(text))).first->second;
}

bool IsCached(std::string_view text) { return cache.contains(text); }

}  // namespace order_fault
