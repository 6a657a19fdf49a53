#include "formats/internal/json_keys.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/append_written.hpp"
#include "base/utf8.hpp"
#include "formats/internal/not_in_style.hpp"
#include "formats/internal/quick_hash.hpp"

namespace formats::internal {

enum class JsonKeyConverter::State : std::uint8_t {
  kTop,           // between texts: white space, a text, or the end
  kAfterTop,      // a text just ended: white space or the end must follow
  kValue,         // after ':' or ',' in an array
  kValueOrEnd,    // after '['
  kKeyOrEnd,      // after '{'
  kKey,           // after ',' in an object
  kColon,         // after a key
  kAfterValue,    // ',' or the open array's or object's end
  kString,        // inside a value string
  kKeyString,     // inside a key
  kMinus,         // a number: after '-'
  kZero,          //   after its leading 0
  kInteger,       //   in its integer digits
  kPoint,         //   after '.'
  kFraction,      //   in its fraction digits
  kExponent,      //   after 'e' or 'E'
  kExponentSign,  //   after the exponent's sign
  kExponentDigits,
  kLiteral,  // in true, false or null
  kFailed,
};

// The states between tokens, where white space is read past.
constexpr bool JsonKeyConverter::SkipsSpace(State state) noexcept {
  switch (state) {
    case State::kTop:
    case State::kValue:
    case State::kValueOrEnd:
    case State::kKeyOrEnd:
    case State::kKey:
    case State::kColon:
    case State::kAfterValue:
      return true;
    default:
      return false;
  }
}

namespace {

// Bytes that end the plain run of a string: the quote, a backslash, control
// characters and everything above ASCII.
constexpr std::array<bool, 256> kStringStops = [] {
  std::array<bool, 256> stops{};
  for (std::size_t c = 0; c < 256; ++c) stops[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  return stops;
}();

// Bytes that may go on a number: digits, '.', 'e' and 'E'.
constexpr std::array<bool, 256> kInNumber = [] {
  std::array<bool, 256> in{};
  for (std::size_t c = '0'; c <= '9'; ++c) in[c] = true;
  in['.'] = in['e'] = in['E'] = true;
  return in;
}();

constexpr bool IsSpace(unsigned char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

constexpr bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// Where the run of white space that starts at bytes[i] ends.
std::size_t SpaceRunEnd(const unsigned char* bytes, std::size_t i, std::size_t n) noexcept {
  while (i < n && IsSpace(bytes[i])) ++i;
  return i;
}

int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte as a message shows it.
std::string Shown(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (c >= 0x21 && c < 0x7F && c != '\'') return std::string("'") + static_cast<char>(c) + "'";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Where the plain run of a string that starts at bytes[i] ends: sixteen
// bytes at a time (eight without SSE2) while none is a quote, a backslash,
// a control character or above ASCII.
std::size_t PlainRunEnd(const unsigned char* bytes, std::size_t i, std::size_t n) noexcept {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  // A control character is its own unsigned minimum with 0x1F; a byte
  // above ASCII has its top bit set.
  const auto stopsIn = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                     _mm_cmpeq_epi8(_mm_min_epu8(block, lastControl), block));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(stops) | _mm_movemask_epi8(block));
  };
  // Thirty-two bytes a step: most keys and strings end in the first, so
  // the loop's exit is foreseen rather than guessed at sixteen bytes.
  for (; i + 32 <= n; i += 32) {
    const std::uint32_t mask = stopsIn(i) | stopsIn(i + 16) << 16;
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  if (i + 16 <= n) {
    const std::uint32_t mask = stopsIn(i);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    const std::uint64_t stops = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\'));
    if (stops != 0) return i + static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
  }
  while (i < n && !kStringStops[bytes[i]]) ++i;
  return i;
}

// Where the run of digits that starts at bytes[i] ends: sixteen bytes at
// a time with SSE2, else a byte at a time.
std::size_t DigitRunEnd(const unsigned char* bytes, std::size_t i, std::size_t n) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (; i + 16 <= n; i += 16) {
    const __m128i block =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), zero);
    // A digit less '0' is its own unsigned minimum with 9.
    const auto digits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, nine), block)));
    if (digits != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~digits));
  }
#endif
  while (i < n && IsDigit(bytes[i])) ++i;
  return i;
}

// Decodes the inside of a JSON string whose escapes are well-formed; false
// if one escapes half of a surrogate pair alone, which UTF-8 cannot carry.
bool DecodeEscapes(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t backslash = std::min(raw.find('\\', i), raw.size());
    out.append(raw.substr(i, backslash - i));
    if (backslash == raw.size()) break;
    const char kind = raw[backslash + 1];
    i = backslash + 2;
    switch (kind) {
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'u':
        break;
      default:  // " \ /
        out += kind;
        continue;
    }
    const auto hex4 = [&](std::size_t at) {
      char32_t value = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        value =
            value << 4 | static_cast<char32_t>(HexValue(static_cast<unsigned char>(raw[at + k])));
      }
      return value;
    };
    char32_t cp = hex4(i);
    i += 4;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 6 > raw.size() || raw[i] != '\\' || raw[i + 1] != 'u') return false;
      const char32_t low = hex4(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 6;
    }
    caseconv::utf8::Append(out, cp);
  }
  return true;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.substr(plain));
}

