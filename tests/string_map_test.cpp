// objects::StringMap as a container: byte-exact keys, no overwrite, growth.

#include "objects/string_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The `constinit` makes the compiler reject a constructor that needs work at run time, so a map
// with static storage exists before any dynamic initializer can use it. The lookups then run on a
// map that never held an entry, where even the empty key must give end().
TEST(StringMap, StartsEmptyAndIsConstantInitializable) {
  static constinit objects::StringMap map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_EQ(map.find(""), map.end());
  EXPECT_FALSE(map.contains("x"));
}

TEST(StringMap, AddsOnceAndNeverReplaces) {
  objects::StringMap map;
  const auto [first, added] = map.try_emplace("key", "one");
  EXPECT_TRUE(added);
  EXPECT_EQ(first->first, "key");
  EXPECT_EQ(first->second, "one");
  // The second call returns the entry already there together with false, and drops "two".
  const auto [again, addedAgain] = map.try_emplace("key", "two");
  EXPECT_FALSE(addedAgain);
  EXPECT_EQ(again->second, "one");
  EXPECT_EQ(map.size(), 1u);
}

TEST(StringMap, KeysAndValuesAreAnyBytes) {
  objects::StringMap map;
  // The s suffix keeps zero bytes, where a plain literal would end at the first one. a\0b and a\0c
  // differ only after the zero byte, and the last key is 1001 bytes long.
  const std::string keys[] = {""s,
                              "\0"s,
                              "\0\0"s,
                              "a\0b"s,
                              "a\0c"s,
                              "a"s,
                              "\xFF\xFE"s,
                              std::string(1000, 'k'),
                              std::string(1000, 'k') + "\0"s};
  // True for each insertion shows that no key was taken for another. The values hold a zero byte
  // as well.
  for (const auto& key : keys) ASSERT_TRUE(map.try_emplace(key, key + "\0v"s).second);
  ASSERT_EQ(map.size(), std::size(keys));
  for (const auto& key : keys) {
    const auto entry = map.find(std::string_view(key));
    ASSERT_NE(entry, map.end());
    EXPECT_EQ(entry->first, key);
    EXPECT_EQ(entry->second, key + "\0v"s);
  }
  // A stored key followed by one zero byte, and also a prefix of a\0b, but never added itself.
  EXPECT_FALSE(map.contains("a\0"s));
  EXPECT_FALSE(map.contains(std::string(999, 'k')));
}

TEST(StringMap, GrowsKeepingEveryEntryInInsertionOrder) {
  objects::StringMap map;
  constexpr int kCount = 100000;
  // Both arguments are temporaries, gone when the statement ends, so the checks below pass only if
  // the map keeps its own copy of the bytes.
  for (int i = 0; i < kCount; ++i) map.try_emplace("id-" + std::to_string(i), std::to_string(i));
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kCount));
  int expected = 0;
  for (const auto& [key, value] : map) {
    ASSERT_EQ(key, "id-" + std::to_string(expected));
    ASSERT_EQ(value, std::to_string(expected));
    ++expected;
  }
  // Samples 101 keys, 0 to 99700, since the loop above has already read every entry by iteration.
  for (int i = 0; i < kCount; i += 997) {
    EXPECT_EQ(map.find("id-" + std::to_string(i))->second, std::to_string(i));
  }
  EXPECT_FALSE(map.contains("id-" + std::to_string(kCount)));
}

TEST(StringMap, KeysWithTheSameSlotAndHashTagAreToldApart) {
  // Two keys whose hashes agree in the bits a small map uses for both the
  // slot and the tag, so only the byte comparison can tell them apart.
  constexpr std::uint64_t kSlotAndTag = 0xFFFFF0000000000FULL;
  std::unordered_map<std::uint64_t, std::string> seen;
  std::string first;
  std::string second;
  // Stops at the first key whose masked hash was seen before. The mask keeps 24 bits, so a repeat
  // is certain by key 2^24 + 1. No key is empty, which lets an empty `second` mean "not found
  // yet".
  for (int i = 0; second.empty(); ++i) {
    std::string key = "key-" + std::to_string(i);
    const auto [it, added] =
        seen.try_emplace(objects::StringMap::hash_function()(key) & kSlotAndTag, key);
    if (!added) first = it->second, second = key;
  }
  objects::StringMap map;
  ASSERT_TRUE(map.try_emplace(first, "1").second);
  // Asked while only `first` is stored: matching slot and tag must not count as a hit.
  EXPECT_FALSE(map.contains(second));
  ASSERT_TRUE(map.try_emplace(second, "2").second);
  EXPECT_EQ(map.find(first)->second, "1");
  EXPECT_EQ(map.find(second)->second, "2");
}

