#include "str/conversion.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "str/kernels.hpp"
#include "unicode/properties.hpp"
#include "utf8/utf8.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace str::detail {
namespace {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;

enum class Style { kUCWords, kStudly };

constexpr bool IsRemovedInStudly(unsigned char byte) {
  return byte == ' ' || byte == '-' || byte == '_';
}

// For Studly, hyphens and underscores act as spaces, and all three are
// dropped while reading. That equals dropping the spaces from the
// title-cased text because no code point title-cases to a space.
template <Style style>
constexpr std::array<bool, 128> kAsciiSeparator = [] {
  std::array<bool, 128> table{};
  for (char32_t c = 0; c < 128; ++c) {
    table[c] = unicode::IsSeparator(c) || (style == Style::kStudly && c == U'_');
  }
  return table;
}();

constexpr std::size_t kBlock = 16;
// The most one step of the main loop writes: a block of 16 input bytes, plus
// a code point that runs past it, each ill-formed byte becoming 3 bytes.
constexpr std::size_t kStepRoom = 3 * (kBlock + 3) + kBlock;

// A raw write position at the end of the caller's string. Room is checked
// once per step of kBlock input bytes, not per byte.
class Output {
 public:
  Output(std::string& text, std::size_t expected) : text_(text), start_(text.size()) {
    text_.resize(start_ + expected + kStepRoom);
    at_ = text_.data() + start_;
    limit_ = text_.data() + text_.size() - kStepRoom;
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Drops the room not written.
  ~Output() { text_.resize(static_cast<std::size_t>(at_ - text_.data())); }

  char*& at() noexcept { return at_; }
  void EnsureStepRoom() {
    if (at_ > limit_) [[unlikely]]
      Grow();
  }

 private:
  [[gnu::noinline]] void Grow() {
    const auto used = static_cast<std::size_t>(at_ - text_.data());
    text_.resize(2 * text_.size() - start_ + kStepRoom);
    at_ = text_.data() + used;
    limit_ = text_.data() + text_.size() - kStepRoom;
  }

  std::string& text_;
  std::size_t start_;
  char* at_;
  char* limit_;
};

// Converts code points from `pos` until at least `stop`, one at a time:
// ASCII inline, the rest through the decoder and the Unicode tables.
// Returns the position reached (a code point may run past `stop`).
template <Style style>
inline std::size_t ScalarRun(std::string_view text, std::size_t pos, std::size_t stop,
                             bool& wordStart, char*& outAt) {
  char* at = outAt;
  bool start = wordStart;
  while (pos < stop) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      if (style == Style::kStudly && IsRemovedInStudly(byte)) {
        start = true;
        continue;
      }
      const bool upper = start && byte >= 'a' && byte <= 'z';
      *at++ = static_cast<char>(byte - (upper ? 0x20 : 0));
      start = kAsciiSeparator<style>[byte];
      continue;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
    const char32_t cp = decoded.codePoint;
    if (decoded.width == 1) {
      // An ill-formed byte: U+FFFD, which has no title-case form and does not end a word.
      *at++ = '\xEF';
      *at++ = '\xBF';
      *at++ = '\xBD';
    } else if (const char32_t title = start ? unicode::ToTitle(cp) : cp; title != cp) {
      at = utf8::Encode(at, title);
    } else {
      // Copy the well-formed bytes as they are: one 4-byte move where the
      // input has 4 bytes left (the output always has room to spare).
      const char* from = text.data() + pos;
      if (text.size() - pos >= 4) {
        std::memcpy(at, from, 4);
      } else {
        std::memcpy(at, from, decoded.width);
      }
      at += decoded.width;
    }
    start = unicode::IsSeparator(cp);
    pos += decoded.width;
  }
  outAt = at;
  wordStart = start;
  return pos;
}

#if defined(__x86_64__)

// Left-pack shuffles: for each 8-bit mask of kept bytes, the indices of the
// kept bytes first.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kPackShuffle = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned next = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) table[mask][next++] = static_cast<std::uint8_t>(bit);
    }
    for (; next < 8; ++next) table[mask][next] = 0x80;
  }
  return table;
}();

// Stores the kept bytes of v, in order, at out; returns how many. Compiled
// for SSSE3 and POPCNT and only called where the processor has both.
__attribute__((target("ssse3,popcnt"))) std::size_t PackKept(__m128i v, unsigned keep, char* out) {
  const unsigned low = keep & 0xFFu;
  const unsigned high = keep >> 8;
  const __m128i lowShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackShuffle[low].data()));
  const __m128i highShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackShuffle[high].data()));
  const auto lowCount = static_cast<std::size_t>(__builtin_popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, lowShuffle));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + lowCount),
                   _mm_shuffle_epi8(_mm_srli_si128(v, 8), highShuffle));
  return lowCount + static_cast<std::size_t>(__builtin_popcount(high));
}

