// The word styles over plain ASCII (letters, digits and separators, no
// apostrophe): one pass a byte at a time, or, for up to 64 bytes, bit masks
// of what each byte is and does, with an AVX2 writer of those masks where
// the kernel list says so. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/append_written.hpp"
#include "styles/internal/shapes.hpp"

namespace styles::internal {

// Plain-ASCII texts up to this long are converted on the stack, in a
// buffer of kShortRoom bytes.
inline constexpr std::size_t kShortText = 128;
inline constexpr std::size_t kShortRoom = 2 * kShortText + caseconv::base::kStoreSlack;

// ASCII letters and digits, as bits: the plain writers' whole alphabet.
inline constexpr std::uint8_t kAsciiUpper = 1;
inline constexpr std::uint8_t kAsciiLower = 2;
inline constexpr std::uint8_t kAsciiDigit = 4;

// The length of the run of ASCII letters and digits at text[from].
std::size_t AsciiRunLength(std::string_view text, std::size_t from) noexcept;

// Whether every byte is ASCII and none an apostrophe.
bool IsPlainAscii(std::string_view text) noexcept;

// Bit i of each mask says what byte i of a text of at most 64 bytes is.
struct AsciiMasks {
  std::uint64_t upper = 0;
  std::uint64_t lower = 0;
  std::uint64_t digit = 0;
  std::uint64_t unplain = 0;  // above ASCII, or an apostrophe
};

// What the conversion of a plain-ASCII text of at most 64 bytes does to
// each byte: which bytes are kept, which start a word after another (a
// joiner goes before them), which flip case.
struct Plan {
  std::uint64_t kept;
  std::uint64_t joined;
  std::uint64_t flip;
};

// The bytes where a word starts: where a run starts, and inside one by
// StartsWordInRun, for all 64 bytes at once.
constexpr std::uint64_t WordStarts(std::uint64_t upper, std::uint64_t lower, std::uint64_t digit,
                                   bool separateNumbers) noexcept {
  const std::uint64_t letter = upper | lower;
  const std::uint64_t kept = letter | digit;
  const std::uint64_t byCase =
      (kept & ~(kept << 1)) | (upper & (((lower | digit) << 1) | ((upper << 1) & (lower >> 1))));
  if (!separateNumbers) return byCase;
  return byCase | (digit & (letter << 1)) | (letter & (digit << 1));
}

constexpr Plan PlanOf(const AsciiMasks& masks, const Shape& shape, bool afterWord) noexcept {
  const std::uint64_t kept = masks.upper | masks.lower | masks.digit;
  const std::uint64_t starts =
      WordStarts(masks.upper, masks.lower, masks.digit, shape.separateNumbers);
  const std::uint64_t firstStart = starts & (~starts + 1);
  const std::uint64_t joined = afterWord ? starts : starts & ~firstStart;
  // Which kept bytes are upper-cased, by the form of the word they are in.
  const std::uint64_t firstWord = afterWord ? 0 : ((joined & (~joined + 1)) - 1) & kept;
  const auto formMask = [&](Form form) {
    return form == Form::kUpper ? kept : form == Form::kCapital ? starts : std::uint64_t{0};
  };
  const std::uint64_t toUpper =
      (formMask(shape.first) & firstWord) | (formMask(shape.rest) & ~firstWord);
  return {kept, joined, (toUpper & masks.lower) | (~toUpper & masks.upper)};
}

// Writes the plan's bytes one kept byte at a time, joiners inserted.
char* WritePlanByByte(char* to, std::string_view text, const Plan& plan, char joiner) noexcept;

// Where each joined word follows a separator, the joiner can take that
// separator's place: the output is then the input's bytes, some replaced,
// packed to the kept ones. A joiner between two letters, or before the
// first byte, is an insertion.
constexpr bool JoinersReplaceSeparators(const Plan& plan, char joiner) noexcept {
  return joiner == '\0' || (plan.joined & ((plan.kept << 1) | 1)) == 0;
}

// Converts a text of at most kShortText bytes to `to`, which has room for
// 2 * text.size() + kStoreSlack bytes, if it is plain ASCII; returns nullptr,
// having written nothing that counts, if it is not. `afterWord` says
// whether a word came before and is updated.
char* WriteIfShortPlain(char* to, std::string_view text, const Shape& shape,
                        bool& afterWord) noexcept;

// WriteIfShortPlain for a text whose leading and trailing runs of `affixes`
// are kept as they are around its converted middle; `to` has room for
// 2 * text.size() + kStoreSlack bytes.
char* WriteIfShortPlainAffixed(char* to, std::string_view text, const Shape& shape,
                               std::string_view affixes) noexcept;

// WriteIfShortPlain for a whole text in `style` without options, to `to`
// (room for 2 * text.size() + kStoreSlack bytes); nullptr where the text is
// longer than kShortText or not plain ASCII. Inline for the callers that
// convert one name at a time.
inline char* WriteShortPlain(char* to, std::string_view text, Style style) noexcept {
  if (text.size() > kShortText) return nullptr;
  bool afterWord = false;
  return WriteIfShortPlain(to, text, ShapeOf(style), afterWord);
}

// Appends what WriteIfShortPlainAffixed writes, straight into out's
// storage; false (out unchanged) if the text is longer than kShortText or
// not plain ASCII. Inline, as a call costs a tenth of converting a short
// identifier.
inline bool AppendIfShortPlain(std::string& out, std::string_view text, const Shape& shape,
                               std::string_view affixes) {
  if (text.size() > kShortText) return false;
  bool written = false;
  caseconv::base::AppendWritten(
      out, 2 * text.size() + caseconv::base::kStoreSlack, [&](char* begin, char*) {
        bool afterWord = false;
        char* const end = affixes.empty() ? WriteIfShortPlain(begin, text, shape, afterWord)
                                          : WriteIfShortPlainAffixed(begin, text, shape, affixes);
        written = end != nullptr;
        return written ? end : begin;
      });
  return written;
}

// Appends the conversion of a plain-ASCII text, or of a run of ASCII letters
// and digits bounded by separators.
void AppendPlainAscii(std::string& out, std::string_view text, const Shape& shape, bool& afterWord);

// Converts the whole lines that `text` holds from its byte `taken` on, each
// ended by `terminator` and converted alone as WriteIfShortPlain converts a
// text, each written with its terminator, back to back from `to`, which has
// room for 2 * text.size() + kStoreSlack bytes. Stops before a line that is
// longer than kShortText, not plain ASCII, ends in a CR before a '\n'
// terminator, or has no terminator; `taken` then says where. Returns where
// the output ends.
char* WritePlainLines(char* to, std::string_view text, const Shape& shape, char terminator,
                      std::size_t& taken) noexcept;

// WritePlainLines's lines while 64 bytes from each one's start lie inside
// the text, with AVX2, for the kernels that choose StylesWriter::kAvx2Blocks.
char* WritePlainLinesAvx2(char* to, std::string_view text, const Shape& shape, char terminator,
                          std::size_t& taken) noexcept;

// WriteIfShortPlain for at most 64 bytes with AVX2, for the kernels that
// choose StylesWriter::kAvx2Blocks (x86-64 only).
char* WriteShortPlainAvx2(char* to, std::string_view text, const Shape& shape,
                          bool& afterWord) noexcept;

}  // namespace styles::internal