JsonKeyConverter::JsonKeyConverter(Conversion conversion, const KeyRules& rules, CacheSlots* cache,
                                   bool check)
    : conversion_(std::move(conversion)),
      prepared_(PreparedOf(conversion_)),
      rules_(rules),
      convertsEveryKey_(rules_.ConvertsEveryKey()),
      rootContext_(rules_.Root(nodes_)),
      cache_(cache != nullptr ? *cache : ownCache_),
      check_(check) {}

JsonKeyConverter::~JsonKeyConverter() = default;

void JsonKeyConverter::Restart() noexcept {
  state_ = State::kTop;
  open_.clear();
  keys_.Clear();
  contexts_.clear();
  escape_ = 0;
  continuations_ = 0;
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  key_.clear();
  keyEscaped_ = false;
  keyPlaced_ = false;
  literal_ = {};
  line_ = 1;
  lineStart_ = 0;
  held_.clear();
  heldRaw_.clear();
  released_ = false;
  bomMatched_ = 3;
}

NdjsonConverter::NdjsonConverter(Conversion conversion, const KeyRules& rules, CacheSlots* cache,
                                 bool check)
    : line_(std::move(conversion), rules, cache, check) {}

void NdjsonConverter::Placed() {
  for (Report& report : line_.TakeReports()) {
    report.line = lineNumber_;
    Add(std::move(report));
  }
}

void NdjsonConverter::EndLine(std::string& out) {
  if (!skipping_ && !line_.Finish(out)) {
    // Said as a line's end, not the input's.
    std::vector<Report> reports = line_.TakeReports();
    for (Report& report : reports) {
      if (report.detail == "the input ends inside a text")
        report.detail = "the line ends inside a text";
      report.line = lineNumber_;
      Add(std::move(report));
    }
  }
  line_.Restart();
  skipping_ = false;
  atLineStart_ = true;
  ++lineNumber_;
}

bool NdjsonConverter::Feed(std::string_view piece, std::string& out) {
  while (!piece.empty()) {
    const void* const newline = std::memchr(piece.data(), '\n', piece.size());
    const std::size_t end =
        newline == nullptr
            ? piece.size()
            : static_cast<std::size_t>(static_cast<const char*>(newline) - piece.data());
    const std::string_view part = piece.substr(0, end);
    if (!part.empty()) atLineStart_ = false;
    if (skipping_) {
      out.append(part);
    } else if (!line_.FeedLine(part, newline == nullptr ? part.size() : piece.size(), out)) {
      // A faulty line: what the line's converter gave back, then the rest
      // of the line as it was.
      skipping_ = true;
    }
    Placed();
    if (newline == nullptr) break;
    EndLine(out);
    out.push_back('\n');
    piece.remove_prefix(end + 1);
  }
  return true;
}

bool NdjsonConverter::Finish(std::string& out) {
  if (!atLineStart_) EndLine(out);
  return true;
}

void JsonKeyConverter::Place(std::string_view piece, std::size_t at, std::size_t& line,
                             std::size_t& column) {
  if (at < placedAt_) {
    placedAt_ = 0;
    placedLine_ = line_;
    placedStart_ = lineStart_;
  }
  for (std::size_t i = placedAt_; i < at;) {
    const void* nl = std::memchr(piece.data() + i, '\n', at - i);
    if (nl == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(nl) - piece.data()) + 1;
    ++placedLine_;
    placedStart_ = static_cast<std::int64_t>(i);
  }
  placedAt_ = at;
  line = placedLine_;
  column = static_cast<std::size_t>(static_cast<std::int64_t>(at) - placedStart_) + 1;
}

bool JsonKeyConverter::Fail(std::size_t line, std::size_t column, std::string detail) {
  Report report;
  report.kind = Report::Kind::kMalformed;
  report.line = line;
  report.column = column;
  report.detail = std::move(detail);
  Add(report);
  if (released_) {
    report.detail = "the faulty text began more than " + std::to_string(kHeldTextBytes >> 20) +
                    " MiB before, so its start is written converted";
    Add(std::move(report));
  }
  held_.clear();
  heldRaw_.clear();
  key_.clear();
  released_ = false;
  state_ = State::kFailed;
  return false;
}

void JsonKeyConverter::WriteKey(std::string_view key, std::string& out) {
  // Into `out` where it lies; escaped there in the rare case it must be.
  const std::size_t start = out.size();
  prepared_.AppendTo(out, key);
  const std::string_view written = std::string_view(out).substr(start);
  if (std::none_of(written.begin(), written.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
      })) {
    return;
  }
  scratch_.assign(written);
  out.resize(start);
  AppendEscaped(out, scratch_);
}

namespace {

// A key between quotes as JSON writes it (its escapes already there).
std::string QuotedAsWritten(std::string_view key) {
  // (Appended piece by piece: GCC 12 warns falsely on "\"" + std::string.)
  std::string text(1, '"');
  text.append(key).push_back('"');
  return text;
}

}  // namespace

