// KeyRules made ready to apply: exclude patterns compiled, stop paths as a
// tree of steps, and what each open object or array passes on to what it
// holds. Shared by the JSON converter and the key walk. Internal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"

namespace formats::internal {

// A glob pattern as fnmatch reads it without flags: '*' any run of
// characters, '?' one, '[...]' one of a set ('!' or '^' first negates,
// ranges, [:alpha:] and the other ASCII classes), '\' escaping the next
// character; a pattern ending in a lone '\' matches nothing. Characters are
// code points of UTF-8, an ill-formed byte one of its own. Matching costs at
// most the product of the two lengths.
class Glob {
 public:
  explicit Glob(std::string_view pattern);
  [[nodiscard]] bool Matches(std::string_view text) const noexcept;
  // Whether the pattern is a plain name, matching only itself.
  [[nodiscard]] bool IsLiteral() const noexcept { return literal_; }

 private:
  struct Token {
    enum class Kind : std::uint8_t { kChar, kAny, kStar, kSet } kind;
    bool negated = false;
    char32_t low = 0;  // kChar: the character
    std::uint32_t firstRange = 0;
    std::uint32_t rangeCount = 0;
    std::uint16_t classes = 0;  // bits of the [:name:] classes in a set
  };
  struct Range {
    char32_t low;
    char32_t high;
  };
  [[nodiscard]] bool TokenMatches(const Token& token, char32_t c) const noexcept;

  std::vector<Token> tokens_;
  std::vector<Range> ranges_;
  bool literal_ = true;
  bool never_ = false;  // a trailing lone backslash
};

// Where a key stands, as what holds it passes on: how many objects are
// around it, whether every key here is kept as it is, and the stop-path
// nodes still open here (a range of the rules' node stack).
struct KeyContext {
  std::size_t objects = 0;
  bool keepsAll = false;
  std::uint32_t nodesBegin = 0;
  std::uint32_t nodesEnd = 0;
};

class CompiledRules {
 public:
  explicit CompiledRules(const KeyRules& rules);

  // No depth, no exclusion, no stop path: every key is converted.
  [[nodiscard]] bool ConvertsEveryKey() const noexcept { return everyKey_; }
  [[nodiscard]] bool HasStopPaths() const noexcept { return nodes_.size() > 1; }
  [[nodiscard]] std::size_t depth() const noexcept { return depth_; }
  [[nodiscard]] bool Excluded(std::string_view decoded) const noexcept;

  // The context of the root value.
  [[nodiscard]] KeyContext Root(std::vector<std::uint32_t>& stack) const;
  // The context inside an object that opens where `outer` stands.
  [[nodiscard]] KeyContext InObject(const KeyContext& outer) const noexcept;
  // Whether a key of an object in `context` is kept as it is by the depth
  // (or a stop path above it).
  [[nodiscard]] static bool KeepsKeys(const KeyContext& context) noexcept {
    return context.keepsAll;
  }
  // The context of the value of key `decoded` in an object whose context
  // is `context`: the nodes it reaches are pushed on `stack` after
  // everything of `context`'s (the stack is cut back to there first).
  [[nodiscard]] KeyContext AfterKey(const KeyContext& context, std::string_view decoded,
                                    std::vector<std::uint32_t>& stack) const;
  // AfterKey for a key that is not text: only '*' steps take it.
  [[nodiscard]] KeyContext AfterOtherKey(const KeyContext& context,
                                         std::vector<std::uint32_t>& stack) const;
  // Appends bytes that identify how an object opening in `context` has its
  // keys converted.
  void AppendIdentity(const KeyContext& context, const std::vector<std::uint32_t>& stack,
                      std::string& out) const;

 private:
  struct Step {
    std::string key;
    bool wildcard;  // any one key
    std::uint32_t node;
  };
  struct Node {
    std::vector<Step> steps;
    bool ends = false;  // a stop path ends here
  };
  void AddPath(std::string_view path);
  KeyContext After(const KeyContext& context, const std::string_view* decoded,
                   std::vector<std::uint32_t>& stack) const;

  std::size_t depth_;
  std::vector<std::string> literals_;  // sorted
  std::vector<Glob> globs_;
  std::vector<Node> nodes_;  // [0] the root
  bool everyKey_;
};

}  // namespace formats::internal
