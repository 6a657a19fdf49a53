// Differential fuzz target: on arbitrary bytes, every public conversion must
// equal the reference model, cold and warm, and keep its invariants.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "str/str.hpp"
#include "tests/model/model.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
// Clearing now and then keeps millions of distinct inputs within the
// fuzzer's memory limit; the library itself never clears.
constexpr std::size_t kInputsPerBatch = 1 << 14;

void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "conversions_fuzzer: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

void ClearCaches() {
  str::StudlyCache.clear();
  str::CamelCache.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  static std::size_t inputs = 0;
  // A cold call needs the input absent from both caches.
  if (++inputs % kInputsPerBatch == 0 || str::CamelCache.contains(input) ||
      str::StudlyCache.contains(input)) {
    ClearCaches();
  }

  const std::string camelCold = str::Camel(input);  // misses both caches
  const std::string camelWarm = str::Camel(input);
  const std::string studly = str::Studly(input);  // the entry Camel's miss made
  const std::string ucwords = str::UCWords(input);
  const std::string lcfirst = str::LCFirst(input);

  Require(ucwords == model::UCWords(input), "UCWords differs from the model", input);
  Require(lcfirst == model::LCFirst(input), "LCFirst differs from the model", input);
  Require(studly == model::Studly(input), "Studly differs from the model", input);
  Require(camelCold == model::Camel(input), "Camel differs from the model", input);
  Require(camelWarm == camelCold, "a Camel hit differs from the miss", input);
  Require(str::Studly(input) == studly, "a second Studly hit differs", input);
  Require(camelCold == str::LCFirst(studly), "Camel is not LCFirst of Studly", input);
  Require(studly.find(' ') == std::string::npos, "Studly left a space", input);
  Require(model::IsWellFormed(ucwords), "UCWords wrote ill-formed UTF-8", input);
  Require(model::IsWellFormed(studly), "Studly wrote ill-formed UTF-8", input);
  Require(str::CamelCache.find(input)->second == camelCold, "CamelCache holds another value",
          input);
  return 0;
}
