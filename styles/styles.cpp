#include "styles/styles.hpp"

#include <array>
#include <cstdint>

#include "base/append_written.hpp"
#include "base/avx2.hpp"
#include "base/kernels.hpp"
#include "base/utf8.hpp"
#include "styles/internal/pieces.hpp"
#include "unicode/style_properties.hpp"

namespace styles {
namespace {

namespace unicode = caseconv::unicode;
namespace utf8 = caseconv::utf8;
#if defined(__x86_64__)
namespace simd = caseconv::simd;
#endif
using unicode::Kind;

// What a code point is to the segmentation.
enum class Class : std::uint8_t {
  kSeparator,
  kApostrophe,   // joins two letters, else separates
  kUpper,        // Lu
  kLower,        // Ll
  kTitle,        // Lt
  kOtherLetter,  // Lm, Lo
  kMark,
  kDigit,
  kReplacement,  // U+FFFD: a word character that is no letter
};

constexpr bool IsLetter(Class c) noexcept {
  return c == Class::kUpper || c == Class::kLower || c == Class::kTitle || c == Class::kOtherLetter;
}
constexpr bool InWord(Class c) noexcept {
  return c != Class::kSeparator && c != Class::kApostrophe;
}

constexpr Class ClassOfKind(Kind kind) noexcept {
  switch (kind) {
    case Kind::kUpper:
      return Class::kUpper;
    case Kind::kLower:
      return Class::kLower;
    case Kind::kTitle:
      return Class::kTitle;
    case Kind::kOtherLetter:
      return Class::kOtherLetter;
    case Kind::kMark:
      return Class::kMark;
    case Kind::kDigit:
      return Class::kDigit;
    case Kind::kOther:
      break;
  }
  return Class::kSeparator;
}

constexpr std::array<Class, 128> kAsciiClass = [] {
  std::array<Class, 128> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    classes[c] = c >= 'A' && c <= 'Z'   ? Class::kUpper
                 : c >= 'a' && c <= 'z' ? Class::kLower
                 : c >= '0' && c <= '9' ? Class::kDigit
                 : c == '\''            ? Class::kApostrophe
                                        : Class::kSeparator;
  }
  return classes;
}();

struct Unit {
  char32_t codePoint;
  std::size_t width;
  Class cls;
};

inline Unit Read(std::string_view text, std::size_t pos) noexcept {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return {byte, 1, kAsciiClass[byte]};
  const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
  const char32_t cp = decoded.codePoint;
  const Class cls = cp == utf8::kReplacement ? Class::kReplacement
                    : cp == U'\u2019'        ? Class::kApostrophe
                                             : ClassOfKind(unicode::KindOf(cp));
  return {cp, decoded.width, cls};
}

enum class Form : std::uint8_t { kLower, kUpper, kCapital };

struct Shape {
  char joiner;  // '\0': none
  Form first;   // the first word's form
  Form rest;
};

constexpr Shape ShapeOf(Style style) noexcept {
  switch (style) {
    case Style::kSnake:
      return {'_', Form::kLower, Form::kLower};
    case Style::kKebab:
      return {'-', Form::kLower, Form::kLower};
    case Style::kConstant:
      return {'_', Form::kUpper, Form::kUpper};
    case Style::kCamel:
      return {'\0', Form::kLower, Form::kCapital};
    case Style::kPascal:
      return {'\0', Form::kCapital, Form::kCapital};
    case Style::kTrain:
      return {'-', Form::kCapital, Form::kCapital};
    case Style::kTitle:
      return {' ', Form::kCapital, Form::kCapital};
  }
  return {'_', Form::kLower, Form::kLower};
}

void AppendMapping(std::string& out, const unicode::Mapping& mapping) {
  char bytes[4 * unicode::tables::kMaxFullMapping];
  char* end = bytes;
  for (std::size_t i = 0; i < mapping.length; ++i) end = utf8::Encode(end, mapping.codePoints[i]);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
}

// Whether, after position pos of the word, a cased letter follows with only
// case-ignorable code points before it (the "after" half of Final_Sigma).
bool CasedFollows(std::string_view word, std::size_t pos) noexcept {
  while (pos < word.size()) {
    const Unit unit = Read(word, pos);
    if (unicode::IsCased(unit.codePoint)) return true;
    if (!unicode::IsCaseIgnorable(unit.codePoint)) return false;
    pos += unit.width;
  }
  return false;
}

// Writes one word in a form. Apostrophes inside a word are joining ones:
// Title keeps them, the other styles drop them.
void AppendWord(std::string& out, std::string_view word, Form form, bool keepApostrophes) {
  bool casedBefore = false;  // a cased letter, then only case-ignorables
  bool first = true;
  for (std::size_t pos = 0; pos < word.size();) {
    const auto byte = static_cast<unsigned char>(word[pos]);
    if (byte < 0x80) {
      // ASCII letters are cased, digits neither cased nor case-ignorable,
      // the apostrophe case-ignorable.
      char c = static_cast<char>(byte);
      if (c == '\'') {
        if (keepApostrophes) out.push_back(c);
      } else {
        const bool upper = form == Form::kUpper || (form == Form::kCapital && first);
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        out.push_back(c);
        casedBefore = c > '9';
      }
      first = false;
      ++pos;
      continue;
    }
    const Unit unit = Read(word, pos);
    pos += unit.width;
    const char32_t cp = unit.codePoint;
    if (unit.cls == Class::kApostrophe) {
      if (keepApostrophes) AppendMapping(out, {1, {cp}});
      first = false;
      continue;
    }
    if (form == Form::kUpper) {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kUpper));
    } else if (form == Form::kCapital && first) {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kTitle));
    } else if (cp == unicode::tables::kCapitalSigma && casedBefore && !CasedFollows(word, pos)) {
      AppendMapping(out, {1, {unicode::tables::kFinalSmallSigma}});
    } else {
      AppendMapping(out, unicode::FullMapping(cp, unicode::Case::kLower));
    }
    if (unicode::IsCased(cp)) {
      casedBefore = true;
    } else if (!unicode::IsCaseIgnorable(cp)) {
      casedBefore = false;
    }
    first = false;
  }
}

