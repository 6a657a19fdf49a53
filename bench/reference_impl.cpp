/*
 * Converts text to studly and camel case one code point at a time, with results kept in global
 * maps. Camel tries its cache, then lower-cases the first letter of what Studly returns; Studly
 * passes UCWords to the shared three-pass helper.
 */
#include "bench/reference_impl.hpp"

#include "base/utf8.hpp"
#include "bench/three_pass.hpp"
#include "str/internal/separator.hpp"
#include "unicode/properties.hpp"

namespace plain {

std::unordered_map<std::string, std::string> StudlyCache;
std::unordered_map<std::string, std::string> CamelCache;

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;

std::string UCWords(std::string_view str) {
  std::string out;
  char32_t previous = U' ';
  for (std::size_t pos = 0; pos < str.size();) {
    const utf8::Decoded decoded = utf8::DecodeAt(str, pos);
    const char32_t cp = decoded.codePoint;
    utf8::Append(out, str::internal::IsSeparator(previous) ? unicode::ToTitle(cp) : cp);
    // Keeps the code point as read, not its title-case form, for the next separator test.
    previous = cp;
    pos += decoded.width;
  }
  return out;
}

std::string Studly(std::string_view value) {
  return bench::CachedThreePassStudly(StudlyCache, value, UCWords);
}

std::string LCFirst(std::string_view str) {
  if (str.empty()) return {};
  const utf8::Decoded first = utf8::DecodeAt(str, 0);
  std::string out;
  utf8::Append(out, unicode::ToLower(first.codePoint));
  // Resumes after the first code point's source width, since its lower-case form may take a
  // different number of bytes.
  out.append(str.substr(first.width));
  return out;
}

std::string Camel(std::string_view value) {
  const std::string key(value);
  if (const auto hit = CamelCache.find(key); hit != CamelCache.end()) return hit->second;
  std::string camel = LCFirst(Studly(key));
  CamelCache.emplace(key, camel);
  return camel;
}

}  // namespace plain
