// Differential fuzz target for the tool's JSON keys mode: on arbitrary
// bytes, the streaming converter must accept exactly what a plain recursive
// parser written here accepts, and then write every byte that is not a key
// as it was and every key as the library converts it; its output must be
// JSON again. The input is fed in two pieces, cut where its first byte says;
// read from a file in chunks (their size from that byte too) on two
// threads, it must give the same output and reports.

#include <sys/mman.h>
#include <unistd.h>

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
#include "base/write_all.hpp"
#include "cli/chunked_conversion.hpp"
#include "cli/json_keys.hpp"
#include "cli/name_converter.hpp"
#include "styles/styles.hpp"

namespace {

constexpr std::size_t kMaxInput = 16 * 1024;
constexpr std::size_t kMaxDepth = 4096;

void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "json_keys_fuzzer: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

// The plain parser: a JSON text sequence, written out with each key
// replaced by convert(decoded key), escaped as little as JSON allows.
class Oracle {
 public:
  Oracle(std::string_view text, const cli::NameConverter& names) : text_(text), names_(names) {}

  // The expected output, or nothing if the text is not a JSON sequence (or
  // nests deeper than the oracle follows).
  std::optional<std::string> Run() {
    SkipSpace();
    while (at_ < text_.size()) {
      if (!Value(0)) return std::nullopt;
      if (at_ < text_.size() && !IsSpace(text_[at_])) return std::nullopt;
      SkipSpace();
    }
    return out_;
  }

  bool tooDeep = false;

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
          names_.AppendTo(converted, decoded);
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
  const cli::NameConverter& names_;
  std::size_t at_ = 0;
  std::string out_;
  bool loneSurrogate_ = false;
};

std::string Shown(const std::vector<cli::Diagnostic>& diagnostics) {
  std::string shown;
  for (const cli::Diagnostic& found : diagnostics) {
    shown += std::to_string(found.line) + ":" + std::to_string(found.column) + ": " +
             found.message + "\n";
  }
  return shown;
}

// The input read from a file in chunks of `chunkBytes`: the output, then
// the reports.
std::string ConvertedInChunks(std::string_view input, std::size_t chunkBytes,
                              const cli::NameConverter& names,
                              const cli::JsonKeySettings& settings) {
  const int fd = ::memfd_create("json-keys-fuzzer", MFD_CLOEXEC);
  Require(fd >= 0 && caseconv::base::WriteAll(fd, input) == 0 && ::lseek(fd, 0, SEEK_SET) == 0,
          "cannot make a file of the input", input);
  std::string out;
  std::string reports;
  cli::ChunkedConversion conversion;
  conversion.threads = 2;
  conversion.chunkBytes = chunkBytes;
  conversion.make = [&](cli::JsonKeyCache& cache) {
    return std::make_unique<cli::JsonKeyConverter>(names, settings, &cache);
  };
  conversion.write = [&](std::string_view bytes) { out += bytes; };
  conversion.report = [&](const std::vector<cli::Diagnostic>& found) { reports += Shown(found); };
  Require(cli::ConvertInChunks(fd, conversion) == 0, "a read failed", input);
  ::close(fd);
  return out + "\n" + reports;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const auto control = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  cli::Conversion conversion;
  const unsigned which = control % 19;
  if (which < 16) {
    conversion.style = static_cast<styles::Style>(which);
  } else {
    conversion.kind = which == 16   ? cli::Conversion::Kind::kStudly
                      : which == 17 ? cli::Conversion::Kind::kUCWords
                                    : cli::Conversion::Kind::kLCFirst;
  }
  const styles::Options words;
  const cli::NameConverter names(conversion, words);
  const cli::JsonKeySettings settings;

  cli::JsonKeyConverter converter(names, settings);
  const std::size_t cut = input.empty() ? 0 : (control * 131u) % (input.size() + 1);
  std::string out;
  bool accepted = converter.Feed(input.substr(0, cut), out);
  if (accepted) accepted = converter.Feed(input.substr(cut), out);
  if (accepted) accepted = converter.Finish(out);
  Require(ConvertedInChunks(input, 1 + control % 29, names, settings) ==
              out + "\n" + Shown(converter.TakeDiagnostics()),
          "in chunks, the output or the reports differ", input);

  Oracle oracle(input, names);
  const std::optional<std::string> expected = oracle.Run();
  if (oracle.tooDeep) return 0;
  Require(accepted == expected.has_value(), "accepted what the oracle rejects, or the reverse",
          input);
  if (!accepted) return 0;
  Require(out == *expected, "output differs from the oracle's", input);
  // What it writes is JSON again, and converting it again changes no byte
  // but keys.
  Oracle again(out, names);
  Require(again.Run().has_value() || again.tooDeep, "output is not JSON", input);
  return 0;
}