void JsonKeyConverter::ReportCollision(std::string_view original, std::string_view written,
                                       std::string_view piece, std::size_t at) {
  Report collision;
  collision.kind = Report::Kind::kCollision;
  if (keyPlaced_) {
    collision.line = keyLine_;
    collision.column = keyColumn_;
  } else {
    Place(piece, at, collision.line, collision.column);
  }
  collision.first = QuotedAsWritten(earlier_);
  collision.second = QuotedAsWritten(original);
  collision.result = QuotedAsWritten(written);
  Add(std::move(collision));
}

inline void JsonKeyConverter::RecordKey(std::string_view raw, std::string_view written,
                                        std::uint64_t hash, bool kept, std::string_view piece,
                                        std::size_t at) {
  if (written.size() > KeySet::kLongBytes) {
    RecordLongKey(raw, written, kept, piece, at);
    return;
  }
  // The key's own canonical form: two spellings of one key are one key.
  std::string_view original = raw;
  if (keyEscaped_) {
    canonical_.clear();
    AppendEscaped(canonical_, decoded_);
    original = canonical_;
  }
  if (!keys_.Record(original, written, hash, earlier_)) {
    ReportCollision(original, written, piece, at);
  }
  if (check_ && written != original) ReportNotInStyle(original, written, piece, at);
}

void JsonKeyConverter::ReportNotInStyle(std::string_view original, std::string_view written,
                                        std::string_view piece, std::size_t at) {
  // Keys are shown as JSON writes them, already escaped.
  Report report = NotInStyle("key", QuotedAsWritten(original), QuotedAsWritten(written));
  if (keyPlaced_) {
    report.line = keyLine_;
    report.column = keyColumn_;
  } else {
    Place(piece, at, report.line, report.column);
  }
  Add(std::move(report));
}

void JsonKeyConverter::RecordLongKey(std::string_view raw, std::string_view written, bool kept,
                                     std::string_view piece, std::size_t at) {
  // The key's decoded form is taken over, not copied: the key costs the
  // bytes it was read in, its output and nothing more.
  std::string decoded;
  if (keyEscaped_) {
    decoded = std::move(decoded_);
    std::string().swap(key_);
  } else if (raw.data() == key_.data()) {
    decoded = std::move(key_);
  } else {
    decoded.assign(raw);
  }
  decoded_.clear();
  key_.clear();
  const auto canonical = [](std::string_view key) {
    std::string text;
    AppendEscaped(text, key);
    return text;
  };
  if (check_ && !kept) {
    const std::string original = canonical(decoded);
    if (written != original) ReportNotInStyle(original, written, piece, at);
  }
  const auto remake = [this](std::string_view key, bool keptAsIs, std::string& into) {
    into.clear();
    if (keptAsIs) {
      AppendEscaped(into, key);
    } else {
      WriteKey(key, into);
    }
  };
  if (!keys_.RecordLong(decoded, written, kept, remake, earlier_)) {
    earlier_ = canonical(earlier_);
    ReportCollision(canonical(decoded), written, piece, at);
  }
  // Its bytes stay with the key set, and the next long key grows anew.
  std::string().swap(scratch_);
}

bool JsonKeyConverter::KeptByRules(std::string_view lead, std::string_view raw,
                                   std::string_view decoded, std::string_view piece, std::size_t at,
                                   std::string& out) {
  const KeyContext& context = contexts_.back();
  const bool keepsAll = CompiledRules::KeepsKeys(context);
  if (keepsAll) {
    // Past the depth or under a stop path: every key here is as it was, and
    // two of them cannot become one.
    valueContext_ = context;
  } else {
    valueContext_ = rules_.AfterKey(context, decoded, nodes_);
    if (!rules_.Excluded(decoded)) return false;
  }
  out += lead;
  const std::size_t start = out.size();
  if (keyEscaped_) {
    AppendEscaped(out, decoded);
  } else {
    out += raw;
  }
  if (!keepsAll) {
    // An excluded key still takes its name: another that becomes it collides.
    const std::string_view written = std::string_view(out).substr(start);
    RecordKey(raw, written, QuickHash(written), true, piece, at);
  }
  return true;
}

[[gnu::always_inline]] inline void JsonKeyConverter::OpenContainer(char kind) {
  open_.push_back(kind);
  if (kind == 'o') keys_.Open();
  if (convertsEveryKey_) return;
  // What a container stands in: the value of the last key, an element of
  // the array that holds it, or the root.
  const KeyContext outer = open_.size() == 1                ? rootContext_
                           : open_[open_.size() - 2] == 'o' ? valueContext_
                                                            : contexts_.back();
  contexts_.push_back(kind == 'o' ? rules_.InObject(outer) : outer);
}

[[gnu::always_inline]] inline void JsonKeyConverter::CloseContainer() noexcept {
  if (open_.back() == 'o') keys_.Close();
  open_.pop_back();
  if (!convertsEveryKey_) contexts_.pop_back();
}

