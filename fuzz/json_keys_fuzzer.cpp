// Differential fuzz target for the JSON keys converter: on arbitrary bytes,
// it must accept exactly what a plain recursive parser written here accepts,
// and then write every byte that is not a key as it was and every key as the
// conversion gives it; its output must be JSON again. The input is fed in
// two pieces, cut where its first byte says, and must convert as it does in
// small pieces and, from any boundary the converter says it stands at, as a
// new converter does (fuzz/stream_contract.hpp); the byte's top bits choose
// key rules and NDJSON, under which only that contract is checked.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "formats/formats.hpp"
#include "fuzz/stream_contract.hpp"
#include "styles/styles.hpp"

namespace {

constexpr std::size_t kMaxInput = 16 * 1024;
constexpr std::size_t kMaxDepth = 4096;

using fuzz_support::Require;

// The plain parser: a JSON text sequence, written out with each key
// replaced by convert(decoded key), escaped as little as JSON allows.
class Oracle {
 public:
  Oracle(std::string_view text, const formats::Conversion& conversion)
      : text_(text), conversion_(conversion) {}

  // The expected output, or nothing if the text is not a JSON sequence (or
  // nests deeper than the oracle follows).
  std::optional<std::string> Run() {
    // A byte order mark at the start is copied.
    if (text_.substr(0, 3) == "\xef\xbb\xbf") {
      out_.append(text_.substr(0, 3));
      at_ = 3;
    }
    SkipSpace();
    while (at_ < text_.size()) {
      const std::size_t textAt = at_;
      const std::size_t outAt = out_.size();
      // What a fault gives: the whole texts before, converted, then the
      // rest of the input as it was from the faulty text on.
      const auto fault = [&] {
        given = out_.substr(0, outAt);
        given.append(text_.substr(textAt));
        return std::nullopt;
      };
      if (!Value(0)) return fault();
      if (at_ < text_.size() && !IsSpace(text_[at_])) {
        // Texts must be separated: this one stands, the rest is as it was.
        given = out_;
        given.append(text_.substr(at_));
        return std::nullopt;
      }
      SkipSpace();
    }
    return out_;
  }

