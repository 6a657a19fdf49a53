/*
 * Builds benchmark inputs by drawing pieces from fixed tables until a wanted length is reached,
 * then cutting the overshoot. Each call seeds its own Mersenne Twister, so no state carries over
 * between calls and equal arguments repeat the same draws. Adding, removing or reordering a draw
 * or a table entry changes the output that follows.
 */
#include "bench/corpus.hpp"

#include <array>
#include <random>
#include <string_view>
#include <unordered_set>

namespace bench {
namespace {

// Entries must be non-empty and all lower-case a-z, because the upper-casing below is plain ASCII
// arithmetic with no range check.
constexpr std::array<std::string_view, 48> kWords = {
    "user",   "id",     "name", "created", "at",    "updated", "order",  "item",  "price", "total",
    "count",  "first",  "last", "email",   "phone", "address", "city",   "zip",   "code",  "status",
    "type",   "value",  "key",  "map",     "list",  "index",   "parent", "child", "node",  "tree",
    "http",   "url",    "json", "api",     "token", "session", "cache",  "hit",   "miss",  "size",
    "buffer", "stream", "read", "write",   "open",  "close",   "file",   "path"};

std::string Capitalized(std::string_view word) {
  std::string out(word);
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace

std::vector<std::string> Identifiers(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
  std::uniform_int_distribution<int> style(0, 9);
  std::uniform_int_distribution<std::size_t> length(5, 40);
  constexpr std::string_view kSeparators = "-_ ";
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  out.reserve(count);
  while (out.size() < count) {
    const std::size_t target = length(random);
    const int kind = style(random);  // 0-5 separated, 6-7 camel, 8-9 upper-case
    // Kinds 0 to 5 cover each separator twice: 0 and 3 give '-', 1 and 4 give '_', 2 and 5 give '
    // '. The other kinds ignore it.
    const char separator = kSeparators[static_cast<std::size_t>(kind) % 3];
    std::string id;
    while (id.size() < target) {
      const std::string_view w = kWords[word(random)];
      if (kind <= 5) {
        if (!id.empty()) id += separator;
        id += w;
      } else if (kind <= 7) {
        id += id.empty() ? std::string(w) : Capitalized(w);
      } else {
        if (!id.empty()) id += '_';
        for (const char c : w) id += static_cast<char>(c - 'a' + 'A');
      }
    }
    // The loop ends at or past the target, so this only shortens. With target 5, "user-id" becomes
    // "user-", so an identifier can end inside a word or on a separator.
    id.resize(target);
    // A repeat is dropped and the loop draws again. The set takes a copy, which leaves id free to
    // be moved.
    if (seen.insert(id).second) out.push_back(std::move(id));
  }
  return out;
}

std::string AsciiText(std::size_t bytes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
  std::uniform_int_distribution<int> punctuation(0, 11);
  std::string text;
  while (text.size() < bytes) {
    text += kWords[word(random)];
    const int p = punctuation(random);
    // Four of the twelve draws give punctuation, a line break or a hyphen; the other eight give a
    // plain space.
    text += p == 0 ? ". " : p == 1 ? ", " : p == 2 ? "\n" : p == 3 ? "-" : " ";
  }
  text.resize(bytes);
  return text;
}

std::string MixedText(std::size_t bytes) {
  constexpr std::array<std::string_view, 16> kPieces = {
      "caf\u00e9",
      "na\u00efve",
      "\u00e9lan",
      "stra\u00dfe",
      "\u03b1\u03bb\u03c6\u03b1",
      "\u03b2\u03ae\u03c4\u03b1",
      "\u043f\u0440\u0438\u0432\u0435\u0442",
      "\u043c\u0438\u0440",
      "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8",
      "\u10d4\u10dc\u10d0",
      "\u6f22\u5b57",
      "\u304b\u306a",
      "\U0001F600",
      "word",
      "text",
      "\u00e0 la"};
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::string text;
  while (text.size() < bytes) {
    text += kPieces[piece(random)];
    text += ' ';
  }
  // Cut at a code point boundary so the text stays well-formed.
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // If the cut falls before the last byte of a four-byte emoji, it moves back three, the largest
  // shortfall. When cut equals text.size(), text[cut] reads the terminating null, which stops the
  // loop.
  text.resize(cut);
  return text;
}

}  // namespace bench
