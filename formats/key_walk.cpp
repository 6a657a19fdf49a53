// The keys of a host's own tree, by the rules JSON texts follow: the same
// cache, the same rules and the same collision check.

#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "formats/internal/json_keys.hpp"
#include "formats/internal/key_cache.hpp"
#include "formats/internal/key_rules.hpp"
#include "formats/internal/key_set.hpp"
#include "formats/internal/prepared.hpp"
#include "formats/internal/quick_hash.hpp"

namespace formats {
namespace internal {
namespace {

// A key as a JSONPath step: .name where it is a plain name, else ['...'].
void AppendStep(std::string& path, std::string_view key) {
  const auto plain = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && c >= '0' && c <= '9');
  };
  bool isPlain = !key.empty();
  for (std::size_t i = 0; i < key.size() && isPlain; ++i) isPlain = plain(key[i], i == 0);
  if (isPlain) {
    path.append(".").append(key);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  path += "['";
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
      path += '\\';
      path += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      path += "\\u00";
      path += kHex[byte >> 4];
      path += kHex[byte & 15];
    } else {
      path += c;
    }
  }
  path += "']";
}

}  // namespace

class KeyWalkState {
 public:
  KeyWalkState(const Conversion& conversion, const KeyRules& rules)
      : conversion_(conversion.ForUse(Use::kKeys)),
        prepared_(PreparedOf(conversion_)),
        rules_(rules),
        everyKey_(rules_.ConvertsEveryKey()),
        root_(rules_.Root(nodes_)),
        value_(root_) {}

  void Begin(char kind, std::size_t index) {
    // Where the container stands, kept for the path of a report: the key
    // that holds it (copied: the host's view lasts one call), or its index.
    Open open{kind, index, keyBytes_.size(), 0};
    if (!open_.empty() && open_.back().kind == 'o') {
      keyBytes_.append(lastKey_);
      open.keySize = lastKey_.size();
    }
    const KeyContext outer = Next();
    open_.push_back(open);
    contexts_.push_back(kind == 'o' ? rules_.InObject(outer) : outer);
    if (kind == 'o') keys_.Open();
  }

  void End() noexcept {
    if (open_.empty()) return;
    if (open_.back().kind == 'o') keys_.Close();
    keyBytes_.resize(open_.back().keyAt);
    open_.pop_back();
    contexts_.pop_back();
  }

  std::string_view Key(std::string_view key) {
    if (open_.empty() || open_.back().kind != 'o') return key;  // no object to hold it
    lastKey_ = key;
    if (!everyKey_) {
      const KeyContext& context = contexts_.back();
      if (CompiledRules::KeepsKeys(context)) {
        value_ = context;
        return key;
      }
      value_ = rules_.AfterKey(context, key, nodes_);
      if (rules_.Excluded(key)) {
        // An excluded key still takes its name: another that becomes it
        // collides.
        Record(key, key, QuickHash(key));
        return key;
      }
    }
    std::uint64_t hash = 0;
    const std::string_view written = Converted(key, hash);
    Record(key, written, hash);
    return written;
  }

  void OtherKey() {
    if (open_.empty() || open_.back().kind != 'o') return;
    lastKey_ = {};
    if (everyKey_) return;
    const KeyContext& context = contexts_.back();
    value_ = CompiledRules::KeepsKeys(context) ? context : rules_.AfterOtherKey(context, nodes_);
  }

  [[nodiscard]] std::string ContextKey() const {
    std::string key;
    rules_.AppendIdentity(Next(), nodes_, key);
    return key;
  }

  [[nodiscard]] bool KeepsEveryKey() const noexcept {
    return !contexts_.empty() && CompiledRules::KeepsKeys(contexts_.back());
  }

  std::optional<Report> collision;

 private:
  // What a container opened now stands in: the value of the last key, an
  // element of the array open last, or the root.
  [[nodiscard]] const KeyContext& Next() const noexcept {
    return open_.empty() ? root_ : open_.back().kind == 'o' ? value_ : contexts_.back();
  }

