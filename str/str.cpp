#include "str/str.hpp"

#include "str/conversion.hpp"

namespace str {
namespace {

// Storage that is built at compile time and never destroyed, so the caches
// exist before any dynamic initializer runs and outlive every static
// destructor, whatever the order of translation units.
template <class T>
union Immortal {
  constexpr Immortal() : value() {}
  ~Immortal() {}  // deliberately leaves value alive until the process ends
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

std::string UCWords(std::string_view str) { return detail::TitleCaseWords(str); }

std::string Studly(std::string_view value) {
  if (const auto hit = StudlyCache.find(value); hit != StudlyCache.end()) return hit->second;
  std::string studly = detail::StudlyForm(value);
  StudlyCache.try_emplace(value, studly);
  return studly;
}

std::string LCFirst(std::string_view str) { return detail::LowerFirst(str); }

std::string Camel(std::string_view value) {
  if (const auto hit = CamelCache.find(value); hit != CamelCache.end()) return hit->second;
  std::string camel = detail::LowerFirst(Studly(value));
  CamelCache.try_emplace(value, camel);
  return camel;
}

}  // namespace str
