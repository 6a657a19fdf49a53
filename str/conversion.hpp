// The uncached conversion core behind the public operations of str.hpp, and
// what the caseconv command-line tool streams lines through, so both give
// the same bytes by construction. Internal: not installed, not part of the API.

#pragma once

#include <string>
#include <string_view>

namespace str::detail {

std::string TitleCaseWords(std::string_view text);  // UCWords
std::string StudlyForm(std::string_view text);      // what Studly computes on a miss
std::string LowerFirst(std::string text);           // LCFirst, in place where it can

}  // namespace str::detail