  bool tooDeep = false;
  // When Run gives nothing: the output a fault gives.
  std::string given;

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) out_ += text_[at_++];
  }
  bool Take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    out_ += text_[at_++];
    return true;
  }
  bool Digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') out_ += text_[at_++];
    return at_ > from;
  }
  bool Number() {
    (void)Take('-');
    if (Take('0')) {
      if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') return false;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) (void)Take('-');
      if (!Digits()) return false;
    }
    return true;
  }
  // A string's inside, decoded into `decoded` (false on a lone surrogate
  // escape when `key`); the raw bytes are appended when `copy`.
  bool String(bool key, std::string& decoded, bool copy) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    if (copy) out_ += '"';
    for (;;) {
      if (at_ >= text_.size()) return false;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        if (copy) out_ += '"';
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ + 1 >= text_.size()) return false;
        const char kind = text_[at_ + 1];
        const std::string_view simple = "\"\\/bfnrt";
        const std::string_view meaning = "\"\\/\b\f\n\r\t";
        if (const auto k = simple.find(kind); k != std::string_view::npos) {
          decoded += meaning[k];
          if (copy) out_.append(text_.substr(at_, 2));
          at_ += 2;
          continue;
        }
        if (kind != 'u') return false;
        const auto hex = [&](std::size_t from, char32_t& value) {
          if (from + 4 > text_.size()) return false;
          value = 0;
          for (std::size_t k = 0; k < 4; ++k) {
            const char h = text_[from + k];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + static_cast<char32_t>(digit);
          }
          return true;
        };
        char32_t cp = 0;
        if (!hex(at_ + 2, cp)) return false;
        std::size_t width = 6;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          char32_t low = 0;
          if (at_ + 8 <= text_.size() && text_[at_ + 6] == '\\' && text_[at_ + 7] == 'u' &&
              hex(at_ + 8, low) && low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            width = 12;
          } else if (key) {
            decoded.clear();
            loneSurrogate_ = true;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF && key) {
          loneSurrogate_ = true;
        }
        if (!loneSurrogate_) caseconv::utf8::Append(decoded, cp);
        if (copy) out_.append(text_.substr(at_, width));
        at_ += width;
        continue;
      }
      const auto one = caseconv::utf8::DecodeAt(text_, at_);
      if (one.codePoint == caseconv::utf8::kReplacement && one.width != 3) return false;
      decoded.append(text_.substr(at_, one.width));
      if (copy) out_.append(text_.substr(at_, one.width));
      at_ += one.width;
    }
  }
  bool Value(std::size_t depth) {
    if (depth > kMaxDepth) {
      tooDeep = true;
      return false;
    }
    SkipSpace();
    if (at_ >= text_.size()) return false;
    std::string ignored;
    switch (text_[at_]) {
      case '"':
        return String(false, ignored, true);
      case '[':
        Take('[');
        SkipSpace();
        if (Take(']')) return true;
        for (;;) {
          if (!Value(depth + 1)) return false;
          SkipSpace();
          if (Take(']')) return true;
          if (!Take(',')) return false;
        }
      case '{':
        Take('{');
        SkipSpace();
        if (Take('}')) return true;
        for (;;) {
          SkipSpace();
          std::string decoded;
          const std::size_t keyAt = out_.size();
          if (!String(true, decoded, true) || loneSurrogate_) return false;
          // The key as the library converts it, escaped as little as JSON
          // allows, in place of its raw bytes.
          std::string converted;
          conversion_.AppendTo(converted, decoded);
          std::string escaped = "\"";
          for (const char c : converted) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
              escaped += '\\';
              escaped += c;
            } else if (byte < 0x20) {
              static constexpr char kShort[] = "btnvfr";
              if (byte >= 8 && byte <= 13 && byte != 11) {
                escaped += '\\';
                escaped += kShort[byte - 8];
              } else {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
                escaped += buffer;
              }
            } else {
              escaped += c;
            }
          }
          escaped += '"';
          out_.replace(keyAt, std::string::npos, escaped);
          SkipSpace();
          if (!Take(':')) return false;
          if (!Value(depth + 1)) return false;
          SkipSpace();
          if (Take('}')) return true;
          if (!Take(',')) return false;
        }
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return Number();
    }
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    out_.append(word);
    at_ += word.size();
    return true;
  }

  std::string_view text_;
  const formats::Conversion& conversion_;
  std::size_t at_ = 0;
  std::string out_;
  bool loneSurrogate_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const auto control = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned which = control % 19;
  const formats::Named named =
      which < 16    ? formats::Named{formats::Kind::kWords, static_cast<styles::Style>(which)}
      : which == 16 ? formats::Named{formats::Kind::kStudly}
      : which == 17 ? formats::Named{formats::Kind::kUCWords}
                    : formats::Named{formats::Kind::kLCFirst};
  const formats::Conversion conversion(named, {}, formats::Use::kKeys);
  // Rules from the control byte's top bits; the oracle knows none of them.
  formats::JsonKeys format;
  const unsigned rules = control >> 6;
  if (rules == 1) format.rules.depth = 2;
  if (rules == 2) format.rules.exclude = {"a*", "[!x]?", "\\*"};
  if (rules == 3) format.rules.stopPaths = {"*.b", "a", "c.*.d"};
  format.ndjson = (control & 0x20) != 0;

  const std::size_t cut = input.empty() ? 0 : (control * 131u) % (input.size() + 1);
  const fuzz_support::Fed whole =
      fuzz_support::FedInPieces(conversion, format, input, {cut, input.size()});
  fuzz_support::RequireStreamContract(conversion, format, input, 1 + control % 29, whole);
  if (rules != 0 || format.ndjson) return 0;

  Oracle oracle(input, conversion);
  const std::optional<std::string> expected = oracle.Run();
  if (oracle.tooDeep) return 0;
  Require(whole.ok == expected.has_value(), "accepted what the oracle rejects, or the reverse",
          input);
  if (!whole.ok) {
    Require(whole.output == oracle.given, "a fault gave back other than the text as it was", input);
    return 0;
  }
  Require(whole.output == *expected, "output differs from the oracle's", input);
  // What it writes is JSON again.
  Oracle again(whole.output, conversion);
  Require(again.Run().has_value() || again.tooDeep, "output is not JSON", input);
  return 0;
}