// ASCII letters and digits, as bits: the fast path's whole alphabet.
constexpr std::uint8_t kAsciiUpper = 1;
constexpr std::uint8_t kAsciiLower = 2;
constexpr std::uint8_t kAsciiDigit = 4;
constexpr std::array<std::uint8_t, 256> kAsciiAlnum = [] {
  std::array<std::uint8_t, 256> bits{};
  for (std::size_t c = 'A'; c <= 'Z'; ++c) bits[c] = kAsciiUpper;
  for (std::size_t c = 'a'; c <= 'z'; ++c) bits[c] = kAsciiLower;
  for (std::size_t c = '0'; c <= '9'; ++c) bits[c] = kAsciiDigit;
  return bits;
}();

// The length of the run of ASCII letters and digits at text[from].
std::size_t AsciiRunLength(std::string_view text, std::size_t from) noexcept {
  std::size_t end = from;
  while (end < text.size() && kAsciiAlnum[static_cast<unsigned char>(text[end])] != 0) ++end;
  return end - from;
}

// Whether a word starts at run[i] (i > 0), from the bits of its neighbours.
constexpr bool StartsAsciiWord(std::uint8_t previous, std::uint8_t current,
                               std::uint8_t next) noexcept {
  return (current & kAsciiUpper) != 0 &&
         ((previous & (kAsciiLower | kAsciiDigit)) != 0 ||
          ((previous & kAsciiUpper) != 0 && (next & kAsciiLower) != 0));
}

// Whether every byte is ASCII and none an apostrophe, so the whole text can
// take the single-pass writer below.
bool IsPlainAscii(std::string_view text) noexcept {
  unsigned bits = 0;
  bool apostrophe = false;
  for (const char c : text) {
    bits |= static_cast<unsigned char>(c);
    apostrophe = apostrophe || c == '\'';
  }
  return bits < 0x80 && !apostrophe;
}

