/*
 * Converts plain-ASCII text to a word style: separators are dropped, the shape's joiner goes
 * between words, and letters change case. Texts of up to 64 bytes become bit masks and then a
 * Plan, written one kept byte at a time or, on x86-64 where the active kernel asks for it, by the
 * AVX2 writer. Longer ones go through a loop that judges each byte with its two neighbours.
 * `afterWord` carries over from one piece of a text to the next, so a later piece's first word
 * gets a joiner too. A nullptr result means the text was not plain, and the caller's write
 * position still stands.
 */
#include "styles/internal/ascii_writers.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/append_written.hpp"
#include "base/kernels.hpp"
#include "styles/internal/affixes.hpp"
#include "styles/internal/classes.hpp"

namespace styles::internal {
namespace {

using caseconv::base::kStoreSlack;

#if defined(__x86_64__)
// Whether the kernel in use writes the styles with AVX2 blocks.
bool Avx2BlocksActive() noexcept {
  // The AVX2 writers are called from here only behind this test, as a processor without those
  // instructions would fault on them.
  return caseconv::kernels::ImplementationOf(caseconv::kernels::ActiveKernel()).styles ==
         caseconv::kernels::StylesWriter::kAvx2Blocks;
}
#endif

// Every byte that is not an ASCII letter or digit maps to 0, so one lookup both finds separators
// and tells the kinds of kept bytes apart.
constexpr std::array<std::uint8_t, 256> kAsciiAlnum = [] {
  std::array<std::uint8_t, 256> bits{};
  for (std::size_t c = 'A'; c <= 'Z'; ++c) bits[c] = kAsciiUpper;
  for (std::size_t c = 'a'; c <= 'z'; ++c) bits[c] = kAsciiLower;
  for (std::size_t c = '0'; c <= '9'; ++c) bits[c] = kAsciiDigit;
  return bits;
}();

constexpr Class ClassOfBits(std::uint8_t bits) noexcept {
  return bits == kAsciiUpper   ? Class::kUpper
         : bits == kAsciiLower ? Class::kLower
         : bits == kAsciiDigit ? Class::kDigit
                               : Class::kSeparator;
}

// Whether a word starts at a byte of `current` bits after a byte of
// `previous` bits, before one of `next` bits: where a run starts, or by the
// rule inside one.
constexpr bool StartsAsciiWord(std::uint8_t previous, std::uint8_t current, std::uint8_t next,
                               bool separateNumbers) noexcept {
  if (current == 0) return false;
  return previous == 0 || StartsWordInRun(
                              ClassOfBits(previous), ClassOfBits(current),
                              [&] { return ClassOfBits(next); }, separateNumbers);
}

// WordStarts gives, for every byte at once, what StartsAsciiWord gives for
// one: checked for every triple of neighbours, at the start and end of a
// text too, with and without separate numbers.
constexpr bool MasksFollowTheRule(bool separateNumbers) noexcept {
  constexpr std::uint8_t kBits[] = {0, kAsciiUpper, kAsciiLower, kAsciiDigit};
  for (const std::uint8_t previous : kBits) {
    for (const std::uint8_t current : kBits) {
      for (const std::uint8_t next : kBits) {
        // Bytes 1, 2 and 3 of a text of five, the first and last separators.
        const std::uint8_t text[] = {0, previous, current, next, 0};
        // For upper, upper, lower the masks are upper = 0b00110 and lower = 0b01000. WordStarts
        // then gives 0b00110: a start at bit 1, where the run begins, and at bit 2, an upper
        // between an upper and a lower.
        std::uint64_t upper = 0;
        std::uint64_t lower = 0;
        std::uint64_t digit = 0;
        for (unsigned i = 0; i < 5; ++i) {
          upper |= std::uint64_t{text[i] == kAsciiUpper} << i;
          lower |= std::uint64_t{text[i] == kAsciiLower} << i;
          digit |= std::uint64_t{text[i] == kAsciiDigit} << i;
        }
        const std::uint64_t starts = WordStarts(upper, lower, digit, separateNumbers);
        for (unsigned i = 1; i < 4; ++i) {
          if (((starts >> i) & 1) !=
              StartsAsciiWord(text[i - 1], text[i], text[i + 1], separateNumbers)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}
// The mask path and the byte path must split words alike, or a text's result would depend on its
// length. A change to only one of the two rules stops the build here.
static_assert(MasksFollowTheRule(false) && MasksFollowTheRule(true));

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
    // The byte ahead matters: in "HTTPServer" a word starts at 'S' only because a lower-case 'e'
    // follows it. Past the end it counts as a separator.
    const std::uint8_t next = i + 1 < size ? kAsciiAlnum[bytes[i + 1]] : std::uint8_t{0};
    if (current != 0) {
      const bool starts = StartsAsciiWord(previous, current, next, shape.separateNumbers);
      if (starts && wrote) {
        first = false;
        *to = joiner;
        // The joiner is stored before it is known to count. With '\0' the pointer stays put and
        // the next byte overwrites it.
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

// The text must have at most 64 bytes, since a shift by 64 or more is undefined.
AsciiMasks MasksByByte(std::string_view text) noexcept {
  AsciiMasks masks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::uint64_t bits = kAsciiAlnum[byte];
    masks.upper |= (bits & kAsciiUpper) << i;
    // Each class bit is moved down to bit 0 first (lower is 2, digit is 4), so that shifting by i
    // lands on bit i of the mask.
    masks.lower |= ((bits & kAsciiLower) >> 1) << i;
    masks.digit |= ((bits & kAsciiDigit) >> 2) << i;
    masks.unplain |= std::uint64_t{byte >= 0x80 || byte == '\''} << i;
  }
  return masks;
}

}  // namespace

std::size_t AsciiRunLength(std::string_view text, std::size_t from) noexcept {
  std::size_t end = from;
  while (end < text.size() && kAsciiAlnum[static_cast<unsigned char>(text[end])] != 0) ++end;
  return end - from;
}

bool IsPlainAscii(std::string_view text) noexcept {
  // OR-ing all bytes together leaves bit 7 set if any one is above ASCII, so a single compare
  // after the loop settles it.
  unsigned bits = 0;
  bool apostrophe = false;
  for (const char c : text) {
    bits |= static_cast<unsigned char>(c);
    apostrophe = apostrophe || c == '\'';
  }
  return bits < 0x80 && !apostrophe;
}

// For "fooBar" with joiner '_' and lower-case forms, kept is 0b111111 while joined and flip are
// both 0b001000. At i = 3 the joiner is kept and 'B' (0x42) is XORed with 0x20 to 'b', giving
// "foo_bar".
char* WritePlanByByte(char* to, std::string_view text, const Plan& plan, char joiner) noexcept {
  const std::size_t joinerStep = joiner != '\0' ? 1 : 0;
  // Clearing the lowest set bit each round visits the kept bytes in text order, and the count of
  // trailing zeros is never taken of 0, where it is undefined.
  for (std::uint64_t rest = plan.kept; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<unsigned>(__builtin_ctzll(rest));
    *to = joiner;
    // joinerStep is 0 or 1, so the AND keeps just bit i of `joined`. Where it is 0, the stored
    // joiner is overwritten.
    to += joinerStep & (plan.joined >> i);
    *to++ = static_cast<char>(text[i] ^ static_cast<char>(((plan.flip >> i) & 1) << 5));
  }
  return to;
}

char* WriteIfShortPlain(char* to, std::string_view text, const Shape& shape,
                        bool& afterWord) noexcept {
  if (text.size() <= 64) {
#if defined(__x86_64__)
    if (Avx2BlocksActive()) return WriteShortPlainAvx2(to, text, shape, afterWord);
#endif
    const AsciiMasks masks = MasksByByte(text);
    if (masks.unplain != 0) return nullptr;
    const Plan plan = PlanOf(masks, shape, afterWord);
    // A text of separators alone, or an empty one, writes nothing and leaves afterWord as it was,
    // so the next word can still be the first.
    if (plan.kept == 0) return to;
    afterWord = true;
    return WritePlanByByte(to, text, plan, shape.joiner);
  }
  if (!IsPlainAscii(text)) return nullptr;
  return WritePlainAscii(to, text, shape, afterWord);
}

char* WritePlainLines(char* to, std::string_view text, const Shape& shape, char terminator,
                      std::size_t& taken) noexcept {
#if defined(__x86_64__)
  // This moves `taken` past the lines it wrote, and the loop below goes on from there.
  if (Avx2BlocksActive()) to = WritePlainLinesAvx2(to, text, shape, terminator, taken);
#endif
  // The lines near the text's end, or every line where no kernel serves.
  while (taken < text.size()) {
    // One byte more than kShortText, so that a line of exactly 128 bytes is found with its
    // terminator, while a longer one is given up without a search to its end.
    const std::size_t window = std::min(text.size() - taken, kShortText + 1);
    const void* const found = std::memchr(text.data() + taken, terminator, window);
    if (found == nullptr) break;
    const std::string_view line(
        text.data() + taken,
        static_cast<std::size_t>(static_cast<const char*>(found) - (text.data() + taken)));
    if (terminator == '\n' && !line.empty() && line.back() == '\r') break;
    bool afterWord = false;
    char* const end = WriteIfShortPlain(to, line, shape, afterWord);
    // `to` and `taken` have not moved yet, so both still stand at the start of the refused line.
    if (end == nullptr) break;
    to = end;
    *to++ = terminator;
    taken += line.size() + 1;
  }
  return to;
}

char* WriteIfShortPlainAffixed(char* to, std::string_view text, const Shape& shape,
                               std::string_view affixes) noexcept {
  bool afterWord = false;
  // Only the middle has to be plain: affixes are copied byte for byte and may be above ASCII. A
  // text made up of affixes alone has an empty middle and comes out unchanged.
  if (affixes.empty()) return WriteIfShortPlain(to, text, shape, afterWord);
  // The middle takes at most twice its size, the affixes once theirs.
  const auto [begin, end] = FindAffixRuns(text, affixes);
  char* const middle =
      std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin), to);
  char* const written =
      WriteIfShortPlain(middle, text.substr(begin, end - begin), shape, afterWord);
  if (written == nullptr) return nullptr;
  return std::copy(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), written);
}

void AppendPlainAscii(std::string& out, std::string_view text, const Shape& shape,
                      bool& afterWord) {
  if (text.size() > kShortText) {
    // The byte-at-a-time writer never stores past two bytes for each input byte, so no slack is
    // asked for.
    caseconv::base::AppendWritten(out, 2 * text.size(), [&](char* begin, char*) {
      return WritePlainAscii(begin, text, shape, afterWord);
    });
    return;
  }
  // Plain already: no second check.
  char buffer[2 * kShortText + kStoreSlack];
  // The caller must pass plain text: then WriteIfShortPlain does not return nullptr, and end -
  // buffer is the length written.
  const char* const end = text.size() <= 64 ? WriteIfShortPlain(buffer, text, shape, afterWord)
                                            : WritePlainAscii(buffer, text, shape, afterWord);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace styles::internal
