// The uncached conversion core behind the public operations of str.hpp, and
// what the caseconv command-line tool streams lines through, so both give
// the same bytes by construction. Internal: not installed, not part of the API.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/append_written.hpp"

namespace str::internal {

std::string TitleCaseWords(std::string_view text);  // UCWords
std::string StudlyForm(std::string_view text);      // what Studly computes on a miss
std::string LowerFirst(std::string text);           // LCFirst, in place where it can

// Bytes of room the writers below need for `size` bytes of input: each
// ill-formed byte becomes three, and block stores reach past the last byte
// written.
constexpr std::size_t WriteRoom(std::size_t size) noexcept {
  return 3 * size + caseconv::base::kStoreSlack;
}

// The same conversions of a piece of a longer text, appended to `out`.
// `wordStart` says whether the piece begins a word (true for the start of a
// text) and is left saying whether what follows the piece does. Converting a
// text piece by piece gives the bytes of converting it whole, provided no
// piece ends inside a UTF-8 sequence that the whole text decodes as one
// code point (see utf8::IsCodePointBoundary).
void AppendTitleCaseWords(std::string& out, std::string_view piece, bool& wordStart);
void AppendStudly(std::string& out, std::string_view piece, bool& wordStart);

// The same again, written to `out`, which has WriteRoom(piece.size()) bytes;
// returns the end of what was written.
char* WriteTitleCaseWords(char* out, std::string_view piece, bool& wordStart);
char* WriteStudly(char* out, std::string_view piece, bool& wordStart);

// LowerFirst applied to the part of `text` from `from` on. It reads at most
// the 4 bytes there, so it gives the same bytes once those are final.
void LowerFirstAt(std::string& text, std::size_t from);

}  // namespace str::internal