// Writes the conversion of a plain-ASCII text to `to`, which has room for
// 2 * text.size() bytes (a joiner before every byte at most); returns the
// end of what it wrote.
char* WritePlainAscii(char* to, std::string_view text, const Shape& shape,
                      bool& afterWord) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const char joiner = shape.joiner;
  bool wrote = afterWord;
  bool first = !afterWord;  // in the first word of the text
  std::uint8_t previous = 0;
  std::uint8_t current = size != 0 ? kAsciiAlnum[bytes[0]] : std::uint8_t{0};
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t next = i + 1 < size ? kAsciiAlnum[bytes[i + 1]] : std::uint8_t{0};
    if (current != 0) {
      const bool starts = previous == 0 || StartsAsciiWord(previous, current, next);
      if (starts && wrote) {
        first = false;
        *to = joiner;
        to += joiner != '\0' ? 1 : 0;
      }
      wrote = true;
      const Form form = first ? shape.first : shape.rest;
      const bool toUpper = form == Form::kUpper || (form == Form::kCapital && starts);
      const char c = static_cast<char>(bytes[i]);
      *to++ = toUpper && (current & kAsciiLower) != 0    ? static_cast<char>(c - 0x20)
              : !toUpper && (current & kAsciiUpper) != 0 ? static_cast<char>(c + 0x20)
                                                         : c;
    }
    previous = current;
    current = next;
  }
  afterWord = wrote;
  return to;
}

// Plain-ASCII texts up to this long are converted on the stack.
constexpr std::size_t kShortText = 128;
using caseconv::base::kStoreSlack;

// Bit i of each mask says what byte i of a text of at most 64 bytes is.
struct AsciiMasks {
  std::uint64_t upper = 0;
  std::uint64_t lower = 0;
  std::uint64_t digit = 0;
  std::uint64_t unplain = 0;  // above ASCII, or an apostrophe
};

AsciiMasks MasksByByte(std::string_view text) noexcept {
  AsciiMasks masks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::uint64_t bits = kAsciiAlnum[byte];
    masks.upper |= (bits & kAsciiUpper) << i;
    masks.lower |= ((bits & kAsciiLower) >> 1) << i;
    masks.digit |= ((bits & kAsciiDigit) >> 2) << i;
    masks.unplain |= std::uint64_t{byte >= 0x80 || byte == '\''} << i;
  }
  return masks;
}

// What the conversion of a plain-ASCII text of at most 64 bytes does to
// each byte, worked out on its masks: which bytes are kept, which start a
// word after another (a joiner goes before them), which flip case.
struct Plan {
  std::uint64_t kept;
  std::uint64_t joined;
  std::uint64_t flip;
};

constexpr Plan PlanOf(const AsciiMasks& masks, const Shape& shape, bool afterWord) noexcept {
  const std::uint64_t upper = masks.upper;
  const std::uint64_t lower = masks.lower;
  const std::uint64_t digit = masks.digit;
  const std::uint64_t kept = upper | lower | digit;
  // A word starts where a run starts, and by the case rules inside one.
  const std::uint64_t starts =
      (kept & ~(kept << 1)) | (upper & (((lower | digit) << 1) | ((upper << 1) & (lower >> 1))));
  const std::uint64_t firstStart = starts & (~starts + 1);
  const std::uint64_t joined = afterWord ? starts : starts & ~firstStart;
  // Which kept bytes are upper-cased, by the form of the word they are in.
  const std::uint64_t firstWord = afterWord ? 0 : ((joined & (~joined + 1)) - 1) & kept;
  const auto formMask = [&](Form form) {
    return form == Form::kUpper ? kept : form == Form::kCapital ? starts : std::uint64_t{0};
  };
  const std::uint64_t toUpper =
      (formMask(shape.first) & firstWord) | (formMask(shape.rest) & ~firstWord);
  return {kept, joined, (toUpper & lower) | (~toUpper & upper)};
}

