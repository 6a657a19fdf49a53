#include "tests/model/unicode_reference.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace model {
namespace {

char32_t ParseHex(const std::string& text) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  if (used != text.size() || value >= kCodePoints)
    throw std::runtime_error("bad code point: " + text);
  return static_cast<char32_t>(value);
}

UnicodeReference Load(const char* path) {
  UnicodeReference ref{std::vector<bool>(kCodePoints), std::vector<bool>(kCodePoints),
                       std::vector<bool>(kCodePoints), std::vector<char32_t>(kCodePoints),
                       std::vector<char32_t>(kCodePoints)};
  for (char32_t cp = 0; cp < kCodePoints; ++cp) ref.lower[cp] = ref.title[cp] = cp;
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot open ") + path);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string property, first, second;
    fields >> property >> first >> second;
    if (property == "Lowercase" || property == "Titlecase") {
      (property == "Lowercase" ? ref.lower : ref.title)[ParseHex(first)] = ParseHex(second);
    } else {
      const auto dots = first.find("..");
      const char32_t from = ParseHex(first.substr(0, dots));
      const char32_t to = dots == std::string::npos ? from : ParseHex(first.substr(dots + 2));
      auto& set = property == "Letter"           ? ref.letter
                  : property == "Decimal_Number" ? ref.decimalNumber
                  : property == "White_Space"    ? ref.whiteSpace
                                              : throw std::runtime_error("unknown line: " + line);
      for (char32_t cp = from; cp <= to; ++cp) set[cp] = true;
    }
    ++ref.lines;
  }
  return ref;
}

}  // namespace

const UnicodeReference& Reference() {
  static const UnicodeReference ref = Load(CASECONV_UNICODE_REFERENCE);
  return ref;
}

std::string Hex(char32_t codePoint) {
  std::ostringstream text;
  text << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(codePoint);
  return text.str();
}

}  // namespace model