TEST(StringMap, LongKeysAndValuesOfEveryLengthClass) {
  // Lengths around the one-, two- and three-byte length prefixes, and entries
  // larger than an arena block.
  objects::StringMap map;
  const std::size_t lengths[] = {127, 128, 16383, 16384, (1u << 20) - 1, 1u << 20, 3u << 20};
  for (const std::size_t length : lengths) {
    // The fill letter follows from the length, so the lookup loop can rebuild the key: 127 % 26 is
    // 23, which gives 'x'.
    const std::string key(length, static_cast<char>('a' + length % 26));
    ASSERT_TRUE(map.try_emplace(key, std::string(length / 2, 'v')).second);
    // A small entry after each large one checks that adding still works once an oversized entry
    // has been placed.
    ASSERT_TRUE(map.try_emplace(std::to_string(length), "small").second);
  }
  for (const std::size_t length : lengths) {
    const auto entry = map.find(std::string(length, static_cast<char>('a' + length % 26)));
    ASSERT_NE(entry, map.end()) << length;
    EXPECT_EQ(entry->second.size(), length / 2);
    EXPECT_EQ(map.find(std::to_string(length))->second, "small");
  }
  EXPECT_EQ(map.size(), 2 * std::size(lengths));
  std::size_t visited = 0;
  for (auto it = map.begin(); it != map.end(); ++it) ++visited;
  EXPECT_EQ(visited, map.size());
}

TEST(StringMap, EntriesStayPutAsTheMapGrows) {
  objects::StringMap map;
  const auto [entry, added] = map.try_emplace("first", "value");
  ASSERT_TRUE(added);
  const std::string_view value = entry->second;
  // Enough entries to force growth many times while `value` still points at the first entry's
  // bytes.
  for (int i = 0; i < 50000; ++i) map.try_emplace(std::to_string(i), std::string(30, 'x'));
  EXPECT_EQ(value, "value");
  // Equal addresses prove that the bytes were not moved; equal text alone would not.
  EXPECT_EQ(map.find("first")->second.data(), value.data());
}

TEST(StringMap, CopiesAreIndependentAndMovesTransferEverything) {
  objects::StringMap map;
  map.try_emplace("a", "1");
  map.try_emplace("b\0"s, "2");
  objects::StringMap copy = map;
  copy.try_emplace("c", "3");
  // The entry added to the copy must not show in the source.
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.find("b\0"s)->second, "2");
  objects::StringMap moved = std::move(copy);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved.find("c")->second, "3");
}

TEST(StringMap, ClearEmptiesAndStaysUsable) {
  objects::StringMap map;
  for (int i = 0; i < 100; ++i) map.try_emplace(std::to_string(i), "v");
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains("1"));
  // A leftover entry would make this return false and keep "v".
  EXPECT_TRUE(map.try_emplace("1", "w").second);
  EXPECT_EQ(map.find("1")->second, "w");
}

TEST(StringMap, SelfMoveAssignmentKeepsTheMap) {
  objects::StringMap map;
  map.try_emplace("a", "1");
  objects::StringMap& alias =
      map;  // spelled through a reference: the compiler warns on m = move(m)
  // An assignment that released its own storage before taking over the source's would lose the
  // entry here.
  map = std::move(alias);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.find("a")->second, "1");
  EXPECT_TRUE(map.try_emplace("b", "2").second);
}

TEST(StringMap, AKeyWithTheSameHashIsFoundOnlyByItsOwnBytes) {
  // A caller's precomputed hash must not stand in for the key: a prefix, an
  // extension or a same-length neighbour of a stored key misses.
  objects::StringMap map;
  const std::uint64_t hash = objects::StringMap::hash_function()("abc");
  map.try_emplace("abc", "1", hash);
  EXPECT_EQ(map.find("abc", hash)->second, "1");
  // All of these are looked up with the hash of "abc", so the hash can rule none of them out.
  for (const std::string_view other : {"ab"sv, "abcd"sv, "abd"sv, ""sv, "abc\0"sv}) {
    EXPECT_EQ(map.find(other, hash), map.end()) << other;
  }
}

TEST(StringMap, IterationVisitsEntriesAddedWhileItRuns) {
  // Adding crosses many arena blocks; a loop that keeps adding must still
  // reach every entry, including those of blocks made after it started.
  objects::StringMap map;
  std::vector<std::string> added = {"seed"};
  map.try_emplace(added.back(), "v");
  std::size_t visited = 0;
  // A range-for evaluates end() once, before the first addition, so that end must still mark the
  // end after the map has grown.
  for (const auto& entry : map) {
    ASSERT_EQ(entry.first, added[visited]);
    if (added.size() < 20000) {
      // The key is the count so far: "seed", then "1" up to "19999", 20000 in all.
      added.push_back(std::to_string(added.size()));
      map.try_emplace(added.back(), std::string(40, 'v'));
    }
    ++visited;
  }
  EXPECT_EQ(visited, 20000u);
  // An iterator taken from an empty map sees what is added later.
  objects::StringMap empty;
  // At this point it equals end(), and the later addition must change that.
  const auto begin = empty.begin();
  empty.try_emplace("x", "y");
  ASSERT_NE(begin, empty.end());
  EXPECT_EQ(begin->first, "x");
}

// Entries are pairs of views, so whoever keeps one depends on the map's storage staying alive.
static_assert(
    std::is_same_v<objects::StringMap::value_type, std::pair<std::string_view, std::string_view>>);

}  // namespace
