// Decodes a whole text with the library's decoder, for tests.

#pragma once

#include <string_view>
#include <vector>

#include "base/utf8.hpp"

namespace testing_support {

inline std::vector<char32_t> DecodeAll(std::string_view bytes) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto decoded = caseconv::utf8::DecodeAt(bytes, pos);
    out.push_back(decoded.codePoint);
    pos += decoded.width;
  }
  return out;
}

}  // namespace testing_support