void JsonKeyConverter::EndKey(std::string_view lead, std::string_view raw, std::string_view piece,
                              std::size_t at, std::string& out) {
  // With escapes, decoded_ holds the key decoded (the caller checked it).
  const std::string_view decoded = keyEscaped_ ? std::string_view(decoded_) : raw;
  if (!convertsEveryKey_ && KeptByRules(lead, raw, decoded, piece, at, out)) return;
  if (keyEscaped_ || raw.size() > CacheSlots::kKeyBytes) {
    out += lead;
    const std::size_t start = out.size();
    WriteKey(decoded, out);
    const std::string_view written = std::string_view(out).substr(start);
    RecordKey(raw, written, QuickHash(written), false, piece, at);
    return;
  }
  const std::uint64_t keyHash = QuickHash(raw);
  CacheSlots::Slot* const set = cache_.SetOf(keyHash);
  const auto holds = [&](const CacheSlots::Slot& cached) {
    return cached.used && cached.rawSize == raw.size() &&
           SameBytes(cached.bytes, raw.data(), raw.size());
  };
  CacheSlots::Slot* slot = holds(set[0]) ? &set[0] : holds(set[1]) ? &set[1] : nullptr;
  if (slot != nullptr) {
    // What came before the key and its written form, in one step.
    const std::string_view written = slot->Written();
    caseconv::base::AppendWritten(out, lead.size() + written.size(), [&](char* begin, char*) {
      CopyBytes(begin, lead.data(), lead.size());
      CopyBytes(begin + lead.size(), written.data(), written.size());
      return begin + lead.size() + written.size();
    });
    RecordKey(raw, written, slot->writtenHash, false, piece, at);
    return;
  }
  out += lead;
  const std::size_t start = out.size();
  WriteKey(raw, out);
  const std::string_view written = std::string_view(out).substr(start);
  const std::uint64_t hash = QuickHash(written);
  slot = !set[0].used ? &set[0] : !set[1].used ? &set[1] : &set[(keyHash >> 32) & 1];
  cache_.Fill(slot, keyHash, raw, written, hash);
  RecordKey(raw, written, hash, false, piece, at);
}

[[gnu::always_inline]] inline bool JsonKeyConverter::EndCachedKey(std::string_view lead,
                                                                  std::string_view raw,
                                                                  std::string_view piece,
                                                                  std::size_t at,
                                                                  std::string& out) {
  // Words of the key past its end are read (kWordsBytes of them lie in
  // kPaddedBytes), and those of the slot past its written form: both stay
  // in bounds for a written form this long.
  static_assert(kWordsBytes <= kPaddedBytes &&
                kWordsBytes + kCachedWrittenBytes + 31 <=
                    CacheSlots::kKeyBytes + CacheSlots::kWrittenBytes);
  if (!convertsEveryKey_ || check_ || raw.size() > kWordsBytes) return false;
  const std::uint64_t keyHash = QuickHashOfWords(raw.data(), raw.size());
  CacheSlots::Slot* const set = cache_.SetOf(keyHash);
  const CacheSlots::Slot* const slot = cache_.TaggedIn(set, keyHash);
  if (slot == nullptr || !slot->used || slot->rawSize != raw.size() ||
      !SameWords(slot->bytes, raw.data(), raw.size()) || slot->writtenSize > kCachedWrittenBytes) {
    return false;
  }
  const std::string_view written = slot->Written();
  // What came before the key and its written form, a word run each (the
  // lead's last words read into the key).
  caseconv::base::AppendWritten(out, lead.size() + written.size() + 32, [&](char* begin, char*) {
    CopyWords(begin, lead.data(), lead.size());
    CopyWords(begin + lead.size(), written.data(), written.size());
    return begin + lead.size() + written.size();
  });
  if (!keys_.RecordPadded(raw, written, slot->writtenHash, earlier_)) {
    ReportCollision(raw, written, piece, at);
  }
  return true;
}

// A key's opening quote at piece[i]: it and what came before it are
// copied with the key, at its end.
[[gnu::always_inline]] inline void JsonKeyConverter::BeginKey(std::size_t& i, std::size_t& keyFrom,
                                                              State& state) noexcept {
  ++i;
  keyFrom = i;
  key_.clear();
  keyEscaped_ = false;
  keyPlaced_ = false;
  keyStart_ = i - 1;
  state = State::kKeyString;
}