// Writes the plan's bytes one kept byte at a time, joiners inserted.
char* WritePlanByByte(char* to, std::string_view text, const Plan& plan, char joiner) noexcept {
  const std::size_t joinerStep = joiner != '\0' ? 1 : 0;
  for (std::uint64_t rest = plan.kept; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<unsigned>(__builtin_ctzll(rest));
    *to = joiner;
    to += joinerStep & (plan.joined >> i);
    *to++ = static_cast<char>(text[i] ^ static_cast<char>(((plan.flip >> i) & 1) << 5));
  }
  return to;
}

// Where each joined word follows a separator, the joiner can take that
// separator's place: the output is then the input's bytes, some replaced,
// packed to the kept ones. A joiner between two letters, or before the
// first byte, is an insertion.
constexpr bool JoinersReplaceSeparators(const Plan& plan, char joiner) noexcept {
  return joiner == '\0' || (plan.joined & ((plan.kept << 1) | 1)) == 0;
}

// Converts a plain-ASCII text of at most 64 bytes to `to`, which has room
// for 2 * text.size() + kStoreSlack bytes.
char* WriteShortAscii(char* to, std::string_view text, const AsciiMasks& masks, const Shape& shape,
                      bool& afterWord) noexcept {
  const Plan plan = PlanOf(masks, shape, afterWord);
  if (plan.kept == 0) return to;
  afterWord = true;
  return WritePlanByByte(to, text, plan, shape.joiner);
}

#if defined(__x86_64__)

bool HasBlockKernel() noexcept {
  return caseconv::kernels::ActiveKernel() == caseconv::kernels::Kernel::kAvx2;
}

__attribute__((target("avx2,popcnt"))) inline __m256i InRange(__m256i x, char low, char high) {
  // Signed compares: bytes above ASCII are negative and fall outside.
  return _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(static_cast<char>(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), x));
}

__attribute__((target("avx2,popcnt"))) inline std::uint64_t Bits(__m256i mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

// Up to 32 bytes of text from `from` on: the whole block, or a short tail.
__attribute__((target("avx2,popcnt"))) inline __m256i Block(std::string_view text,
                                                            std::size_t from) {
  const std::size_t left = text.size() - from;
  return left >= 32 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from))
                    : simd::LoadBelow32(text.data() + from, left);
}

__attribute__((target("avx2,popcnt"))) inline void AddMasks(AsciiMasks& masks, __m256i v,
                                                            unsigned shift) {
  masks.upper |= Bits(InRange(v, 'A', 'Z')) << shift;
  masks.lower |= Bits(InRange(v, 'a', 'z')) << shift;
  masks.digit |= Bits(InRange(v, '0', '9')) << shift;
  masks.unplain |= Bits(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\'')))) << shift;
}

// Re-cases the bytes of `flip`, puts the joiner at those of `joinerAt`, and
// stores the bytes of `keep`; returns the end of what it stored.
__attribute__((target("avx2,popcnt"))) inline char* PackBlock(char* to, __m256i v,
                                                              std::uint32_t keep,
                                                              std::uint32_t flip,
                                                              std::uint32_t joinerAt, char joiner) {
  v = _mm256_xor_si256(v, _mm256_and_si256(simd::ByteMaskOf(flip), _mm256_set1_epi8(0x20)));
  if (joiner != '\0') {
    v = _mm256_blendv_epi8(v, _mm256_set1_epi8(joiner), simd::ByteMaskOf(joinerAt));
  }
  return to + simd::PackKept(v, keep, to);
}

