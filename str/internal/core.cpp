#include "str/internal/core.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "base/append_written.hpp"
#include "base/kernels.hpp"
#include "base/utf8.hpp"
#include "str/internal/kernel_steps.hpp"
#include "unicode/properties.hpp"

namespace str::internal {
namespace {

using caseconv::kernels::ActiveKernel;
using caseconv::kernels::Kernel;

// Converts text from `pos` into [at, outEnd) with the active kernel, while a
// step's room is left (with WriteRoom of what is left, to the end); returns
// the position reached.
template <Conversion conversion>
std::size_t Run(std::string_view text, std::size_t pos, char*& at, char* outEnd, bool& wordStart) {
  switch (ActiveKernel()) {
#if defined(__x86_64__)
    case Kernel::kAvx2:
      return RunAvx2<conversion>(text, pos, at, outEnd, wordStart);
    case Kernel::kSsse3:
      return RunSsse3<conversion>(text, pos, at, outEnd, wordStart);
    case Kernel::kSse2:
      return RunSse2<conversion>(text, pos, at, outEnd, wordStart);
#endif
#if defined(__aarch64__)
    case Kernel::kNeon:
      return RunNeon<conversion>(text, pos, at, outEnd, wordStart);
#endif
    default:
      return RunScalar<conversion>(text, pos, at, outEnd, wordStart);
  }
}

// Converts all of text to `out`, which has WriteRoom(text.size()) bytes; an
// ASCII text of fewer than 32 bytes, the common identifier, in one block.
template <Conversion conversion>
char* Write(char* out, std::string_view text, bool& wordStart) {
#if defined(__x86_64__)
  if (text.size() < 32 && ActiveKernel() == Kernel::kAvx2) {
    if (char* const end = WriteShortAsciiAvx2<conversion>(out, text, wordStart)) return end;
  }
#endif
  Run<conversion>(text, 0, out, out + WriteRoom(text.size()), wordStart);
  return out;
}

// Texts longer than this are converted where they will stay: in room for
// the same number of bytes, grown only if the conversion outgrows it.
// Shorter ones get room for the worst case (returned, on the stack, and
// copied once, exactly sized).
constexpr std::size_t kStackText = 1024;

template <Conversion conversion>
void Append(std::string& out, std::string_view text, bool& wordStart) {
  if (text.size() <= kStackText) {
    caseconv::base::AppendWritten(out, WriteRoom(text.size()), [&](char* begin, char*) {
      return Write<conversion>(begin, text, wordStart);
    });
    return;
  }
  std::size_t pos = 0;
  std::size_t room = text.size() + kStoreSlack;
  for (;;) {
    caseconv::base::AppendWritten(out, room, [&](char* begin, char* end) {
      pos = Run<conversion>(text, pos, begin, end, wordStart);
      return begin;
    });
    if (pos == text.size()) return;
    room = WriteRoom(text.size() - pos);
  }
}

template <Conversion conversion>
std::string Converted(std::string_view text) {
  bool wordStart = true;  // the text begins as if after a space
  if (text.size() <= kStackText) {
    char buffer[WriteRoom(kStackText)];
    return std::string(buffer, Write<conversion>(buffer, text, wordStart));
  }
  std::string out;
  Append<conversion>(out, text, wordStart);
  return out;
}

}  // namespace

void AppendTitleCaseWords(std::string& out, std::string_view piece, bool& wordStart) {
  Append<Conversion::kUCWords>(out, piece, wordStart);
}

void AppendStudly(std::string& out, std::string_view piece, bool& wordStart) {
  Append<Conversion::kStudly>(out, piece, wordStart);
}

char* WriteTitleCaseWords(char* out, std::string_view piece, bool& wordStart) {
  return Write<Conversion::kUCWords>(out, piece, wordStart);
}

char* WriteStudly(char* out, std::string_view piece, bool& wordStart) {
  return Write<Conversion::kStudly>(out, piece, wordStart);
}

std::string TitleCaseWords(std::string_view text) { return Converted<Conversion::kUCWords>(text); }

std::string StudlyForm(std::string_view text) { return Converted<Conversion::kStudly>(text); }

void LowerFirstAt(std::string& text, std::size_t from) {
  if (from >= text.size()) return;
  const auto first = static_cast<unsigned char>(text[from]);
  if (first < 0x80) {
    if (first >= 'A' && first <= 'Z') text[from] = static_cast<char>(first + 0x20);
    return;
  }
  const utf8::Decoded decoded = utf8::DecodeAt(text, from);
  const char32_t lower = unicode::ToLower(decoded.codePoint);
  if (lower == decoded.codePoint && decoded.width > 1) return;
  char encoded[4];
  const auto length = static_cast<std::size_t>(utf8::Encode(encoded, lower) - encoded);
  text.replace(from, decoded.width, encoded, length);
}

std::string LowerFirst(std::string text) {
  LowerFirstAt(text, 0);
  return text;
}

}  // namespace str::internal
