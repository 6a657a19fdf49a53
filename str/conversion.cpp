#include "str/conversion.hpp"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "str/kernel_steps.hpp"
#include "str/kernels.hpp"
#include "text/overwrite.hpp"
#include "unicode/properties.hpp"
#include "utf8/utf8.hpp"

namespace str::detail {
namespace {

// kUnchosen until the first conversion picks the best kernel.
constexpr unsigned char kUnchosen = 0xFF;
constinit std::atomic<unsigned char> activeKernel{kUnchosen};

// Converts text from `pos` into [at, outEnd) with the active kernel, while a
// step's room is left (with WriteRoom of what is left, to the end); returns
// the position reached.
template <Style style>
std::size_t Run(std::string_view text, std::size_t pos, char*& at, char* outEnd, bool& wordStart) {
  switch (ActiveKernel()) {
#if defined(__x86_64__)
    case Kernel::kAvx2:
      return RunAvx2<style>(text, pos, at, outEnd, wordStart);
    case Kernel::kSsse3:
      return RunSsse3<style>(text, pos, at, outEnd, wordStart);
    case Kernel::kSse2:
      return RunSse2<style>(text, pos, at, outEnd, wordStart);
#endif
#if defined(__aarch64__)
    case Kernel::kNeon:
      return RunNeon<style>(text, pos, at, outEnd, wordStart);
#endif
    default:
      return RunScalar<style>(text, pos, at, outEnd, wordStart);
  }
}

// Converts all of text to `out`, which has WriteRoom(text.size()) bytes; an
// ASCII text of fewer than 32 bytes, the common identifier, in one block.
template <Style style>
char* Write(char* out, std::string_view text, bool& wordStart) {
#if defined(__x86_64__)
  if (text.size() < 32 && ActiveKernel() == Kernel::kAvx2) {
    if (char* const end = WriteShortAsciiAvx2<style>(out, text, wordStart)) return end;
  }
#endif
  Run<style>(text, 0, out, out + WriteRoom(text.size()), wordStart);
  return out;
}

// Texts longer than this are converted where they will stay: in room for
// the same number of bytes, grown only if the conversion outgrows it.
// Shorter ones get room for the worst case (returned, on the stack, and
// copied once, exactly sized).
constexpr std::size_t kStackText = 1024;

template <Style style>
void Append(std::string& out, std::string_view text, bool& wordStart) {
  if (text.size() <= kStackText) {
    caseconv::text::AppendWritten(out, WriteRoom(text.size()), [&](char* begin, char*) {
      return Write<style>(begin, text, wordStart);
    });
    return;
  }
  std::size_t pos = 0;
  std::size_t room = text.size() + kWriteSlack;
  for (;;) {
    caseconv::text::AppendWritten(out, room, [&](char* begin, char* end) {
      pos = Run<style>(text, pos, begin, end, wordStart);
      return begin;
    });
    if (pos == text.size()) return;
    room = WriteRoom(text.size() - pos);
  }
}

template <Style style>
std::string Converted(std::string_view text) {
  bool wordStart = true;  // the text begins as if after a space
  if (text.size() <= kStackText) {
    char buffer[WriteRoom(kStackText)];
    return std::string(buffer, Write<style>(buffer, text, wordStart));
  }
  std::string out;
  Append<style>(out, text, wordStart);
  return out;
}

}  // namespace

std::string_view KernelName(Kernel kernel) noexcept {
  switch (kernel) {
    case Kernel::kScalar:
      return "scalar";
    case Kernel::kSse2:
      return "sse2";
    case Kernel::kSsse3:
      return "ssse3";
    case Kernel::kAvx2:
      return "avx2";
    case Kernel::kNeon:
      return "neon";
  }
  return "unknown";
}

namespace {

bool Runs(Kernel kernel) noexcept {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
#if defined(__x86_64__)
    // The processor model is read by a constructor of the runtime library;
    // initialising it here makes the answer right before that constructor too.
    case Kernel::kAvx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case Kernel::kSsse3:
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case Kernel::kSse2:
      return true;  // part of x86-64 itself
#endif
#if defined(__aarch64__)
    case Kernel::kNeon:
      return true;  // part of aarch64 itself
#endif
    default:
      return false;
  }
}

// Best first.
constexpr Kernel kKernels[] = {Kernel::kAvx2, Kernel::kSsse3, Kernel::kSse2, Kernel::kNeon,
                               Kernel::kScalar};

}  // namespace

std::vector<Kernel> SupportedKernels() {
  std::vector<Kernel> kernels;
  for (const Kernel kernel : kKernels) {
    if (Runs(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

Kernel ActiveKernel() noexcept {
  const unsigned char active = activeKernel.load(std::memory_order_relaxed);
  if (active != kUnchosen) [[likely]]
    return static_cast<Kernel>(active);
  // Threads that race here all store the same choice.
  Kernel best = Kernel::kScalar;
  for (const Kernel kernel : kKernels) {
    if (Runs(kernel)) {
      best = kernel;
      break;
    }
  }
  activeKernel.store(static_cast<unsigned char>(best), std::memory_order_relaxed);
  return best;
}

void UseKernel(Kernel kernel) noexcept {
  activeKernel.store(static_cast<unsigned char>(kernel), std::memory_order_relaxed);
}

void AppendTitleCaseWords(std::string& out, std::string_view piece, bool& wordStart) {
  Append<Style::kUCWords>(out, piece, wordStart);
}

void AppendStudly(std::string& out, std::string_view piece, bool& wordStart) {
  Append<Style::kStudly>(out, piece, wordStart);
}

char* WriteTitleCaseWords(char* out, std::string_view piece, bool& wordStart) {
  return Write<Style::kUCWords>(out, piece, wordStart);
}

char* WriteStudly(char* out, std::string_view piece, bool& wordStart) {
  return Write<Style::kStudly>(out, piece, wordStart);
}

std::string TitleCaseWords(std::string_view text) { return Converted<Style::kUCWords>(text); }

std::string StudlyForm(std::string_view text) { return Converted<Style::kStudly>(text); }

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

}  // namespace str::detail