// WriteIfShortPlain for at most 64 bytes, each block loaded once for its
// masks and its bytes.
__attribute__((target("avx2,popcnt"))) char* WriteShortPlainByBlock(char* to, std::string_view text,
                                                                    const Shape& shape,
                                                                    bool& afterWord) noexcept {
  const bool two = text.size() > 32;
  const __m256i low = Block(text, 0);
  const __m256i high = two ? Block(text, 32) : _mm256_setzero_si256();
  AsciiMasks masks;
  AddMasks(masks, low, 0);
  if (two) AddMasks(masks, high, 32);
  if (masks.unplain != 0) return nullptr;
  const Plan plan = PlanOf(masks, shape, afterWord);
  if (plan.kept == 0) return to;
  afterWord = true;
  const char joiner = shape.joiner;
  if (!JoinersReplaceSeparators(plan, joiner)) return WritePlanByByte(to, text, plan, joiner);
  const std::uint64_t joinerAt = joiner == '\0' ? 0 : plan.joined >> 1;
  const std::uint64_t keep = plan.kept | joinerAt;
  const auto bits = [](std::uint64_t mask, unsigned shift) {
    return static_cast<std::uint32_t>(mask >> shift);
  };
  to = PackBlock(to, low, bits(keep, 0), bits(plan.flip, 0), bits(joinerAt, 0), joiner);
  if (two)
    to = PackBlock(to, high, bits(keep, 32), bits(plan.flip, 32), bits(joinerAt, 32), joiner);
  return to;
}

#endif

// Converts a text of at most kShortText bytes to `to`, which has room for
// 2 * text.size() + kStoreSlack bytes, if it is plain ASCII; returns nullptr
// if it is not.
char* WriteIfShortPlain(char* to, std::string_view text, const Shape& shape,
                        bool& afterWord) noexcept {
  if (text.size() <= 64) {
#if defined(__x86_64__)
    if (HasBlockKernel()) return WriteShortPlainByBlock(to, text, shape, afterWord);
#endif
    const AsciiMasks masks = MasksByByte(text);
    if (masks.unplain != 0) return nullptr;
    return WriteShortAscii(to, text, masks, shape, afterWord);
  }
  if (!IsPlainAscii(text)) return nullptr;
  return WritePlainAscii(to, text, shape, afterWord);
}

// Appends the conversion of a plain-ASCII text longer than kShortText, in
// place.
void AppendLongPlainAscii(std::string& out, std::string_view text, const Shape& shape,
                          bool& afterWord) {
  caseconv::base::AppendWritten(out, 2 * text.size(), [&](char* begin, char*) {
    return WritePlainAscii(begin, text, shape, afterWord);
  });
}

// Appends the conversion of a plain-ASCII run inside a longer text.
void AppendPlainAscii(std::string& out, std::string_view text, const Shape& shape,
                      bool& afterWord) {
  if (text.size() > kShortText) return AppendLongPlainAscii(out, text, shape, afterWord);
  // The run is letters and digits only: plain, without checking again.
  char buffer[2 * kShortText + kStoreSlack];
  const char* const end = text.size() <= 64 ? WriteIfShortPlain(buffer, text, shape, afterWord)
                                            : WritePlainAscii(buffer, text, shape, afterWord);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// The class of the code point at pos, skipping marks and, unless Title,
// apostrophes that join (they are dropped, so the case rules see past them).
Class NextBase(std::string_view text, std::size_t pos, bool keepApostrophes) noexcept {
  while (pos < text.size()) {
    const Unit unit = Read(text, pos);
    if (unit.cls == Class::kMark) {
      pos += unit.width;
      continue;
    }
    if (unit.cls == Class::kApostrophe && !keepApostrophes && pos + unit.width < text.size() &&
        IsLetter(Read(text, pos + unit.width).cls)) {
      pos += unit.width;
      continue;
    }
    return unit.cls;
  }
  return Class::kSeparator;
}

}  // namespace

