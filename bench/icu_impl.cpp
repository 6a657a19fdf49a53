/*
 * Converts text to studly and camel case with ICU's per-character functions, as a baseline to time
 * against. Camel looks in its own cache first and on a miss goes through Studly, which hands its
 * cache and UCWords to the shared three-pass helper. Both maps are globals used without a lock, so
 * calls must not overlap across threads.
 */
#include "bench/icu_impl.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "bench/three_pass.hpp"

namespace icu_based {

std::unordered_map<std::string, std::string> StudlyCache;
std::unordered_map<std::string, std::string> CamelCache;

namespace {

bool IsSeparator(UChar32 c) {
  if (c < 0x80) {
    // ASCII punctuation, spaces and controls separate, but '_' does not: "a_b-c" becomes "A_b-C"
    // in UCWords.
    return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
             c == '_');
  }
  if ((U_GET_GC_MASK(c) & U_GC_L_MASK) != 0 || u_charType(c) == U_DECIMAL_DIGIT_NUMBER)
    return false;
  // Past ASCII only white space separates, so a no-break space starts a new word and an em dash
  // does not.
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0;
}

void Append(std::string& out, UChar32 c) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  // The macro does not check its input, so callers replace a negative decode result with U+FFFD
  // first.
  U8_APPEND_UNSAFE(bytes, length, c);
  out.append(bytes, static_cast<std::size_t>(length));
}

}  // namespace

std::string UCWords(std::string_view str) {
  std::string out;
  // Starting from a space makes the first character count as a word start.
  UChar32 previous = ' ';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(str.data());
  const auto length = static_cast<int32_t>(str.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    Append(out, IsSeparator(previous) ? u_totitle(c) : c);
    previous = c;
  }
  return out;
}

std::string Studly(std::string_view value) {
  return bench::CachedThreePassStudly(StudlyCache, value, UCWords);
}

std::string Camel(std::string_view value) {
  const std::string key(value);
  if (const auto hit = CamelCache.find(key); hit != CamelCache.end()) return hit->second;
  const std::string studly = Studly(key);
  std::string camel;
  if (!studly.empty()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(studly.data());
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<int32_t>(studly.size()), c);
    if (c < 0) c = 0xFFFD;
    Append(camel, u_tolower(c));
    // After U8_NEXT, i is the byte length of the first code point; the rest is copied untouched.
    camel.append(studly, static_cast<std::size_t>(i));
  }
  CamelCache.emplace(key, camel);
  return camel;
}

}  // namespace icu_based
