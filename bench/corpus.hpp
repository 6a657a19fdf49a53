// Seeded workloads for the benchmarks: identifiers and longer texts.

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// `count` distinct identifiers of 5 to 40 bytes: words joined by '-', '_' or
// ' ', some already camel-cased, some upper-case. The same seed gives the
// same corpus on every machine.
std::vector<std::string> Identifiers(std::size_t count, unsigned seed = 12);

// About `bytes` of English-like ASCII prose.
std::string AsciiText(std::size_t bytes);

// About `bytes` of text mixing Latin with accents, Greek, Cyrillic, Georgian,
// CJK and emoji.
std::string MixedText(std::size_t bytes);

}  // namespace bench