namespace internal {

void AppendWords(std::string& out, std::string_view text, Style style, bool& afterWord) {
  const Shape shape = ShapeOf(style);
  const bool keepApostrophes = style == Style::kTitle;
  const auto emit = [&](std::size_t from, std::size_t to) {
    if (afterWord && shape.joiner != '\0') out.push_back(shape.joiner);
    AppendWord(out, text.substr(from, to - from), afterWord ? shape.rest : shape.first,
               keepApostrophes);
    afterWord = true;
  };
  if (text.size() <= kShortText) {
    // Written in place; if the text turns out not to be plain, nothing is.
    bool plain = true;
    caseconv::base::AppendWritten(out, 2 * text.size() + kStoreSlack, [&](char* begin, char*) {
      char* const end = WriteIfShortPlain(begin, text, shape, afterWord);
      plain = end != nullptr;
      return plain ? end : begin;
    });
    if (plain) return;
  } else if (IsPlainAscii(text)) {
    AppendLongPlainAscii(out, text, shape, afterWord);
    return;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t ascii = AsciiRunLength(text, pos); ascii != 0) {
      const std::size_t end = pos + ascii;
      // A run bounded by separators is a plain-ASCII text of its own; an
      // apostrophe after it may join, and a mark or letter above ASCII
      // would continue it.
      const unsigned char after = end < text.size() ? static_cast<unsigned char>(text[end]) : 0;
      if (end == text.size() || (after < 0x80 && kAsciiClass[after] == Class::kSeparator)) {
        AppendPlainAscii(out, text.substr(pos, ascii), shape, afterWord);
        pos = end;
        continue;
      }
    }
    Unit unit = Read(text, pos);
    if (!InWord(unit.cls)) {
      pos += unit.width;
      continue;
    }
    // A run of word characters and joining apostrophes.
    std::size_t wordStart = pos;
    Class previous = Class::kSeparator;  // the last code point that is no mark
    for (;;) {
      const std::size_t next = pos + unit.width;
      if (unit.cls == Class::kApostrophe) {
        // Joins only after a letter (marks between allowed), before a letter.
        if (!IsLetter(previous) || next >= text.size() || !IsLetter(Read(text, next).cls)) break;
        if (keepApostrophes) previous = Class::kApostrophe;
      } else {
        if ((unit.cls == Class::kUpper || unit.cls == Class::kTitle) && pos != wordStart &&
            (previous == Class::kLower || previous == Class::kDigit ||
             (previous == Class::kUpper &&
              NextBase(text, next, keepApostrophes) == Class::kLower))) {
          emit(wordStart, pos);
          wordStart = pos;
        }
        if (unit.cls != Class::kMark) previous = unit.cls;
      }
      pos = next;
      if (pos >= text.size()) break;
      unit = Read(text, pos);
      if (unit.cls == Class::kSeparator) break;
    }
    emit(wordStart, pos);
  }
}

std::size_t ConvertiblePrefix(std::string_view text, std::size_t from) noexcept {
  std::size_t prefix = 0;
  for (std::size_t pos = from; pos < text.size();) {
    const Unit unit = Read(text, pos);
    pos += unit.width;
    if (unit.cls == Class::kSeparator) prefix = pos;
  }
  return prefix;
}

}  // namespace internal

void AppendTo(std::string& out, std::string_view text, Style style) {
  bool afterWord = false;
  internal::AppendWords(out, text, style, afterWord);
}

std::string Convert(std::string_view text, Style style) {
  // A short plain-ASCII text is written to the stack first, so the result is
  // allocated at its exact size, or not at all when it is short.
  if (text.size() <= kShortText) {
    char buffer[2 * kShortText + kStoreSlack];
    bool afterWord = false;
    if (const char* const end = WriteIfShortPlain(buffer, text, ShapeOf(style), afterWord)) {
      return {buffer, static_cast<std::size_t>(end - buffer)};
    }
  }
  std::string out;
  AppendTo(out, text, style);
  return out;
}

std::string Snake(std::string_view text) { return Convert(text, Style::kSnake); }
std::string Kebab(std::string_view text) { return Convert(text, Style::kKebab); }
std::string Constant(std::string_view text) { return Convert(text, Style::kConstant); }
std::string Camel(std::string_view text) { return Convert(text, Style::kCamel); }
std::string Pascal(std::string_view text) { return Convert(text, Style::kPascal); }
std::string Train(std::string_view text) { return Convert(text, Style::kTrain); }
std::string Title(std::string_view text) { return Convert(text, Style::kTitle); }

}  // namespace styles