  struct Open {
    char kind;
    std::size_t index;  // in the array that holds it
    std::size_t keyAt;  // the key that holds it, in keyBytes_
    std::size_t keySize;
  };

  // The JSONPath of the container open last.
  [[nodiscard]] std::string Path() const {
    std::string path = "$";
    for (std::size_t k = 1; k < open_.size(); ++k) {
      const Open& open = open_[k];
      if (open_[k - 1].kind == 'o') {
        AppendStep(path, std::string_view(keyBytes_).substr(open.keyAt, open.keySize));
      } else {
        path.append("[").append(std::to_string(open.index)).append("]");
      }
    }
    return path;
  }

  // The key's written form, from the cache where it can, and its QuickHash.
  std::string_view Converted(std::string_view key, std::uint64_t& hash) {
    if (key.size() > CacheSlots::kKeyBytes) {
      written_.clear();
      prepared_.AppendTo(written_, key);
      hash = QuickHash(written_);
      return written_;
    }
    const std::uint64_t keyHash = QuickHash(key);
    CacheSlots::Slot* const set = cache_.SetOf(keyHash);
    for (int k = 0; k < 2; ++k) {
      const CacheSlots::Slot& slot = set[k];
      if (slot.used && slot.rawSize == key.size() &&
          SameBytes(slot.bytes, key.data(), key.size())) {
        hash = slot.writtenHash;
        return slot.Written();
      }
    }
    written_.clear();
    prepared_.AppendTo(written_, key);
    hash = QuickHash(written_);
    CacheSlots::Slot* const slot = !set[0].used   ? &set[0]
                                   : !set[1].used ? &set[1]
                                                  : &set[(keyHash >> 32) & 1];
    cache_.Fill(slot, keyHash, key, written_, hash);
    return written_;
  }

  void Record(std::string_view original, std::string_view written, std::uint64_t hash) {
    if (keys_.Record(original, written, hash, earlier_) || collision) return;
    Report report;
    report.kind = Report::Kind::kCollision;
    report.path = Path();
    const auto quoted = [](std::string_view key) {
      std::string text = "\"";
      AppendEscaped(text, key);
      return text + "\"";
    };
    report.first = quoted(earlier_);
    report.second = quoted(original);
    report.result = quoted(written);
    collision = std::move(report);
  }

  Conversion conversion_;
  const Prepared& prepared_;
  CompiledRules rules_;
  bool everyKey_;
  std::vector<std::uint32_t> nodes_;
  KeyContext root_;
  KeyContext value_;
  std::vector<KeyContext> contexts_;
  std::vector<Open> open_;
  KeySet keys_;
  CacheSlots cache_;
  std::string keyBytes_;  // the keys that hold the open containers
  std::string_view lastKey_;
  std::string written_;
  std::string earlier_;
};

}  // namespace internal

KeyWalk::KeyWalk(const Conversion& conversion, const KeyRules& rules)
    : state_(std::make_unique<internal::KeyWalkState>(conversion, rules)) {}
KeyWalk::KeyWalk(KeyWalk&&) noexcept = default;
KeyWalk& KeyWalk::operator=(KeyWalk&&) noexcept = default;
KeyWalk::~KeyWalk() = default;

void KeyWalk::BeginObject(std::size_t index) { state_->Begin('o', index); }
void KeyWalk::BeginArray(std::size_t index) { state_->Begin('a', index); }
void KeyWalk::End() { state_->End(); }
std::string_view KeyWalk::Key(std::string_view key) { return state_->Key(key); }
void KeyWalk::OtherKey() { state_->OtherKey(); }
bool KeyWalk::KeepsEveryKey() const noexcept { return state_->KeepsEveryKey(); }
std::string KeyWalk::ContextKey() const { return state_->ContextKey(); }
const std::optional<Report>& KeyWalk::Collision() const noexcept { return state_->collision; }

}  // namespace formats
