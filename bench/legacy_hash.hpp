// The caches' hash before it was keyed, kept as a peer so the cost of the
// keyed hash is measured side by side. Unsafe for hostile keys: words chosen
// to zero its multiplier collide whatever comes before them.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/internal/arena_table.hpp"
#include "objects/internal/hash.hpp"

namespace bench {

struct LegacyHash {
  std::uint64_t operator()(std::string_view bytes) const noexcept {
    using objects::internal::Load32;
    using objects::internal::Load64;
    using objects::internal::Mix;
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t h = 0x243F6A8885A308D3ULL ^ (n * kMul);
    while (n >= 16) {
      h = Mix(Load64(p) ^ h ^ 0xE7037ED1A0B428DBULL, Load64(p + 8) ^ kMul);
      p += 16;
      n -= 16;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
      a = Load64(p);
      b = Load64(p + n - 8);
    } else if (n >= 4) {
      a = Load32(p);
      b = Load32(p + n - 4);
    } else if (n > 0) {
      a = static_cast<unsigned char>(p[0]) |
          std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
          std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    }
    return Mix(a ^ h ^ 0xA0761D6478BD642FULL, b ^ kMul ^ n);
  }
};

using LegacyStringMap = objects::internal::ArenaTable<LegacyHash>;

// str::Camel's structure (one hash for the look-ups and inserts of both
// caches) over maps with the legacy hash.
std::string LegacyHashCamel(std::string_view value);
void ClearLegacyHashCaches();

}  // namespace bench
