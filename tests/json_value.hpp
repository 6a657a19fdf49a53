// A small JSON reader and writer for the tests' own data (the shared case
// tables), independent of the library's converters so that it can judge
// them: a value tree with members in order, and compact writing with only
// the escapes JSON needs, as the converters write keys.

#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/model/model.hpp"

namespace testing_support {

// Turns JSON text into a tree of Json nodes and such a tree back into compact text. ParseJson runs
// a recursive-descent JsonReader whose single cursor moves forward through the text, and a failed
// read throws std::runtime_error. WriteJson recurses over the finished tree. Strings are decoded
// on reading and escaped again on writing, so two texts can be compared after a round trip
// whatever their whitespace or escapes.
struct JsonMember;

// Which fields hold data depends on kind: items for an array, members for an object, text for the
// rest.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  std::string text;  // a number as written, a string decoded, "true" or "false"
  std::vector<Json> items;
  // A named struct rather than std::pair: a pair of an incomplete type
  // cannot be a vector's element under every standard library.
  std::vector<JsonMember> members;

  [[nodiscard]] const Json* Find(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  Json value;
};

// A linear search, so among duplicate names the first one wins. The pointer leads into this tree
// and lasts only while members is left unchanged. The body has to follow JsonMember, whose full
// definition it needs.
inline const Json* Json::Find(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

class JsonReader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader.
  explicit JsonReader(std::string_view text) : text_(text) {}

  Json Read() {
    Json value = Value();
    Space();
    // Value stops right after one value, so anything but whitespace left over is an error.
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // at_ is where reading stopped, which can be one past the offending character, as after a bad
  // escape letter.
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("test JSON: ") + what + " at byte " + std::to_string(at_));
  }
  void Space() {
    while (at_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[at_]) != std::string::npos) {
      ++at_;
    }
  }
  // Skips whitespace even when c does not follow, so callers can try one token after another
  // without calling Space.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  char32_t Hex4() {
    if (at_ + 4 > text_.size()) Fail("a short \\u escape");
    char32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) Fail("a bad \\u escape");
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  }
  std::string String() {
    if (!Take('"')) Fail("a string expected");
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) Fail("an unended string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail("an unended escape");
      const char kind = text_[at_++];
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meaning = "\"\\/\b\f\n\r\t";
      // The two strings run in parallel: n is at index 5 of simple, and meaning[5] is the newline.
      if (const auto k = simple.find(kind); k != std::string_view::npos) {
        out += meaning[k];
        continue;
      }
      if (kind != 'u') Fail("a bad escape");
      char32_t cp = Hex4();
      if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
        at_ += 2;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
      }
      out += model::Encode(cp);
    }
  }
  Json Value() {
    Space();
    if (at_ >= text_.size()) Fail("a value expected");
    Json value;
    const char c = text_[at_];
    if (c == '"') {
      value.kind = Json::Kind::kString;
      value.text = String();
    } else if (c == '{') {
      ++at_;
      value.kind = Json::Kind::kObject;
      // The empty object is settled first because the loop reads at least one member. After a
      // comma String must find a quote, so a trailing comma fails.
      if (Take('}')) return value;
      do {
        std::string key = String();
        if (!Take(':')) Fail("a ':' expected");
        value.members.push_back({std::move(key), Value()});
      } while (Take(','));
      if (!Take('}')) Fail("a '}' expected");
    } else if (c == '[') {
      ++at_;
      value.kind = Json::Kind::kArray;
      if (Take(']')) return value;
      do {
        value.items.push_back(Value());
      } while (Take(','));
      if (!Take(']')) Fail("a ']' expected");
    } else {
      const std::size_t from = at_;
      while (at_ < text_.size() &&
             std::string_view(",]} \t\r\n").find(text_[at_]) == std::string::npos) {
        ++at_;
      }
      value.text = std::string(text_.substr(from, at_ - from));
      value.kind = value.text == "null"                            ? Json::Kind::kNull
                   : value.text == "true" || value.text == "false" ? Json::Kind::kBool
                                                                   : Json::Kind::kNumber;
      // Reached when the scan stopped at once on a delimiter, as in [1,], where the element after
      // the comma has no characters.
      if (value.text.empty()) Fail("a value expected");
    }
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

inline Json ParseJson(std::string_view text) { return JsonReader(text).Read(); }

// `text` as a JSON string, with only the escapes JSON needs.
inline void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the < 0x20 test;
    // as unsigned they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view named = c == '"'    ? "\\\""
                                   : c == '\\' ? "\\\\"
                                   : c == '\b' ? "\\b"
                                   : c == '\f' ? "\\f"
                                   : c == '\n' ? "\\n"
                                   : c == '\r' ? "\\r"
                                   : c == '\t' ? "\\t"
                                               : "";
    if (!named.empty()) {
      out += named;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// Compact, members in order.
inline std::string WriteJson(const Json& value) {
  std::string out;
  switch (value.kind) {
    case Json::Kind::kString:
      AppendJsonString(out, value.text);
      break;
    case Json::Kind::kArray:
      out += '[';
      for (std::size_t k = 0; k < value.items.size(); ++k) {
        if (k != 0) out += ',';
        out += WriteJson(value.items[k]);
      }
      out += ']';
      break;
    case Json::Kind::kObject:
      out += '{';
      for (std::size_t k = 0; k < value.members.size(); ++k) {
        if (k != 0) out += ',';
        AppendJsonString(out, value.members[k].name);
        out += ':';
        out += WriteJson(value.members[k].value);
      }
      out += '}';
      break;
    default:
      // Numbers, booleans and null go out as they were read, so 1.50 stays 1.50.
      out += value.text;
  }
  return out;
}

}  // namespace testing_support