// A function of its own, its place in locals written back where it stops:
// inside FeedLine, beside the byte-at-a-time reader's state, the loop
// gained nothing from having its writes inline; here it runs 4-5 % faster
// with them.
bool JsonKeyConverter::ReadCompact(std::string_view piece, std::size_t readable, Cursor& at,
                                   std::string& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t i = at.i;
  std::size_t copyFrom = at.copyFrom;
  std::size_t keyFrom = at.keyFrom;
  State state = at.state;
  // The loop, whose every way out leads to the one write-back below.
  const auto read = [&]() __attribute__((always_inline)) {
    // Tokens that start this far before the readable bytes end are read
    // here, and a key's bytes may be loaded whole. Past a line's end lies
    // its newline, which no token takes and every scan stops at: the loop
    // reads a line's last tokens too, and none past its end.
    constexpr std::size_t kMargin = kPaddedBytes;
    for (;;) {
      // A key's first byte: state kKeyString, its quote at keyStart_. Every
      // scan stops by `limit`, past which kMargin / 2 bytes still lie.
      if (readable - i < kMargin) return false;
      const std::size_t limit = readable - kMargin / 2;
      const std::size_t keyEnd = PlainRunEnd(bytes, i, limit);
      if (bytes[keyEnd] != '"') return false;
      const std::string_view lead(piece.data() + copyFrom, keyFrom - copyFrom);
      const std::string_view raw(piece.data() + keyFrom, keyEnd - keyFrom);
      if (!EndCachedKey(lead, raw, piece, keyStart_, out)) {
        EndKey(lead, raw, piece, keyStart_, out);
      }
      copyFrom = keyEnd;
      i = keyEnd + 1;
      state = State::kColon;
      if (bytes[i] != ':') return false;
      ++i;
      state = State::kValue;
      // A value's first byte at bytes[i]; the loop leaves with state kValue
      // (or kValueOrEnd) where it does not read the value whole.
      for (;;) {
        if (readable - i < kMargin) return false;
        const std::size_t valueLimit = readable - kMargin / 2;
        const unsigned char c = bytes[i];
        std::size_t end = i;  // past the value, where it is read whole
        if (c == '"') {
          end = PlainRunEnd(bytes, i + 1, valueLimit);
          if (bytes[end] != '"') return false;
          ++end;
        } else if (c == '-' || IsDigit(c)) {
          end += c == '-' ? 1 : 0;
          if (bytes[end] == '0') {
            ++end;
          } else if (bytes[end] >= '1' && bytes[end] <= '9') {
            end = DigitRunEnd(bytes, end + 1, valueLimit);
          } else {
            return false;
          }
          if (bytes[end] == '.' && IsDigit(bytes[end + 1])) {
            end = DigitRunEnd(bytes, end + 2, valueLimit);
          }
          if (bytes[end] == 'e' || bytes[end] == 'E') {
            const std::size_t sign = bytes[end + 1] == '+' || bytes[end + 1] == '-' ? 1 : 0;
            if (!IsDigit(bytes[end + 1 + sign])) return false;
            end = DigitRunEnd(bytes, end + 2 + sign, valueLimit);
          }
          // One that runs to the limit, or goes on as no number may (one
          // test: a number's tail is any of several bytes, in no order a
          // predictor learns).
          if ((end >= valueLimit) | kInNumber[bytes[end]]) return false;
        } else if (c == 't' || c == 'f' || c == 'n') {
          const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
          if (std::memcmp(bytes + i, word.data(), word.size()) != 0) return false;
          end += word.size();
        } else if ((c == '{' && bytes[i + 1] == '}') || (c == '[' && bytes[i + 1] == ']')) {
          end += 2;  // empty: it opens nothing that lasts
        } else if (c == '{') {
          OpenContainer('o');
          state = State::kKeyOrEnd;
          ++i;
          if (bytes[i] != '"') return false;
          BeginKey(i, keyFrom, state);
          break;
        } else if (c == '[') {
          OpenContainer('a');
          state = State::kValueOrEnd;
          ++i;
          continue;
        } else {
          return false;
        }
        i = end;
        // A value ended: the ends of the containers that close here, then a
        // ',' and the next key or value.
        while (!open_.empty()) {
          state = State::kAfterValue;
          if (readable - i < kMargin / 2) return false;
          // '}' for an object ('o' has bit 1 set, 'a' not), ']' for an
          // array, without a branch on which.
          const auto closer = static_cast<unsigned char>(']' + ((open_.back() & 2) << 4));
          if (bytes[i] != closer) break;
          CloseContainer();
          ++i;
        }
        if (open_.empty()) return true;
        if (bytes[i] != ',') return false;
        ++i;
        if (open_.back() == 'o') {
          state = State::kKey;
          if (bytes[i] != '"') return false;
          BeginKey(i, keyFrom, state);
          break;
        }
        state = State::kValue;
      }
    }
  };
  const bool textEnded = read();
  at = {i, copyFrom, keyFrom, state};
  return textEnded;
}

bool JsonKeyConverter::Feed(std::string_view piece, std::string& out) {
  return FeedLine(piece, piece.size(), out);
}

