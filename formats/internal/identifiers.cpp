#include "formats/internal/identifiers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.hpp"
#include "formats/internal/not_in_style.hpp"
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

constexpr std::size_t kMore = static_cast<std::size_t>(-1);
// Interpolated::braces of a shell's $name, which ends with its name.
constexpr unsigned kNameOnly = static_cast<unsigned>(-1);

bool StartsWith(std::string_view text, std::size_t at, std::string_view word) noexcept {
  return text.substr(at, word.size()) == word;
}

// Whether text[at, end) could still be the start of `word` (it ends there).
bool CutShort(std::string_view text, std::size_t at, std::size_t end, std::string_view word) {
  const std::size_t have = end - at;
  return have < word.size() && word.substr(0, have) == text.substr(at, have);
}

bool IsAsciiLetter(char c) noexcept { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

bool IsSpaceByte(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

IdentifierConverter::IdentifierConverter(Conversion conversion, const Identifiers& settings)
    : conversion_(std::move(conversion)),
      prepared_(PreparedOf(conversion_)),
      keep_(settings.keep),
      language_(LanguageNamed(settings.language)),
      hyphenated_(settings.hyphenated || (language_ != nullptr && language_->hyphenated)),
      check_(settings.check) {
  if (settings.from) from_.emplace(*settings.from, conversion_.options(), Use::kIdentifiers);
  std::sort(keep_.begin(), keep_.end());
}

bool IdentifierConverter::AtBoundary() const noexcept {
  return mode_ == Mode::kCode && state_ == State::kOutside && carried_.empty() &&
         interpolated_.empty() && cssDepth_ == 0 && !cssAtRule_ && !keepNext_;
}

bool IdentifierConverter::Kept(std::string_view identifier) const {
  if (std::binary_search(keep_.begin(), keep_.end(), identifier)) return true;
  if (language_ != nullptr && language_->Reserved(identifier)) return true;
  return from_ && !from_->Is(identifier);
}

void IdentifierConverter::Write(std::string& out, std::string_view identifier, std::size_t line,
                                std::size_t column) {
  // CSS converts the names a style sheet chooses: classes and ids in
  // selectors, and --custom properties; property names, values and at-rules
  // are the language's.
  if (language_ != nullptr && language_->css && cssAtRule_ && atRuleName_) {
    // The at-rule's name: whether its block holds rules or declarations.
    atRuleName_ = false;
    cssRulesInside_ = identifier == "media" || identifier == "supports" ||
                      identifier == "document" || identifier == "layer" ||
                      identifier == "container" || identifier == "scope";
  }
  const bool declarations = !cssBlocks_.empty() && cssBlocks_.back();
  const bool cssKept =
      language_ != nullptr && language_->css && (cssAtRule_ || (declarations && !customName_));
  customName_ = false;
  if (keepNext_ || cssKept || Kept(identifier)) {
    keepNext_ = false;
    out.append(identifier);
    return;
  }
  const std::size_t start = out.size();
  prepared_.AppendTo(out, identifier);
  if (check_ && std::string_view(out).substr(start) != identifier) {
    Report report =
        NotInStyle("identifier", Quoted(identifier), Quoted(std::string_view(out).substr(start)));
    report.line = line;
    report.column = column;
    Add(std::move(report));
  }
}

void IdentifierConverter::EndIdentifier(std::string& out) {
  Write(out, identifier_, identifierLine_, identifierColumn_);
  identifier_.clear();
}

void IdentifierConverter::PlaceTo(std::string_view text, std::size_t at) {
  for (const char c : text.substr(0, at)) {
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
  }
}

std::size_t IdentifierConverter::OpenAt(std::string_view text, std::size_t i, std::size_t end,
                                        bool atEnd, std::string& /*out*/) {
  const Language& language = *language_;
  const char c = text[i];
  // What must be seen to tell an opening, at most: more bytes wait.
  const auto more = [&](std::string_view word) { return !atEnd && CutShort(text, i, end, word); };
  const auto openString = [&](std::string_view closer, bool escapes, std::string_view interpolation,
                              std::size_t length) {
    mode_ = Mode::kString;
    // (Cleared and appended: GCC 12 warns falsely on assign here.)
    closer_.clear();
    closer_.append(closer);
    escapes_ = escapes;
    doubledQuotes_ = language.doubledQuotes;
    interpolation_ = interpolation;
    return length;
  };
  // Comments.
  if (!language.lineComment.empty() && language.lineComment.front() == c) {
    if (more(language.lineComment)) return kMore;
    const bool atWordStart = !language.shellStrings || IsSpaceByte(previous_) || previous_ == ';' ||
                             previous_ == '&' || previous_ == '|' || previous_ == '(';
    if (StartsWith(text, i, language.lineComment) && atWordStart) {
      mode_ = Mode::kLineComment;
      return language.lineComment.size();
    }
  }
  if (language.blockComments && c == '/') {
    if (more("/*")) return kMore;
    if (StartsWith(text, i, "/*")) {
      mode_ = Mode::kBlockComment;
      blockDepth_ = 1;
      return 2;
    }
  }
  // Strings.
  if (language.tripleQuotes && (c == '"' || (c == '\'' && language.pythonStrings))) {
    const std::string triple(3, c);
    if (more(triple)) return kMore;
    if (StartsWith(text, i, triple)) return openString(triple, true, {}, 3);
  }
  if (language.escapedQuotes.find(c) != std::string_view::npos) {
    // A shell's "..." holds $name and ${...}, which are code.
    return openString(std::string_view(&text[i], 1), true,
                      language.shellStrings && c == '"' ? "$" : "", 1);
  }
  if (language.plainQuotes.find(c) != std::string_view::npos) {
    return openString(std::string_view(&text[i], 1), false, {}, 1);
  }
  if (language.templateQuote != 0 && c == language.templateQuote) {
    return openString("`", true, "${", 1);
  }
  if (language.rawQuote != 0 && c == language.rawQuote) return openString("`", false, {}, 1);
  if (language.csharpStrings && (c == '@' || c == '$')) {
    // @"verbatim", $"{interpolated}", and both.
    for (const std::string_view opener : {"@\"", "$\"", "$@\"", "@$\""}) {
      if (more(opener)) return kMore;
      if (!StartsWith(text, i, opener)) continue;
      const bool verbatim = opener.find('@') != std::string_view::npos;
      const std::size_t length = openString(
          "\"", !verbatim, opener.find('$') != std::string_view::npos ? "{" : "", opener.size());
      doubledQuotes_ = verbatim;
      return length;
    }
  }
  if (language.rustStrings && c == '\'') {
    // 'c', '\n' and '\u{1F600}' are chars; 'a (no closing quote after one
    // code point) a lifetime, whose name is code.
    if (!atEnd && end - i < 6) return kMore;
    if (i + 1 < end && text[i + 1] == '\\') return openString("'", true, {}, 1);
    const std::size_t after = i + 1 < end ? caseconv::utf8::DecodeAt(text, i + 1).width : 0;
    if (i + 1 + after < end && text[i + 1 + after] == '\'') return openString("'", true, {}, 1);
    return 0;
  }
  if (language.css) {
    switch (c) {
      case '{':
        // A block of declarations, or (after @media and the like) of rules.
        cssBlocks_.push_back(!cssAtRule_ || !cssRulesInside_);
        ++cssDepth_;
        cssValue_ = false;
        cssAtRule_ = false;
        break;
      case '}':
        if (cssDepth_ > 0) --cssDepth_;
        if (!cssBlocks_.empty()) cssBlocks_.pop_back();
        cssValue_ = false;
        break;
      case ';':
        cssValue_ = false;
        cssAtRule_ = false;
        break;
      case ':':
        // A property's value, or a selector's pseudo-class.
        if (!cssBlocks_.empty() && cssBlocks_.back()) {
          cssValue_ = true;
        } else {
          keepNext_ = true;
        }
        break;
      case '@':
        // An at-rule: its name and what follows it to its block or end.
        cssAtRule_ = true;
        atRuleName_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

std::size_t IdentifierConverter::CopyQuoted(std::string_view text, std::size_t i, std::size_t end,
                                            bool atEnd, std::string& /*out*/) {
  while (i < end) {
    switch (mode_) {
      case Mode::kCode:
        return i;
      case Mode::kLineComment: {
        const std::size_t newline = text.find('\n', i);
        if (newline == std::string_view::npos || newline >= end) return end;
        mode_ = Mode::kCode;
        return newline;  // the line end is code again
      }
      case Mode::kBlockComment: {
        const std::size_t next = text.find_first_of("*/", i);
        if (next == std::string_view::npos || next >= end) return end;
        if (next + 1 >= end) return atEnd ? end : next;  // "*" or "/" cut short
        if (text[next] == '*' && text[next + 1] == '/') {
          i = next + 2;
          if (--blockDepth_ == 0) mode_ = Mode::kCode;
        } else if (text[next] == '/' && text[next + 1] == '*' && language_->nestedBlockComments) {
          ++blockDepth_;
          i = next + 2;
        } else {
          i = next + 1;
        }
        break;
      }
      case Mode::kString: {
        // The next byte that may end the string, escape, or open code.
        for (; i < end; ++i) {
          const char c = text[i];
          if (escapes_ && c == '\\') {
            if (i + 1 >= end) return atEnd ? end : i;
            ++i;
            continue;
          }
          if (!interpolation_.empty() && c == interpolation_.front()) {
            // "{{", "${" and "$name" are told by the byte after.
            if (i + 1 >= end && !atEnd) return i;
            if (interpolation_ == "{" && i + 1 < end && text[i + 1] == '{') {
              ++i;  // {{ is a brace of the string's own
              continue;
            }
            // A shell's '$' is code only before a name or a brace.
            const bool opens = interpolation_ == "$"
                                   ? i + 1 < end && (IsAsciiLetter(text[i + 1]) ||
                                                     text[i + 1] == '_' || text[i + 1] == '{')
                                   : StartsWith(text, i, interpolation_);
            if (opens) {
              // Code inside the string, to its closing brace (or, for a
              // shell's $name, its name).
              const bool name = interpolation_ == "$" && text[i + 1] != '{';
              interpolated_.push_back({closer_, escapes_, interpolation_, name ? kNameOnly : 0u});
              mode_ = Mode::kCode;
              previous_ = '{';
              return i + (name ? 1 : interpolation_ == "$" ? 2 : interpolation_.size());
            }
          }
          if (c == closer_.front()) {
            if (closer_.size() > 1 && !atEnd && CutShort(text, i, end, closer_)) return i;
            if (!StartsWith(text, i, closer_)) continue;
            if (doubledQuotes_ && closer_.size() == 1 && i + 1 < end && text[i + 1] == c) {
              ++i;  // a doubled quote stands for itself
              continue;
            }
            if (doubledQuotes_ && closer_.size() == 1 && i + 1 >= end && !atEnd) return i;
            mode_ = Mode::kCode;
            previous_ = c;
            return i + closer_.size();
          }
        }
        return end;
      }
    }
  }
  return i;
}

std::size_t IdentifierConverter::Convert(std::string_view text, std::string& out, bool atEnd) {
  std::size_t end = atEnd ? text.size() : WholeCodePoints(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t copyFrom = 0;  // text[copyFrom, i) is copied as it is
  // Where the identifier being read starts in text (0 when it began in an
  // earlier piece, whose part identifier_ holds).
  std::size_t start = 0;
  std::size_t placed = 0;  // where checking has counted lines to
  const auto placeTo = [&](std::size_t at) {
    if (!check_) return;
    PlaceTo(text.substr(placed), at - placed);
    placed = at;
  };
  const auto write = [&](std::size_t at) {
    if (identifier_.empty()) {
      Write(out, text.substr(start, at - start), identifierLine_, identifierColumn_);
    } else {
      identifier_.append(text.substr(start, at - start));
      EndIdentifier(out);
    }
  };
  // An identifier ends at text[at]: unless it is a string's prefix
  // (Python's r"", C++'s R"(...)", Rust's r#"..."#), it is written.
  const auto endIdentifier = [&](std::size_t at) -> std::size_t {
    // Only a quote (or Rust's '#') right after a name of at most three
    // bytes (u8R) may make it a prefix: most identifiers go straight on.
    if (language_ != nullptr && at < end && identifier_.size() + (at - start) <= 3 &&
        (text[at] == '"' || text[at] == '\'' || text[at] == '#')) {
      const std::string_view name =
          identifier_.empty() ? text.substr(start, at - start) : std::string_view(identifier_);
      std::string prefix(name);
      if (!identifier_.empty()) prefix.append(text.substr(start, at - start));
      const char quote = text[at];
      std::string lower;
      for (const char c : prefix) lower += static_cast<char>(c | 0x20);
      const bool python = language_->pythonStrings && (quote == '"' || quote == '\'') &&
                          prefix.size() <= 2 &&
                          lower.find_first_not_of("rbfu") == std::string::npos &&
                          (lower.size() < 2 || lower[0] != lower[1]);
      const bool cpp =
          language_->cppRawStrings && quote == '"' &&
          (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR" ||
           prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L");
      const bool rust = language_->rustStrings &&
                        (prefix == "r" || prefix == "b" || prefix == "br") &&
                        (quote == '"' || quote == '#' || (quote == '\'' && prefix == "b"));
      if (python || cpp || rust) {
        std::string closer(1, quote);
        bool escapes = true;
        std::string_view interpolation;
        std::size_t from = at + 1;
        if (python) {
          escapes = lower.find('r') == std::string::npos;
          if (lower.find('f') != std::string::npos) interpolation = "{";
          if (!atEnd && CutShort(text, at, end, std::string(3, quote))) return kMore;
          if (StartsWith(text, at, std::string(3, quote))) {
            closer.assign(3, quote);
            from = at + 3;
          }
        } else if (cpp && prefix.back() == 'R') {
          // R"delimiter( ... )delimiter"
          // The delimiter is at most 16 bytes: its '(' is told within the
          // 18 bytes from the quote, whatever the pieces.
          const std::size_t open = text.substr(0, std::min(end, at + 18)).find('(', at);
          if (open == std::string_view::npos) {
            if (!atEnd && end - at < 18) return kMore;
          } else {
            closer.assign(1, ')').append(text.substr(at + 1, open - at - 1)).push_back('"');
            escapes = false;
            from = open + 1;
          }
        } else if (rust && quote == '#') {
          std::size_t hashes = at;
          while (hashes < end && text[hashes] == '#') ++hashes;
          if (hashes >= end && !atEnd) return kMore;
          if (hashes >= end || text[hashes] != '"') {
            write(at);  // r#ident: a raw identifier, r and all
            return at;
          }
          closer.assign(1, '"').append(hashes - at, '#');
          escapes = false;
          from = hashes + 1;
        } else if (rust && prefix.find('r') != std::string::npos) {
          escapes = false;
        }
        // The prefix is the string's: copied as it is.
        out.append(identifier_);
        identifier_.clear();
        copyFrom = start;
        mode_ = Mode::kString;
        closer_ = closer;
        escapes_ = escapes;
        doubledQuotes_ = false;
        interpolation_ = interpolation;
        state_ = State::kOutside;
        return from;
      }
    }
    write(at);
    return at;
  };
  std::size_t i = 0;
  while (i < end) {
    if (mode_ != Mode::kCode) {
      const std::size_t stop = CopyQuoted(text, i, end, atEnd, out);
      if (mode_ != Mode::kCode && stop < end) {
        end = stop;  // the rest waits for more
        break;
      }
      i = stop;
      continue;
    }
    // Most code is ASCII: outside an identifier, 64 bytes at a time, each
    // run of word bytes that ends in them an identifier or a number (only
    // without a language, whose specials are read a byte at a time).
    while (language_ == nullptr && state_ == State::kOutside && !hyphenated_ && !check_ &&
           i + 64 <= end) {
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
        Write(out, text.substr(from, to - from), 0, 0);
        copyFrom = to;
      }
      if (next == i) break;  // a run of 64 word bytes or more
      i = next;
    }
    if (i == end) break;
    // Bytes of the kind the state wants, ASCII, a run at a time.
    if (state_ == State::kOutside && language_ == nullptr) {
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
      case State::kOutside: {
        if (kind == CharKind::kLetter || kind == CharKind::kUnderscore) {
          out.append(text.substr(copyFrom, i - copyFrom));
          copyFrom = i;
          state_ = State::kIdentifier;
          start = i;
          // CSS: a --custom property's name.
          customName_ = i >= 2   ? text.substr(i - 2, 2) == "--"
                        : i == 1 ? text[0] == '-' && lastTwo_[1] == '-'
                                 : lastTwo_[0] == '-' && lastTwo_[1] == '-';
          placeTo(i);
          identifierLine_ = line_;
          identifierColumn_ = column_;
          break;
        }
        if (kind == CharKind::kDigit) {
          state_ = State::kNumber;
          break;
        }
        if (language_ == nullptr || byte >= 0x80) break;
        // Code inside a string: its braces, to the one that closes it.
        if (!interpolated_.empty() && interpolated_.back().braces != kNameOnly) {
          Interpolated& inside = interpolated_.back();
          if (byte == '{') {
            ++inside.braces;
          } else if (byte == '}' && inside.braces-- == 0) {
            mode_ = Mode::kString;
            closer_ = inside.closer;
            escapes_ = inside.escapes;
            doubledQuotes_ = false;
            interpolation_ = inside.interpolation;
            interpolated_.pop_back();
            ++i;
            continue;
          }
        }
        if (language_->css && byte == '#' && cssValue_) {
          // A colour (#ffAA00), copied with its digits.
          state_ = State::kNumber;
          break;
        }
        const std::size_t opened = OpenAt(text, i, end, atEnd, out);
        if (opened == kMore) {
          end = i;  // the rest waits for more
          continue;
        }
        previous_ = static_cast<char>(byte);
        if (opened != 0) {
          i += opened;
          continue;
        }
        break;
      }
      case State::kIdentifier:
        if (kind == CharKind::kHyphen && hyphenated_) {
          state_ = State::kHyphen;
        } else if (!Continues(kind)) {
          const std::size_t next = endIdentifier(i);
          if (next == kMore) {
            // Its end must be seen: it waits, whole, for more.
            end = i;
            continue;
          }
          if (state_ == State::kIdentifier) {
            state_ = State::kOutside;
            copyFrom = i;
            if (!interpolated_.empty() && interpolated_.back().braces == kNameOnly) {
              // A shell's $name inside a string: the string goes on.
              const Interpolated inside = interpolated_.back();
              interpolated_.pop_back();
              mode_ = Mode::kString;
              closer_ = inside.closer;
              escapes_ = inside.escapes;
              doubledQuotes_ = false;
              interpolation_ = inside.interpolation;
            }
            previous_ = 'a';
            continue;  // read again outside
          }
          i = next;
          continue;
        }
        break;
      case State::kHyphen:
        if (kind == CharKind::kLetter || kind == CharKind::kDigit) {
          state_ = State::kIdentifier;
        } else {
          // The hyphen ends the identifier; it is the byte before, or the
          // last of an earlier piece's.
          if (i > 0) {
            write(i - 1);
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
  placeTo(end);
  if (end >= 2) {
    lastTwo_[0] = text[end - 2];
    lastTwo_[1] = text[end - 1];
  } else if (end == 1) {
    lastTwo_[0] = lastTwo_[1];
    lastTwo_[1] = text[0];
  }
  return end;
}

bool IdentifierConverter::Feed(std::string_view piece, std::string& out) {
  if (carried_.empty()) {
    carried_.assign(piece.substr(Convert(piece, out, false)));
    return true;
  }
  // What the last piece's end cut short: go on from its start.
  std::string joined = std::move(carried_);
  joined.append(piece);
  carried_.assign(std::string_view(joined).substr(Convert(joined, out, false)));
  return true;
}

bool IdentifierConverter::Finish(std::string& out) {
  if (!carried_.empty()) {
    const std::string rest = std::move(carried_);
    carried_.clear();
    (void)Convert(rest, out, true);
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