// Title-cases 16 ASCII bytes and writes the `valid` real ones (for Studly,
// without the removed bytes). `wordStart` says whether the byte before the
// block ends a word; returns whether the block's last real byte does.
template <Style style, Kernel kernel>
inline bool AsciiBlock(__m128i v, std::size_t valid, bool wordStart, char*& at) {
  const auto inRange = [](__m128i x, char low, char high) {
    // ASCII bytes are non-negative, so signed compares are exact.
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i lowerLetter = inRange(v, 'a', 'z');
  __m128i word =
      _mm_or_si128(_mm_or_si128(lowerLetter, inRange(v, 'A', 'Z')), inRange(v, '0', '9'));
  if constexpr (style == Style::kUCWords)
    word = _mm_or_si128(word, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  const __m128i separator = _mm_andnot_si128(word, _mm_set1_epi8(-1));
  // A byte starts a word when the byte before it is a separator.
  const __m128i afterSeparator =
      _mm_or_si128(_mm_slli_si128(separator, 1), _mm_cvtsi32_si128(wordStart ? 0xFF : 0));
  const __m128i toUpper =
      _mm_and_si128(_mm_and_si128(afterSeparator, lowerLetter), _mm_set1_epi8(0x20));
  const __m128i titled = _mm_sub_epi8(v, toUpper);
  const auto separatorBits = static_cast<unsigned>(_mm_movemask_epi8(separator));

  if constexpr (style == Style::kStudly) {
    const __m128i removed = _mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('_'))));
    const unsigned validBits = (1u << valid) - 1;
    const unsigned keep = ~static_cast<unsigned>(_mm_movemask_epi8(removed)) & validBits;
    if (keep == 0xFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), titled);
      at += kBlock;
    } else if constexpr (kernel == Kernel::kSsse3) {
      at += PackKept(titled, keep, at);
    } else {
      alignas(16) char bytes[kBlock];
      _mm_store_si128(reinterpret_cast<__m128i*>(bytes), titled);
      for (std::size_t i = 0; i < valid; ++i) {
        if (keep & (1u << i)) *at++ = bytes[i];
      }
    }
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), titled);
    at += valid;
  }
  return (separatorBits >> (valid - 1) & 1u) != 0;
}

template <Style style, Kernel kernel>
void TitleCaseSimd(std::string& outText, std::string_view text, bool& wordStartInOut) {
  Output out(outText, text.size());
  char* at = out.at();
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size) {
    out.at() = at;
    out.EnsureStepRoom();
    at = out.at();
    const std::size_t left = size - pos;
    const std::size_t valid = left < kBlock ? left : kBlock;
    __m128i v;
    if (left >= kBlock) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    } else {
      // The tail goes through a zero-padded copy, never a read past the end.
      alignas(16) char tail[kBlock] = {};
      std::memcpy(tail, text.data() + pos, left);
      v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    }
    const auto nonAscii = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (nonAscii == 0) {
      wordStart = AsciiBlock<style, kernel>(v, valid, wordStart, at);
      pos += valid;
    } else {
      // A code point may run past the block; the next step starts after it.
      pos = ScalarRun<style>(text, pos, pos + valid, wordStart, at);
    }
  }
  out.at() = at;
  wordStartInOut = wordStart;
}

#endif

template <Style style>
void TitleCaseScalar(std::string& outText, std::string_view text, bool& wordStartInOut) {
  Output out(outText, text.size());
  char* at = out.at();
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  for (std::size_t pos = 0; pos < text.size();) {
    out.at() = at;
    out.EnsureStepRoom();
    at = out.at();
    const std::size_t stop = text.size() - pos < kBlock ? text.size() : pos + kBlock;
    pos = ScalarRun<style>(text, pos, stop, wordStart, at);
  }
  out.at() = at;
  wordStartInOut = wordStart;
}

// kUnchosen until the first conversion picks the best kernel.
constexpr unsigned char kUnchosen = 0xFF;
constinit std::atomic<unsigned char> activeKernel{kUnchosen};

template <Style style>
void TitleCase(std::string& out, std::string_view text, bool& wordStart) {
  switch (ActiveKernel()) {
#if defined(__x86_64__)
    case Kernel::kSsse3:
      return TitleCaseSimd<style, Kernel::kSsse3>(out, text, wordStart);
    case Kernel::kSse2:
      return TitleCaseSimd<style, Kernel::kSse2>(out, text, wordStart);
#endif
    default:
      return TitleCaseScalar<style>(out, text, wordStart);
  }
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
  }
  return "unknown";
}

std::vector<Kernel> SupportedKernels() {
  std::vector<Kernel> kernels;
#if defined(__x86_64__)
  // The processor model is read by a constructor of the runtime library;
  // initialising it here makes the answer right before that constructor too.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt")) {
    kernels.push_back(Kernel::kSsse3);
  }
  kernels.push_back(Kernel::kSse2);  // part of x86-64 itself
#endif
  kernels.push_back(Kernel::kScalar);
  return kernels;
}

Kernel ActiveKernel() noexcept {
  const unsigned char active = activeKernel.load(std::memory_order_relaxed);
  if (active != kUnchosen) [[likely]]
    return static_cast<Kernel>(active);
  // Threads that race here all store the same choice.
  Kernel best = Kernel::kScalar;
#if defined(__x86_64__)
  __builtin_cpu_init();
  best = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt") ? Kernel::kSsse3
                                                                             : Kernel::kSse2;
#endif
  activeKernel.store(static_cast<unsigned char>(best), std::memory_order_relaxed);
  return best;
}

void UseKernel(Kernel kernel) noexcept {
  activeKernel.store(static_cast<unsigned char>(kernel), std::memory_order_relaxed);
}

void AppendTitleCaseWords(std::string& out, std::string_view piece, bool& wordStart) {
  TitleCase<Style::kUCWords>(out, piece, wordStart);
}

void AppendStudly(std::string& out, std::string_view piece, bool& wordStart) {
  TitleCase<Style::kStudly>(out, piece, wordStart);
}

std::string TitleCaseWords(std::string_view text) {
  std::string out;
  bool wordStart = true;  // the text begins as if after a space
  AppendTitleCaseWords(out, text, wordStart);
  return out;
}

std::string StudlyForm(std::string_view text) {
  std::string out;
  bool wordStart = true;
  AppendStudly(out, text, wordStart);
  return out;
}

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
