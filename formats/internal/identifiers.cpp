#include "formats/internal/identifiers.hpp"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.hpp"
#include "unicode/style_properties.hpp"

namespace formats::internal {
namespace {

enum class CharKind : std::uint8_t { kOther, kLetter, kMark, kDigit, kUnderscore, kHyphen };

constexpr std::array<CharKind, 128> kAsciiKinds = [] {
  std::array<CharKind, 128> kinds{};
  for (std::size_t c = 0; c < 128; ++c) {
    kinds[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? CharKind::kLetter
               : c >= '0' && c <= '9'                           ? CharKind::kDigit
               : c == '_'                                       ? CharKind::kUnderscore
               : c == '-'                                       ? CharKind::kHyphen
                                                                : CharKind::kOther;
  }
  return kinds;
}();

// A letter, digit or underscore: what the ASCII runs of an identifier or a
// number are made of.
constexpr bool InWord(CharKind kind) noexcept {
  return kind == CharKind::kLetter || kind == CharKind::kDigit || kind == CharKind::kUnderscore;
}

CharKind KindOfCodePoint(char32_t cp) noexcept {
  using caseconv::unicode::Kind;
  switch (caseconv::unicode::KindOf(cp)) {
    case Kind::kUpper:
    case Kind::kLower:
    case Kind::kTitle:
    case Kind::kOtherLetter:
      return CharKind::kLetter;
    case Kind::kMark:
      return CharKind::kMark;
    case Kind::kDigit:
      return CharKind::kDigit;
    case Kind::kOther:
      break;
  }
  return CharKind::kOther;
}

#if defined(__SSE2__)
// The bytes of a block that are ASCII letters, digits or underscores.
inline unsigned WordBytesOf(__m128i block) noexcept {
  // Signed compares: bytes above ASCII are negative and fall outside.
  const auto inRange = [](__m128i x, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i letters = inRange(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z');
  const __m128i digits = inRange(block, '0', '9');
  const __m128i underscores = _mm_cmpeq_epi8(block, _mm_set1_epi8('_'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), underscores)));
}
#endif

// The first index from `i` on, below `end`, whose byte is not ASCII or is
// not (kInWord) or is (!kInWord) a letter, digit or underscore: the end of
// an ASCII run inside an identifier or a number, or outside them. Sixteen
// bytes at a time where SSE2 serves, as most runs are short.
template <bool kInWord>
std::size_t EndOfAsciiRun(std::string_view text, std::size_t i, std::size_t end) noexcept {
#if defined(__SSE2__)
  for (; i + 16 <= end; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const unsigned word = WordBytesOf(block);
    const unsigned stops =
        kInWord ? ~word & 0xFFFFu : word | static_cast<unsigned>(_mm_movemask_epi8(block));
    if (stops != 0) return i + static_cast<std::size_t>(__builtin_ctz(stops));
  }
#endif
  for (; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) break;
    if (InWord(kAsciiKinds[byte]) != kInWord) break;
  }
  return i;
}

// The bytes of text[i, i + 64) that are ASCII letters, digits or
// underscores, and those above ASCII, bit k for text[i + k].
struct WindowMasks {
  std::uint64_t word = 0;
  std::uint64_t high = 0;
};

inline WindowMasks MasksAt(std::string_view text, std::size_t i) noexcept {
  WindowMasks masks;
#if defined(__SSE2__)
  for (unsigned k = 0; k < 64; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + k));
    masks.word |= std::uint64_t{WordBytesOf(block)} << k;
    masks.high |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(block))} << k;
  }
#else
  for (unsigned k = 0; k < 64; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    masks.word |= std::uint64_t{byte < 0x80 && InWord(kAsciiKinds[byte])} << k;
    masks.high |= std::uint64_t{byte >= 0x80} << k;
  }
#endif
  return masks;
}

constexpr bool Continues(CharKind kind) noexcept {
  return kind == CharKind::kLetter || kind == CharKind::kMark || kind == CharKind::kDigit ||
         kind == CharKind::kUnderscore;
}

// Where the last code point of `text` starts, if it may be cut short.
std::size_t WholeCodePoints(std::string_view text) noexcept {
  if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80) return text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const std::size_t at = text.size() - back;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0xC0) {
      // A lead byte: whole if its sequence fits, else it waits.
      const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return need > back ? at : text.size();
    }
    if (byte < 0x80) break;
  }
  return text.size();
}

}  // namespace

void IdentifierConverter::EndIdentifier(std::string& out) {
  prepared_.AppendTo(out, identifier_);
  identifier_.clear();
}

