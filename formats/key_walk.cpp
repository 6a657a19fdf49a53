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
    // Where the container stands, for the path of a report.
    const Open open{kind, steps_.size()};
    if (!open_.empty()) {
      if (open_.back().kind == 'o') {
        AppendStep(steps_, lastKey_);
      } else {
        steps_.append("[").append(std::to_string(index)).append("]");
      }
    }
    const KeyContext outer = open_.empty()              ? root_
                             : open_.back().kind == 'o' ? value_
                                                        : contexts_.back();
    open_.push_back(open);
    contexts_.push_back(kind == 'o' ? rules_.InObject(outer) : outer);
    if (kind == 'o') keys_.Open();
  }

  void End() noexcept {
    if (open_.empty()) return;
    if (open_.back().kind == 'o') keys_.Close();
    steps_.resize(open_.back().stepsAt);
    open_.pop_back();
    contexts_.pop_back();
  }

  std::string_view Key(std::string_view key) {
    if (open_.empty() || open_.back().kind != 'o') return key;  // no object to hold it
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
        lastKey_.assign(key);
        Record(key, key);
        return lastKey_;
      }
    }
    lastKey_.assign(key);
    const std::string_view written = Converted(lastKey_);
    Record(lastKey_, written);
    return written;
  }

  [[nodiscard]] bool KeepsEveryKey() const noexcept {
    return !contexts_.empty() && CompiledRules::KeepsKeys(contexts_.back());
  }

  std::optional<Report> collision;

 private:
  struct Open {
    char kind;
    std::size_t stepsAt;  // where its step starts in steps_
  };

  // The key's written form, from the cache where it can.
  std::string_view Converted(std::string_view key) {
    if (key.size() > CacheSlots::kKeyBytes) {
      written_.clear();
      prepared_.AppendTo(written_, key);
      return written_;
    }
    const std::uint64_t keyHash = QuickHash(key);
    CacheSlots::Slot* const set = cache_.SetOf(keyHash);
    for (int k = 0; k < 2; ++k) {
      const CacheSlots::Slot& slot = set[k];
      if (slot.used && slot.rawSize == key.size() &&
          SameBytes(slot.bytes, key.data(), key.size())) {
        return slot.Written();
      }
    }
    written_.clear();
    prepared_.AppendTo(written_, key);
    CacheSlots::Slot* const slot = !set[0].used   ? &set[0]
                                   : !set[1].used ? &set[1]
                                                  : &set[(keyHash >> 32) & 1];
    slot->Fill(key, written_, 0);
    return written_;
  }

  void Record(std::string_view original, std::string_view written) {
    if (keys_.Record(original, written, QuickHash(written), earlier_) || collision) return;
    Report report;
    report.kind = Report::Kind::kCollision;
    report.path = "$" + steps_;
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
  std::string steps_;  // the path of the open container, after its '$'
  std::string lastKey_;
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
bool KeyWalk::KeepsEveryKey() const noexcept { return state_->KeepsEveryKey(); }
const std::optional<Report>& KeyWalk::Collision() const noexcept { return state_->collision; }

}  // namespace formats
