/*
 * Compiles exclude patterns and stop paths once, then tells for a key whether it is kept as
 * written. A pattern becomes a list of tokens, or stays a plain string where it has no special
 * character, and decoded keys are tested against both kinds. Stop paths become a tree whose nodes
 * are indexes into one vector, node 0 being the root. A walk starts with Root, takes InObject at
 * an object and AfterKey at a key; the contexts returned hold ranges of a stack the caller owns,
 * so each is good only while its range is still there.
 */
#include "formats/internal/key_rules.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"

namespace formats::internal {
namespace {

// The ASCII classes of a bracket expression, as the C locale has them.
constexpr std::string_view kClassNames[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                            "lower", "print", "punct", "space", "upper", "xdigit"};

// `which` is an index into kClassNames, so the cases must keep that array's order; the default
// stands for its last name, xdigit.
bool InClass(std::size_t which, char32_t c) noexcept {
  if (c >= 0x80) return false;
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  const bool graph = c > 0x20 && c < 0x7F;
  switch (which) {
    case 0:
      return upper || lower || digit;
    case 1:
      return upper || lower;
    case 2:
      return c == ' ' || c == '\t';
    case 3:
      return c < 0x20 || c == 0x7F;
    case 4:
      return digit;
    case 5:
      return graph;
    case 6:
      return lower;
    case 7:
      return graph || c == ' ';
    case 8:
      return graph && !upper && !lower && !digit;
    case 9:
      return c == ' ' || (c >= '\t' && c <= '\r');
    case 10:
      return upper;
    default:
      return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
}

// The character at text[i] and its width: a code point, or an ill-formed
// byte as a character of its own (its value past the code points).
struct Character {
  char32_t value;
  std::size_t width;
};

Character CharacterAt(std::string_view text, std::size_t i) noexcept {
  const caseconv::utf8::Decoded decoded = caseconv::utf8::DecodeAt(text, i);
  // A U+FFFD really in the text is three bytes wide, so width 1 marks an ill-formed byte. Byte
  // 0xFF becomes 0x1100FF, which equals no code point.
  if (decoded.codePoint == caseconv::utf8::kReplacement && decoded.width == 1 &&
      static_cast<unsigned char>(text[i]) >= 0x80) {
    return {char32_t{0x110000} + static_cast<unsigned char>(text[i]), 1};
  }
  return {decoded.codePoint, decoded.width};
}

}  // namespace

Glob::Glob(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '*') {
      literal_ = false;
      // Runs of stars are one.
      if (tokens_.empty() || tokens_.back().kind != Token::Kind::kStar) {
        tokens_.push_back({Token::Kind::kStar});
      }
      ++i;
      continue;
    }
    if (c == '?') {
      literal_ = false;
      tokens_.push_back({Token::Kind::kAny});
      ++i;
      continue;
    }
    if (c == '\\') {
      // An escape ends literalness even before an ordinary letter: literal patterns are compared
      // as written, and the backslash would be compared too.
      literal_ = false;
      if (i + 1 == pattern.size()) {
        never_ = true;
        return;
      }
      const Character escaped = CharacterAt(pattern, i + 1);
      tokens_.push_back({Token::Kind::kChar, false, escaped.value});
      i += 1 + escaped.width;
      continue;
    }
    if (c == '[') {
      // A set, if a ']' closes it; else the '[' is itself.
      std::size_t j = i + 1;
      Token set{Token::Kind::kSet};
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
        set.negated = true;
        ++j;
      }
      set.firstRange = static_cast<std::uint32_t>(ranges_.size());
      bool closed = false;
      for (bool first = true; j < pattern.size(); first = false) {
        // A ']' in first place, also after '!' or '^', is a member: []a] holds ']' and 'a'.
        if (pattern[j] == ']' && !first) {
          closed = true;
          ++j;
          break;
        }
        if (pattern[j] == '[' && j + 1 < pattern.size() && pattern[j + 1] == ':') {
          const std::size_t end = pattern.find(":]", j + 2);
          if (end != std::string_view::npos) {
            const std::string_view name = pattern.substr(j + 2, end - j - 2);
            const auto* found = std::find(std::begin(kClassNames), std::end(kClassNames), name);
            // An unknown name is no class: in [[:foo:] the inner '[' and what follows are read as
            // plain members, up to the first ']'.
            if (found != std::end(kClassNames)) {
              // The bit is the name's index: digit, at 4, sets 1 << 4 = 16.
              set.classes |= static_cast<std::uint16_t>(1u << (found - std::begin(kClassNames)));
              j = end + 2;
              continue;
            }
          }
        }
        std::size_t at = j;
        if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
        const Character low = CharacterAt(pattern, at);
        j = at + low.width;
        Range range{low.value, low.value};
        // A '-' just before ']' is a member of its own, so [a-] holds 'a' and '-', while [a-z]
        // makes one range. A range written backwards, as [z-a], is stored as it is and matches no
        // character.
        if (j + 1 < pattern.size() && pattern[j] == '-' && pattern[j + 1] != ']') {
          std::size_t high = j + 1;
          if (pattern[high] == '\\' && high + 1 < pattern.size()) ++high;
          const Character last = CharacterAt(pattern, high);
          range.high = last.value;
          j = high + last.width;
        }
        ranges_.push_back(range);
      }
      if (closed) {
        literal_ = false;
        set.rangeCount = static_cast<std::uint32_t>(ranges_.size()) - set.firstRange;
        tokens_.push_back(set);
        i = j;
        continue;
      }
      // No ']' came: the ranges gathered are dropped and only the '[' is consumed below, so "[ab"
      // is read again as three plain characters and may still be a literal.
      ranges_.resize(set.firstRange);
    }
    const Character plain = CharacterAt(pattern, i);
    tokens_.push_back({Token::Kind::kChar, false, plain.value});
    i += plain.width;
  }
}