std::size_t IdentifierConverter::Convert(std::string_view text, std::string& out, bool atEnd) {
  const std::size_t end = atEnd ? text.size() : WholeCodePoints(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t copyFrom = 0;  // text[copyFrom, i) is copied as it is
  // Where the identifier being read starts in text (0 when it began in an
  // earlier piece, whose part identifier_ holds).
  std::size_t start = 0;
  const auto endIdentifier = [&](std::size_t at) {
    if (identifier_.empty()) {
      prepared_.AppendTo(out, text.substr(start, at - start));
    } else {
      identifier_.append(text.substr(start, at - start));
      EndIdentifier(out);
    }
  };
  for (std::size_t i = 0; i < end;) {
    // Most code is ASCII: outside an identifier, 64 bytes at a time, each
    // run of word bytes that ends in them an identifier or a number.
    while (state_ == State::kOutside && !hyphenated_ && i + 64 <= end) {
      const WindowMasks masks = MasksAt(text, i);
      if (masks.high != 0) break;
      const std::uint64_t word = masks.word;
      // A run that reaches the window's end may go on past it: it waits
      // for the next window, unless it fills this one.
      std::uint64_t starts = word & ~(word << 1);
      const std::uint64_t ends = word & ~(word >> 1) & ~(std::uint64_t{1} << 63);
      std::size_t next = i + 64;
      for (; starts != 0; starts &= starts - 1) {
        const auto first = static_cast<unsigned>(__builtin_ctzll(starts));
        const std::uint64_t endsAfter = ends >> first;
        if (endsAfter == 0) {
          next = i + first;
          break;
        }
        const std::size_t from = i + first;
        if (kAsciiKinds[bytes[from]] == CharKind::kDigit) continue;  // a number, copied
        const std::size_t to = from + static_cast<std::size_t>(__builtin_ctzll(endsAfter)) + 1;
        out.append(text.substr(copyFrom, from - copyFrom));
        prepared_.AppendTo(out, text.substr(from, to - from));
        copyFrom = to;
      }
      if (next == i) break;  // a run of 64 word bytes or more
      i = next;
    }
    if (i == end) break;
    // Bytes of the kind the state wants, ASCII, a run at a time.
    if (state_ == State::kOutside) {
      i = EndOfAsciiRun<false>(text, i, end);
    } else if (state_ == State::kIdentifier || state_ == State::kNumber) {
      i = EndOfAsciiRun<true>(text, i, end);
    }
    if (i == end) break;
    const auto byte = bytes[i];
    std::size_t width = 1;
    CharKind kind = CharKind::kOther;
    if (byte < 0x80) {
      kind = kAsciiKinds[byte];
    } else {
      const auto decoded = caseconv::utf8::DecodeAt(text.substr(0, end), i);
      width = decoded.width;
      // An ill-formed byte is nothing but copied.
      if (decoded.codePoint != caseconv::utf8::kReplacement || width == 3) {
        kind = KindOfCodePoint(decoded.codePoint);
      }
    }
    switch (state_) {
      case State::kOutside:
        if (kind == CharKind::kLetter || kind == CharKind::kUnderscore) {
          out.append(text.substr(copyFrom, i - copyFrom));
          state_ = State::kIdentifier;
          start = i;
        } else if (kind == CharKind::kDigit) {
          state_ = State::kNumber;
        }
        break;
      case State::kIdentifier:
        if (kind == CharKind::kHyphen && hyphenated_) {
          state_ = State::kHyphen;
        } else if (!Continues(kind)) {
          endIdentifier(i);
          state_ = State::kOutside;
          copyFrom = i;
          continue;  // read again outside
        }
        break;
      case State::kHyphen:
        if (kind == CharKind::kLetter || kind == CharKind::kDigit) {
          state_ = State::kIdentifier;
        } else {
          // The hyphen ends the identifier; it is the byte before, or the
          // last of an earlier piece's.
          if (i > 0) {
            endIdentifier(i - 1);
            copyFrom = i - 1;
          } else {
            identifier_.pop_back();
            EndIdentifier(out);
            out += '-';
            copyFrom = 0;
          }
          state_ = State::kOutside;
          continue;
        }
        break;
      case State::kNumber:
        if (!Continues(kind)) {
          state_ = State::kOutside;
          continue;
        }
        break;
    }
    i += width;
  }
  if (state_ == State::kIdentifier || state_ == State::kHyphen) {
    identifier_.append(text.substr(start, end - start));
  } else {
    out.append(text.substr(copyFrom, end - copyFrom));
  }
  return end;
}

bool IdentifierConverter::Feed(std::string_view piece, std::string& out) {
  if (carried_.empty()) {
    carried_.assign(piece.substr(Convert(piece, out, false)));
    return true;
  }
  // A code point was cut at the last piece's end: go on from its start.
  std::string joined = std::move(carried_);
  joined.append(piece);
  carried_.assign(std::string_view(joined).substr(Convert(joined, out, false)));
  return true;
}

bool IdentifierConverter::Finish(std::string& out) {
  if (!carried_.empty()) {
    (void)Convert(carried_, out, true);
    carried_.clear();
  }
  if (state_ == State::kHyphen) {
    identifier_.pop_back();
    EndIdentifier(out);
    out += '-';
  } else if (state_ == State::kIdentifier) {
    EndIdentifier(out);
  }
  state_ = State::kOutside;
  return true;
}

}  // namespace formats::internal
