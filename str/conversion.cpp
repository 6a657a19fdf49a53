#include "str/conversion.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "simd/avx2.hpp"
#include "simd/pack_shuffle.hpp"
#include "str/kernels.hpp"
#include "text/overwrite.hpp"
#include "unicode/properties.hpp"
#include "utf8/utf8.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace str::detail {
namespace {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;
namespace simd = caseconv::simd;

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

// Stores the kept bytes of v, in order, at out; returns how many. Compiled
// for SSSE3 and POPCNT and only called where the processor has both.
__attribute__((target("ssse3,popcnt"))) std::size_t PackKept(__m128i v, unsigned keep, char* out) {
  const unsigned low = keep & 0xFFu;
  const unsigned high = keep >> 8;
  const __m128i lowShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kPackShuffle[low].data()));
  const __m128i highShuffle =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kPackShuffle[high].data()));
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

// Converts blocks of 16 bytes from `pos` on, while the output has a step's
// room left; returns the position reached.
template <Style style, Kernel kernel>
std::size_t RunSse(std::string_view text, std::size_t pos, char*& outAt, const char* outEnd,
                   bool& wordStartInOut) {
  char* at = outAt;
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  const std::size_t size = text.size();
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kWriteSlack)) {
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
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

// ---- AVX2: 32 bytes a step ----

constexpr std::size_t kWideBlock = 32;
static_assert(kWriteSlack >= 3 * (kWideBlock + 3) + kWideBlock,
              "a step writes at most 3 bytes per byte read, and stores a whole block");

// All ones at each ASCII byte of x that separates words.
template <Style style>
__attribute__((target("avx2,popcnt"))) inline __m256i SeparatorsAvx2(__m256i x) {
  // A nibble look-up: bit 0 digits, bit 1 letters in 0x41..0x4F and
  // 0x61..0x6F, bit 2 letters in 0x50..0x5A and 0x70..0x7A, bit 3 the
  // underscore (a word character for UCWords only). A byte is a word byte
  // when its two nibbles share a bit.
  constexpr char kUnderscore = style == Style::kUCWords ? 8 : 0;
  const __m256i low = _mm256_setr_epi8(5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 2, 2, 2, 2, 10,  //
                                       5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 2, 2, 2, 2, 10);
  const __m256i high = _mm256_setr_epi8(
      0, 0, 0, 1, 2, static_cast<char>(4 | kUnderscore), 2, 4, 0, 0, 0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 1, 2, static_cast<char>(4 | kUnderscore), 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i word = _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  return _mm256_cmpeq_epi8(word, _mm256_setzero_si256());
}

// Title-cases the first `valid` of 32 ASCII bytes and writes them (for
// Studly, without the removed bytes). `startsWord` is all ones at each byte
// that follows a separator.
template <Style style>
__attribute__((target("avx2,popcnt"))) inline void AsciiBlockAvx2(__m256i v, __m256i startsWord,
                                                                  std::size_t valid, char*& at) {
  const __m256i lowerLetter = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('a' - 1)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), v));
  const __m256i toUpper =
      _mm256_and_si256(_mm256_and_si256(startsWord, lowerLetter), _mm256_set1_epi8(0x20));
  const __m256i titled = _mm256_sub_epi8(v, toUpper);
  if constexpr (style == Style::kStudly) {
    const __m256i removed =
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')),
                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('_'))));
    const std::uint32_t validBits =
        valid == kWideBlock ? ~std::uint32_t{0} : (std::uint32_t{1} << valid) - 1;
    const std::uint32_t keep =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(removed)) & validBits;
    if (keep == ~std::uint32_t{0}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), titled);
      at += kWideBlock;
    } else {
      at += simd::PackKept(titled, keep, at);
    }
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), titled);
    at += valid;
  }
}

template <Style style>
__attribute__((target("avx2,popcnt"))) std::size_t RunAvx2(std::string_view text, std::size_t pos,
                                                           char*& outAt, const char* outEnd,
                                                           bool& wordStartInOut) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  char* at = outAt;
  bool wordStart = wordStartInOut;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  while (pos < size && outEnd - at >= static_cast<std::ptrdiff_t>(kWriteSlack)) {
    if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80) {
      // The fast path: whole ASCII blocks after an ASCII byte, each block's
      // word starts read from the bytes one before it. Each writes at most
      // its 32 bytes, so the room for all of them is known up front.
      const auto roomy = static_cast<std::size_t>(outEnd - at) - kWriteSlack;
      const std::size_t blocks = std::min((size - pos) / kWideBlock, roomy / kWideBlock + 1);
      const char* from = data + pos;
      const char* const stop = from + blocks * kWideBlock;
      while (from != stop) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        if (_mm256_movemask_epi8(v) != 0) break;
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from - 1));
        AsciiBlockAvx2<style>(v, SeparatorsAvx2<style>(before), kWideBlock, at);
        from += kWideBlock;
      }
      pos = static_cast<std::size_t>(from - data);
      if (pos == size || outEnd - at < static_cast<std::ptrdiff_t>(kWriteSlack)) break;
    }
    // After an ASCII byte the word state is that byte's.
    if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80)
      wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
    const std::size_t left = size - pos;
    const std::size_t valid = left < kWideBlock ? left : kWideBlock;
    const __m256i v = left >= kWideBlock
                          ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos))
                          : simd::LoadBelow32(data + pos, left);
    const auto nonAscii = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    // The ASCII bytes before the first one above it go as a block.
    const std::size_t ascii =
        nonAscii == 0 ? valid : static_cast<std::size_t>(__builtin_ctz(nonAscii));
    if (ascii > 0) {
      // Each byte's word start from the byte before it, the first one's
      // from the word state.
      const __m256i startsWord =
          _mm256_blendv_epi8(SeparatorsAvx2<style>(simd::ShiftUpOneByte(v)),
                             _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
      AsciiBlockAvx2<style>(v, startsWord, ascii, at);
      pos += ascii;
      if (ascii == valid) continue;
      wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
    }
    // A code point may run past the block; the next step starts after it.
    pos = ScalarRun<style>(text, pos, pos + (valid - ascii), wordStart, at);
  }
  if (pos > 0 && static_cast<unsigned char>(data[pos - 1]) < 0x80) {
    wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(data[pos - 1])];
  }
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