bool Glob::TokenMatches(const Token& token, char32_t c) const noexcept {
  switch (token.kind) {
    case Token::Kind::kChar:
      return token.low == c;
    case Token::Kind::kAny:
      return true;
    case Token::Kind::kStar:
      return false;
    case Token::Kind::kSet:
      break;
  }
  bool in = false;
  for (std::uint32_t k = 0; k < token.rangeCount && !in; ++k) {
    const Range& range = ranges_[token.firstRange + k];
    in = c >= range.low && c <= range.high;
  }
  for (std::size_t which = 0; which < std::size(kClassNames) && !in; ++which) {
    in = (token.classes >> which & 1u) != 0 && InClass(which, c);
  }
  // Negation applies to the whole set, after ranges and classes: [!a[:digit:]] refuses both 'a'
  // and '7'.
  return in != token.negated;
}

bool Glob::Matches(std::string_view text) const noexcept {
  if (never_) return false;
  // Left to right, going back only to just after the last star seen: each
  // star retried at most once per position of the text.
  std::size_t token = 0;
  std::size_t i = 0;
  auto starToken = static_cast<std::size_t>(-1);
  std::size_t starAt = 0;
  while (i < text.size()) {
    if (token < tokens_.size() && tokens_[token].kind == Token::Kind::kStar) {
      // A star first takes nothing; the token after it and the position here are remembered, so
      // that a later mismatch can let it take more.
      starToken = ++token;
      starAt = i;
      continue;
    }
    const Character c = CharacterAt(text, i);
    if (token < tokens_.size() && TokenMatches(tokens_[token], c.value)) {
      ++token;
      i += c.width;
      continue;
    }
    if (starToken == static_cast<std::size_t>(-1)) return false;
    // The last star takes one more whole character and matching resumes after it. With *ab on
    // "aab", the first try fails at the second 'a'; the star then takes the first 'a', and "ab"
    // matches.
    starAt += CharacterAt(text, starAt).width;
    i = starAt;
    token = starToken;
  }
  while (token < tokens_.size() && tokens_[token].kind == Token::Kind::kStar) ++token;
  // The text is used up, so tokens left over other than stars mean no match.
  return token == tokens_.size();
}

CompiledRules::CompiledRules(const KeyRules& rules) : depth_(rules.depth), nodes_(1) {
  for (const std::string& pattern : rules.exclude) {
    Glob glob(pattern);
    if (glob.IsLiteral()) {
      // The pattern's own bytes are stored, to be compared with decoded keys.
      literals_.push_back(pattern);
    } else {
      globs_.push_back(std::move(glob));
    }
  }
  std::sort(literals_.begin(), literals_.end());
  for (const std::string& path : rules.stopPaths) AddPath(path);
  // Must come after the lists and the tree are filled, since it reads all of them.
  everyKey_ = depth_ == 0 && literals_.empty() && globs_.empty() && !HasStopPaths();
}

