// Seeded random texts built from a list of pieces, for the differential
// tests: the pieces carry the cases that matter, the seed makes it repeatable.

#pragma once

#include <random>
#include <string>
#include <vector>

namespace testing_support {

// Up to maxPieces pieces, each drawn from `pieces`.
inline std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces,
                              int maxPieces) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, maxPieces);
  std::string text;
  for (int n = count(random); n > 0; --n) text += pieces[pick(random)];
  return text;
}

}  // namespace testing_support
