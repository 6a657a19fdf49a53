// Calls Camel from a static initializer, before main, and from a static
// destructor, after main. The caches must already exist at the first call and
// still exist at the last, whatever order the translation units start and
// stop in. Built twice: against the library, and against a cache with the
// classic initialization-order fault, which this test must catch.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef CASECONV_CLASSIC_ORDER_FAULT
#include "tests/static_order_fault.hpp"
#else
#include "str/str.hpp"
#endif

namespace {

#ifdef CASECONV_CLASSIC_ORDER_FAULT
std::string Convert(std::string_view text) { return order_fault::Camel(text); }
bool Cached(std::string_view text) { return order_fault::IsCached(text); }
#else
std::string Convert(std::string_view text) { return str::Camel(text); }
bool Cached(std::string_view text) { return str::CamelCache.contains(text); }
#endif

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "static order: %s\n", what);
  std::_Exit(1);
}

const std::string beforeMain = Convert("before-main");

struct ConvertsAtExit {
  ~ConvertsAtExit() {
    Check(Convert("after-main") == "afterMain", "Camel after main");
    Check(Cached("before-main") && Cached("after-main"), "cache entries after main");
    std::fputs("static order: ok\n", stderr);
  }
} convertsAtExit;

}  // namespace

int main() {
  Check(beforeMain == "beforeMain", "Camel before main");
  Check(Cached("before-main"), "the entry made before main survives into main");
  return 0;
}