// A whole text of fewer than 32 ASCII bytes, the common identifier, in one
// block; nullptr (and nothing written) when it has a byte above ASCII.
template <Style style>
__attribute__((target("avx2,popcnt"))) char* WriteShortAsciiAvx2(char* out, std::string_view text,
                                                                 bool& wordStart) {
  const __m256i v = simd::LoadBelow32(text.data(), text.size());
  if (_mm256_movemask_epi8(v) != 0) return nullptr;
  const __m256i firstByte = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i startsWord = _mm256_blendv_epi8(SeparatorsAvx2<style>(simd::ShiftUpOneByte(v)),
                                                _mm256_set1_epi8(wordStart ? -1 : 0), firstByte);
  AsciiBlockAvx2<style>(v, startsWord, text.size(), out);
  if (!text.empty()) wordStart = kAsciiSeparator<style>[static_cast<unsigned char>(text.back())];
  return out;
}

#endif

template <Style style>
std::size_t RunScalar(std::string_view text, std::size_t pos, char*& outAt, const char* outEnd,
                      bool& wordStartInOut) {
  char* at = outAt;
  // A local copy: stores through `at` could otherwise alias it.
  bool wordStart = wordStartInOut;
  while (pos < text.size() && outEnd - at >= static_cast<std::ptrdiff_t>(kWriteSlack)) {
    const std::size_t stop = text.size() - pos < kBlock ? text.size() : pos + kBlock;
    pos = ScalarRun<style>(text, pos, stop, wordStart, at);
  }
  outAt = at;
  wordStartInOut = wordStart;
  return pos;
}

// kUnchosen until the first conversion picks the best kernel.
constexpr unsigned char kUnchosen = 0xFF;
constinit std::atomic<unsigned char> activeKernel{kUnchosen};

// Converts text from `pos` into [at, outEnd) with the active kernel, while a
// step's room is left (with WriteRoom of what is left, to the end); returns
// the position reached.
template <Style style>
std::size_t Run(std::string_view text, std::size_t pos, char*& at, const char* outEnd,
                bool& wordStart) {
  switch (ActiveKernel()) {
#if defined(__x86_64__)
    case Kernel::kAvx2:
      return RunAvx2<style>(text, pos, at, outEnd, wordStart);
    case Kernel::kSsse3:
      return RunSse<style, Kernel::kSsse3>(text, pos, at, outEnd, wordStart);
    case Kernel::kSse2:
      return RunSse<style, Kernel::kSse2>(text, pos, at, outEnd, wordStart);
#endif
    default:
      return RunScalar<style>(text, pos, at, outEnd, wordStart);
  }
}

template <Style style>
char* Write(char* out, std::string_view text, bool& wordStart) {
  Run<style>(text, 0, out, out + WriteRoom(text.size()), wordStart);
  return out;
}

// Texts longer than this are converted where they will stay: in room for
// the same number of bytes, grown only if the conversion outgrows it.
// Shorter ones are converted on the stack and copied once, exactly sized.
constexpr std::size_t kStackText = 1024;

template <Style style>
void Append(std::string& out, std::string_view text, bool& wordStart) {
  std::size_t pos = 0;
  std::size_t room = text.size() <= kStackText ? WriteRoom(text.size()) : text.size() + kWriteSlack;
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
#if defined(__x86_64__)
    if (text.size() < kWideBlock && ActiveKernel() == Kernel::kAvx2) {
      if (const char* const end = WriteShortAsciiAvx2<style>(buffer, text, wordStart)) {
        return std::string(buffer, static_cast<std::size_t>(end - buffer));
      }
    }
#endif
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
  }
  return "unknown";
}

namespace {

bool Runs(Kernel kernel) noexcept {
#if defined(__x86_64__)
  // The processor model is read by a constructor of the runtime library;
  // initialising it here makes the answer right before that constructor too.
  __builtin_cpu_init();
  switch (kernel) {
    case Kernel::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case Kernel::kSsse3:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case Kernel::kSse2:
      return true;  // part of x86-64 itself
    case Kernel::kScalar:
      return true;
  }
  return false;
#else
  return kernel == Kernel::kScalar;
#endif
}

// Best first.
constexpr Kernel kKernels[] = {Kernel::kAvx2, Kernel::kSsse3, Kernel::kSse2, Kernel::kScalar};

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