bool JsonKeyConverter::FeedLine(std::string_view piece, std::size_t readable, std::string& out) {
  if (state_ == State::kFailed) return false;
  // The state in a local, so the loop keeps it in a register; written back
  // wherever the loop ends.
  State state = state_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t n = piece.size();
  // piece[copyFrom, i) is still to be copied to out; in a key, only
  // piece[copyFrom, keyFrom) is (up to its opening quote), and
  // piece[keyFrom, i) holds the key's bytes so far.
  std::size_t copyFrom = 0;
  std::size_t keyFrom = 0;
  std::size_t i = 0;
  placedAt_ = 0;
  placedLine_ = line_;
  placedStart_ = lineStart_;
  // The text in progress: where its bytes start in the piece and its output
  // in `out`, when it started in this piece; else it goes on from an
  // earlier one, whose output (unless let go of) is held_ and goes before
  // this piece's at outStart once the text ends.
  const std::size_t outStart = out.size();
  const std::size_t keyCarried = state_ == State::kKeyString ? key_.size() : 0;
  bool textHere = false;
  std::size_t textIn = 0;
  std::size_t textOut = outStart;
  // In a key: what came before it, up to its opening quote, is copied.
  const auto copyLead = [&]() { out.append(piece.substr(copyFrom, keyFrom - copyFrom)); };
  // A fault: the whole texts before stay converted; the faulty text, and
  // the rest of the piece, are written as they were.
  const auto failPlaced = [&](std::size_t line, std::size_t column, std::string message) {
    if (state == State::kTop || state == State::kAfterTop) {
      out.append(piece.substr(copyFrom));
    } else if (textHere) {
      out.resize(textOut);
      out.append(piece.substr(textIn));
    } else {
      out.resize(outStart);
      out.append(released_ ? std::string_view(key_).substr(0, keyCarried)
                           : std::string_view(heldRaw_));
      out.append(piece);
    }
    state_ = state;
    return Fail(line, column, std::move(message));
  };
  const auto fail = [&](std::size_t at, std::string message) {
    std::size_t line = 0;
    std::size_t column = 0;
    Place(piece, at, line, column);
    return failPlaced(line, column, std::move(message));
  };
  const auto unexpected = [&](std::size_t at) {
    return fail(at, "unexpected " + Shown(bytes[at]));
  };
  // A text starts at piece[i]: what came before it is copied now, so that
  // its output starts at textOut.
  const auto startText = [&]() {
    out.append(piece.substr(copyFrom, i - copyFrom));
    copyFrom = i;
    textHere = true;
    textIn = i;
    textOut = out.size();
  };
  // A text ended: one that began in an earlier piece gets its held output
  // back before this piece's.
  const auto endText = [&]() {
    if (!held_.empty()) out.insert(outStart, held_);
    held_.clear();
    heldRaw_.clear();
    released_ = false;
    textHere = false;
  };
  // A value ended: what may follow depends on what holds it.
  const auto valueDone = [&]() __attribute__((always_inline)) {
    if (open_.empty()) {
      state = State::kAfterTop;
      endText();
    } else {
      state = State::kAfterValue;
    }
  };
  // true, false or null from piece[i]: read at once where it lies whole in
  // the piece (i at its last letter), else a letter at a time.
  const auto startLiteral = [&](std::string_view word) __attribute__((always_inline)) {
    if (n - i >= word.size() && std::memcmp(bytes + i, word.data(), word.size()) == 0) {
      i += word.size() - 1;
      valueDone();
    } else {
      literal_ = word.substr(1);
      state = State::kLiteral;
    }
  };
  // The start of a value at piece[i]; false if none starts there.
  const auto startValue = [&](unsigned char c) __attribute__((always_inline)) {
    switch (c) {
      case '"':
        state = State::kString;
        break;
      case '{':
        OpenContainer('o');
        state = State::kKeyOrEnd;
        break;
      case '[':
        OpenContainer('a');
        state = State::kValueOrEnd;
        break;
      case '-':
        state = State::kMinus;
        break;
      case '0':
        state = State::kZero;
        break;
      case 't':
        startLiteral("true");
        break;
      case 'f':
        startLiteral("false");
        break;
      case 'n':
        startLiteral("null");
        break;
      default:
        if (c < '1' || c > '9') return false;
        state = State::kInteger;
    }
    return true;
  };
  // A key's opening quote at piece[i]: it and what came before it are
  // copied with the key, at its end.
  const auto beginKey = [&]() __attribute__((always_inline)) { BeginKey(i, keyFrom, state); };
  // Compact JSON goes from a value's end to the next key or value without
  // a trip round the loop: a ',' right after it, and what follows that.
  const auto afterValue = [&]() __attribute__((always_inline)) {
    if (state != State::kAfterValue || i >= n || bytes[i] != ',') return;
    ++i;
    if (open_.back() == 'o') {
      state = State::kKey;
      if (i < n && bytes[i] == '"') beginKey();
    } else {
      state = State::kValue;
      if (i < n && startValue(bytes[i])) ++i;
    }
  };
  const auto close = [&]() __attribute__((always_inline)) {
    CloseContainer();
    valueDone();
  };
  // A string's content from piece[i]: stops at its closing quote (returns
  // true, i at the quote) or the piece's end (true, i == n); false on a
  // fault (the failure recorded).
  const auto scanString = [&](bool key) __attribute__((always_inline)) {
    while (i < n) {
      if (continuations_ != 0) {
        const unsigned char c = bytes[i];
        if (c < nextLow_ || c > nextHigh_) return fail(i, "invalid UTF-8");
        nextLow_ = 0x80;
        nextHigh_ = 0xBF;
        --continuations_;
        ++i;
        continue;
      }
      if (escape_ != 0) {
        const unsigned char c = bytes[i];
        if (escape_ == 1) {
          if (c == 'u') {
            escape_ = 5;
          } else if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' ||
                     c == 'r' || c == 't') {
            escape_ = 0;
          } else {
            return fail(i, "invalid escape " + Shown(c));
          }
        } else {
          if (HexValue(c) < 0) return fail(i, "invalid \\u escape: " + Shown(c));
          escape_ = escape_ == 2 ? 0 : escape_ - 1;
        }
        ++i;
        continue;
      }
      i = PlainRunEnd(bytes, i, n);
      if (i == n) return true;
      const unsigned char c = bytes[i];
      if (c == '"') return true;
      if (c == '\\') {
        escape_ = 1;
        keyEscaped_ = keyEscaped_ || key;
      } else if (c < 0x20) {
        return fail(i, "control character " + Shown(c) + " in a string");
      } else if (c >= 0xC2 && c <= 0xDF) {
        continuations_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        continuations_ = 2;
        nextLow_ = c == 0xE0 ? 0xA0 : 0x80;
        nextHigh_ = c == 0xED ? 0x9F : 0xBF;
      } else if (c >= 0xF0 && c <= 0xF4) {
        continuations_ = 3;
        nextLow_ = c == 0xF0 ? 0x90 : 0x80;
        nextHigh_ = c == 0xF4 ? 0x8F : 0xBF;
      } else {
        return fail(i, "invalid UTF-8");
      }
      ++i;
    }
    return true;
  };

  // Compact JSON in the middle of a piece, from a key's first byte on:
  // keys, values and the punctuation between them are read in one loop,
  // each token where it lies whole, with no trip through the state switch.
  // It reads only what is plainly well-formed (no white space, escape,
  // byte above ASCII or control character, and every token ending well
  // before the readable bytes do) and stops at a token's start, in the
  // state the loop below would be in there, for it to read the rest: the
  // faults, and where they are, stay the loop's.
  // The token loop, from a key's first byte. A text that ends in it may be
  // followed by the next one's first key, a line on (a sequence of texts,
  // one to a line; a line's own newline is past its end): it goes on there.
  const auto readCompact = [&]() {
    for (;;) {
      Cursor at{i, copyFrom, keyFrom, state};
      const bool textEnded = ReadCompact(piece, readable, at, out);
      i = at.i;
      copyFrom = at.copyFrom;
      keyFrom = at.keyFrom;
      state = at.state;
      if (!textEnded) return;
      valueDone();
      if (readable - i < kPaddedBytes || i >= n || bytes[i] != '\n' || bytes[i + 1] != '{' ||
          bytes[i + 2] != '"') {
        return;
      }
      ++i;
      state = State::kTop;
      startText();
      OpenContainer('o');
      ++i;
      beginKey();
    }
  };

  // A UTF-8 byte order mark at the very start, which spreadsheets and
  // editors write, is copied and read past.
  while (bomMatched_ < 3 && i < n) {
    if (bytes[i] != kByteOrderMark[bomMatched_]) {
      if (bomMatched_ != 0) return fail(i, "a byte order mark cut short");
      bomMatched_ = 3;
      break;
    }
    ++bomMatched_;
    ++i;
  }
  while (i < n) {
    const unsigned char c = bytes[i];
    // White space between tokens, a run of it on every line of indented
    // text: read past at once, not a trip round the loop a byte.
    if (IsSpace(c) && SkipsSpace(state)) {
      i = SpaceRunEnd(bytes, i + 1, n);
      continue;
    }
    // Below, in the states between tokens, c is not white space.
    switch (state) {
      case State::kTop:
        startText();
        if (!startValue(c)) return unexpected(i);
        ++i;
        break;
      case State::kAfterTop:
        if (!IsSpace(c)) return fail(i, "texts must be separated by white space");
        state = State::kTop;
        ++i;
        break;
      case State::kValue:
      case State::kValueOrEnd:
        if (c == ']' && state == State::kValueOrEnd) {
          close();
        } else if (!startValue(c)) {
          return unexpected(i);
        }
        ++i;
        break;
      case State::kKeyOrEnd:
      case State::kKey:
        if (c == '}' && state == State::kKeyOrEnd) {
          close();
          ++i;
        } else if (c == '"') {
          beginKey();
        } else {
          return fail(i, c == '}' ? "a ',' before '}'" : "expected a key, found " + Shown(c));
        }
        break;
      case State::kKeyString: {
        if (i == keyFrom && key_.empty() && !keyPlaced_) {
          readCompact();
          if (state != State::kKeyString || i != keyFrom) break;
        }
        if (!scanString(true)) return false;
        if (i == n) break;
        // A key read in one piece is used where it lies.
        std::string_view raw(piece.data() + keyFrom, i - keyFrom);
        if (!key_.empty()) {
          key_.append(raw);
          raw = key_;
        }
        const std::string_view lead(piece.data() + copyFrom, keyFrom - copyFrom);
        if (keyEscaped_ && !DecodeEscapes(raw, decoded_)) {
          std::size_t line = keyLine_;
          std::size_t column = keyColumn_;
          if (!keyPlaced_) Place(piece, keyStart_, line, column);
          return failPlaced(line, column,
                            "a key holds half a surrogate pair, which UTF-8 cannot carry");
        }
        EndKey(lead, raw, piece, keyPlaced_ ? 0 : keyStart_, out);
        copyFrom = i;  // the closing quote
        ++i;
        state = State::kColon;
        // Compact JSON: the colon and the value's first byte right here.
        if (i < n && bytes[i] == ':') {
          ++i;
          state = State::kValue;
          if (i < n && startValue(bytes[i])) ++i;
        }
        break;
      }
      case State::kColon:
        if (c == ':') {
          state = State::kValue;
          ++i;
        } else {
          return fail(i, "expected ':' after a key, found " + Shown(c));
        }
        break;
      case State::kAfterValue:
        if (c == ',') {
          state = open_.back() == 'o' ? State::kKey : State::kValue;
          ++i;
        } else if ((c == ']' && open_.back() == 'a') || (c == '}' && open_.back() == 'o')) {
          close();
          ++i;
          afterValue();
        } else {
          return unexpected(i);
        }
        break;
      case State::kString:
        if (!scanString(false)) return false;
        if (i < n) {
          ++i;
          valueDone();
          afterValue();
        }
        break;
      case State::kMinus:
        if (c == '0') {
          state = State::kZero;
        } else if (c >= '1' && c <= '9') {
          state = State::kInteger;
        } else {
          return fail(i, "a digit must follow '-'");
        }
        ++i;
        break;
      case State::kInteger:
        i = DigitRunEnd(bytes, i, n);
        if (i == n) break;
        [[fallthrough]];
      case State::kZero:
        if (bytes[i] == '.') {
          state = State::kPoint;
          ++i;
        } else if (bytes[i] == 'e' || bytes[i] == 'E') {
          state = State::kExponent;
          ++i;
        } else if (IsDigit(bytes[i])) {
          return fail(i, "a number does not start with 0 and another digit");
        } else {
          valueDone();  // the byte is read again in the new state
          afterValue();
        }
        break;
      case State::kPoint:
        if (!IsDigit(c)) return fail(i, "a digit must follow '.'");
        state = State::kFraction;
        ++i;
        break;
      case State::kFraction:
        i = DigitRunEnd(bytes, i, n);
        if (i == n) break;
        if (bytes[i] == 'e' || bytes[i] == 'E') {
          state = State::kExponent;
          ++i;
        } else {
          valueDone();
          afterValue();
        }
        break;
      case State::kExponent:
        if (c == '+' || c == '-') {
          state = State::kExponentSign;
        } else if (IsDigit(c)) {
          state = State::kExponentDigits;
        } else {
          return fail(i, "a digit must follow the exponent's 'e'");
        }
        ++i;
        break;
      case State::kExponentSign:
        if (!IsDigit(c)) return fail(i, "a digit must follow the exponent's sign");
        state = State::kExponentDigits;
        ++i;
        break;
      case State::kExponentDigits:
        i = DigitRunEnd(bytes, i, n);
        if (i < n) {
          valueDone();
          afterValue();
        }
        break;
      case State::kLiteral:
        if (c != static_cast<unsigned char>(literal_.front())) return unexpected(i);
        literal_.remove_prefix(1);
        if (literal_.empty()) valueDone();
        ++i;
        break;
      case State::kFailed:
        return false;
    }
  }
  if (state == State::kKeyString) {
    copyLead();
    key_.append(piece.substr(keyFrom));
    if (!keyPlaced_) {
      Place(piece, keyStart_, keyLine_, keyColumn_);
      keyPlaced_ = true;
    }
  } else {
    out.append(piece.substr(copyFrom));
  }
  if (state != State::kTop && state != State::kAfterTop) {
    // A text goes on into the next piece: its output here is held with its
    // bytes as they were, so that a fault can give it back whole; one that
    // grows past kHeldTextBytes is let go of and streams.
    const std::size_t from = textHere ? textOut : outStart;
    const std::size_t rawFrom = textHere ? textIn : 0;
    if (!released_) {
      if (held_.size() + heldRaw_.size() + (out.size() - from) + (n - rawFrom) > kHeldTextBytes) {
        if (!held_.empty()) out.insert(outStart, held_);
        std::string().swap(held_);
        std::string().swap(heldRaw_);
        released_ = true;
      } else {
        held_.append(out, from);
        out.resize(from);
        heldRaw_.append(piece.substr(rawFrom));
      }
    }
  }
  state_ = state;
  // Where the next piece starts, in lines.
  std::size_t line = 0;
  std::size_t column = 0;
  Place(piece, n, line, column);
  line_ = line;
  lineStart_ = -static_cast<std::int64_t>(column - 1);
  return true;
}

bool JsonKeyConverter::AtBoundary() const noexcept { return state_ == State::kTop; }

bool JsonKeyConverter::Finish(std::string& out) {
  // The input was the start of a byte order mark only (already written).
  if (bomMatched_ != 0 && bomMatched_ < 3)
    return Fail(1, bomMatched_ + 1, "a byte order mark cut short");
  switch (state_) {
    case State::kFailed:
      return false;
    case State::kTop:
    case State::kAfterTop:
      return true;
    case State::kZero:
    case State::kInteger:
    case State::kFraction:
    case State::kExponentDigits:
      if (!open_.empty()) break;
      // A number ends the text, and the input.
      out += held_;
      held_.clear();
      heldRaw_.clear();
      return true;
    default:
      break;
  }
  // The text cut short, as it was.
  if (!released_) {
    out += heldRaw_;
  } else if (state_ == State::kKeyString) {
    out += key_;
  }
  return Fail(line_, static_cast<std::size_t>(-lineStart_) + 1, "the input ends inside a text");
}

}  // namespace formats::internal
