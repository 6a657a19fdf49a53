// The conversions written the plainest way, as an oracle for tests and fuzzing:
// a decoder straight from the well-formedness rules, code point facts from the
// plain reference data, and Studly as three separate passes.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace model {

struct CodePoint {
  char32_t value;
  std::size_t width;  // bytes read: 1 for an ill-formed byte (value U+FFFD)
};

CodePoint DecodeAt(std::string_view bytes, std::size_t pos);
std::vector<char32_t> Decode(std::string_view bytes);
std::string Encode(char32_t value);
bool IsWellFormed(std::string_view bytes);

bool IsSeparator(char32_t value);

std::string UCWords(std::string_view text);
std::string Studly(std::string_view text);
std::string LCFirst(std::string_view text);
std::string Camel(std::string_view text);

}  // namespace model