void CompiledRules::AddPath(std::string_view path) {
  std::uint32_t node = 0;
  for (std::size_t i = 0;;) {
    // One step: up to an unescaped dot.
    std::string step;
    bool escaped = false;
    for (; i < path.size() && path[i] != '.'; ++i) {
      if (path[i] == '\\' && i + 1 < path.size()) {
        escaped = true;
        ++i;
      }
      step += path[i];
    }
    // An escaped star is an ordinary key: the path a.\* stops at the key "*" in a, while a.* stops
    // at any key there. Likewise a\.b is the single step "a.b".
    const bool wildcard = !escaped && step == "*";
    // 0 can mean "not found" because the root is never a child. Paths with a common start share
    // its nodes: a.b and a.c add three nodes, not four.
    std::uint32_t child = 0;
    for (const Step& known : nodes_[node].steps) {
      if (known.wildcard == wildcard && known.key == step) child = known.node;
    }
    if (child == 0) {
      child = static_cast<std::uint32_t>(nodes_.size());
      // The child's index is the vector's size before the node is added, so the step has to be
      // followed at once by emplace_back.
      nodes_[node].steps.push_back({wildcard ? std::string() : std::move(step), wildcard, child});
      nodes_.emplace_back();
    }
    node = child;
    if (i == path.size()) break;
    ++i;  // the dot
  }
  nodes_[node].ends = true;
}

bool CompiledRules::Excluded(std::string_view decoded) const noexcept {
  if (std::binary_search(literals_.begin(), literals_.end(), decoded)) return true;
  return std::any_of(globs_.begin(), globs_.end(),
                     [&](const Glob& glob) { return glob.Matches(decoded); });
}

KeyContext CompiledRules::Root(std::vector<std::uint32_t>& stack) const {
  stack.clear();
  if (HasStopPaths()) stack.push_back(0);
  return {0, false, 0, static_cast<std::uint32_t>(stack.size())};
}

KeyContext CompiledRules::InObject(const KeyContext& outer) const noexcept {
  KeyContext inner = outer;
  ++inner.objects;
  // Depth 0 sets no limit. With depth 2, keys in the first and second object are converted and
  // those in the third kept; keepsAll then passes to everything inside.
  if (depth_ != 0 && inner.objects > depth_) inner.keepsAll = true;
  return inner;
}

KeyContext CompiledRules::AfterKey(const KeyContext& context, std::string_view decoded,
                                   std::vector<std::uint32_t>& stack) const {
  return After(context, &decoded, stack);
}

KeyContext CompiledRules::AfterOtherKey(const KeyContext& context,
                                        std::vector<std::uint32_t>& stack) const {
  return After(context, nullptr, stack);
}

void CompiledRules::AppendIdentity(const KeyContext& context,
                                   const std::vector<std::uint32_t>& stack,
                                   std::string& out) const {
  if (everyKey_) return;
  // Past the depth every key is kept whatever the level, so levels beyond
  // it are one; the open stop-path nodes as a sorted set.
  const std::size_t level = depth_ == 0 ? 0 : std::min(context.objects, depth_);
  // The letter ends the level's digits and commas part the nodes, so different states cannot run
  // together: level 1, converting, with nodes 4 and 2 gives "1c,2,4".
  out.append(std::to_string(level)).push_back(context.keepsAll ? 'k' : 'c');
  std::vector<std::uint32_t> nodes(stack.begin() + context.nodesBegin,
                                   stack.begin() + context.nodesEnd);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  for (const std::uint32_t node : nodes) out.append(",").append(std::to_string(node));
}

KeyContext CompiledRules::After(const KeyContext& context, const std::string_view* decoded,
                                std::vector<std::uint32_t>& stack) const {
  // Drops what an earlier sibling key pushed. The context's own nodes must still be on the stack,
  // since the loop below reads them from there.
  stack.resize(context.nodesEnd);
  KeyContext after = context;
  after.nodesBegin = context.nodesEnd;
  for (std::uint32_t k = context.nodesBegin; k < context.nodesEnd; ++k) {
    for (const Step& step : nodes_[stack[k]].steps) {
      // A '*' step and an exact step may both take the key, and both nodes are then followed. Null
      // `decoded` fails every exact step.
      if (!step.wildcard && (decoded == nullptr || step.key != *decoded)) continue;
      if (nodes_[step.node].ends) after.keepsAll = true;
      stack.push_back(step.node);
    }
  }
  // Once everything below is kept, no deeper step can change that, so the nodes are dropped and
  // the range is left empty.
  if (after.keepsAll) stack.resize(context.nodesEnd);
  after.nodesEnd = static_cast<std::uint32_t>(stack.size());
  return after;
}

}  // namespace formats::internal
