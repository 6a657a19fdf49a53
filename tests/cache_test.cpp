// What the memo caches hold after which calls.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "str/str.hpp"

namespace {

using namespace std::string_literals;
using Contents = std::map<std::string, std::string>;

// Copying into an ordered map makes comparisons independent of the cache's own iteration order,
// and gives a snapshot that stays fixed while the cache grows. A key met twice would be dropped
// silently by emplace, so tests about the number of entries use size() instead.
Contents ContentsOf(const objects::StringMap& map) {
  Contents contents;
  for (const auto& [key, value] : map) contents.emplace(key, value);
  return contents;
}

class Caches : public testing::Test {
 protected:
  // The caches are globals that outlive a test, so exact contents and sizes can be asserted only
  // after clearing what earlier tests in the process left.
  void SetUp() override {
    for (auto* map : {&str::SnakeCache, &str::CamelCache, &str::StudlyCache, &str::UidFactory}) {
      map->clear();
    }
  }
};

// The camel form is built from the studly one, which is why one call leaves two entries: "a-b"
// gives "AB", then "aB".
TEST_F(Caches, FirstCamelFillsBothCachesAndNothingElse) {
  EXPECT_EQ(str::Camel("a-b"), "aB");
  EXPECT_EQ(ContentsOf(str::CamelCache), (Contents{{"a-b", "aB"}}));
  EXPECT_EQ(ContentsOf(str::StudlyCache), (Contents{{"a-b", "AB"}}));
  EXPECT_TRUE(str::SnakeCache.empty());
  EXPECT_TRUE(str::UidFactory.empty());
}

TEST_F(Caches, HitsReturnTheSameAndChangeNothing) {
  ASSERT_EQ(str::Camel("a-b"), "aB");
  ASSERT_EQ(str::Studly("c_d"), "CD");
  const Contents camel = ContentsOf(str::CamelCache);
  const Contents studly = ContentsOf(str::StudlyCache);
  EXPECT_EQ(str::Camel("a-b"), "aB");
  // This hits the entry that Camel stored on its way, not one from an earlier Studly call.
  EXPECT_EQ(str::Studly("a-b"), "AB");
  EXPECT_EQ(str::Studly("c_d"), "CD");
  EXPECT_EQ(ContentsOf(str::CamelCache), camel);
  EXPECT_EQ(ContentsOf(str::StudlyCache), studly);
}

TEST_F(Caches, CamelHitSkipsStudly) {
  ASSERT_EQ(str::Camel("a-b"), "aB");
  // If the next Camel call recomputed its result, it would fill this cache again, so its staying
  // empty shows that the camel entry alone answered.
  str::StudlyCache.clear();
  EXPECT_EQ(str::Camel("a-b"), "aB");
  EXPECT_TRUE(str::StudlyCache.empty());
}

TEST_F(Caches, CamelReusesAStudlyEntry) {
  ASSERT_EQ(str::Studly("x-y"), "XY");
  EXPECT_EQ(str::Camel("x-y"), "xY");
  EXPECT_EQ(ContentsOf(str::StudlyCache), (Contents{{"x-y", "XY"}}));
  EXPECT_EQ(ContentsOf(str::CamelCache), (Contents{{"x-y", "xY"}}));
}

TEST_F(Caches, KeysAreTheExactInputBytes) {
  // Same results, different keys: case, separators, zero bytes, and an
  // ill-formed byte versus the replacement character it reads as.
  const std::string inputs[] = {"a-b",   "A-B", "a_b",  "a b",         "a\0b"s,
                                "a\0c"s, "a",   "\xFF", "\xEF\xBF\xBD"};
  for (const auto& input : inputs) str::Studly(input);
  ASSERT_EQ(str::StudlyCache.size(), std::size(inputs));
  for (const auto& input : inputs) {
    const auto entry = str::StudlyCache.find(input);
    ASSERT_NE(entry, str::StudlyCache.end()) << testing::PrintToString(input);
    EXPECT_EQ(entry->first, input);
  }
  EXPECT_EQ(str::StudlyCache.find("\xFF")->second, "\xEF\xBF\xBD");
  EXPECT_EQ(str::StudlyCache.find("\xEF\xBF\xBD")->second, "\xEF\xBF\xBD");
  // Two bytes, the second zero: longer than the stored "a" and a prefix of the stored "a\0b". A
  // lookup that stopped at the zero byte or matched prefixes would wrongly find it.
  EXPECT_FALSE(str::StudlyCache.contains("a\0"s));
  EXPECT_TRUE(str::CamelCache.empty());
}

TEST_F(Caches, EachDistinctInputAddsOneEntryToEachCacheItPasses) {
  // Variants of one identifier that differ only in case or separator, plus
  // repeats: every new key adds exactly one entry, every repeat adds none.
  const std::string words[] = {"user-id",  "User-Id", "USER-ID",  "user_id",  "user id",
                               "user--id", "userId",  "user-id ", " user-id", "user-id\0"s};
  std::size_t expected = 0;
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 100; ++n) {
      for (const auto& word : words) {
        // No word ends in a digit, so each pair of word and number gives a distinct key: 10 words
        // times 100 numbers make 1000 entries.
        const std::string input = word + std::to_string(n);
        str::Camel(input);
        if (round == 0) ++expected;
        ASSERT_EQ(str::CamelCache.size(), expected) << input;
        ASSERT_EQ(str::StudlyCache.size(), expected) << input;
        str::Studly(input);  // already there through Camel
        ASSERT_EQ(str::StudlyCache.size(), expected) << input;
      }
    }
  }
  EXPECT_EQ(expected, 100 * std::size(words));
  EXPECT_TRUE(str::SnakeCache.empty());
  EXPECT_TRUE(str::UidFactory.empty());
}

TEST_F(Caches, ALoopOverACacheSeesTheEntriesItsConversionsAdd) {
  // Converting while iterating is how a caller would expand a cache's keys;
  // the loop must carry on past the arena blocks its own calls create.
  str::Camel("id-0");
  std::size_t visited = 0;
  for (const auto& [key, value] : str::CamelCache) {
    EXPECT_EQ(value, str::Camel(key));
    // The size is read before the insertion, so with only "id-0" stored this adds "id-1", and with
    // 4999 entries "id-4999". Each visit below the limit adds one unseen key, and the loop reaches
    // 5000 only if iteration also yields entries added after it began.
    if (str::CamelCache.size() < 5000) str::Camel("id-" + std::to_string(str::CamelCache.size()));
    ++visited;
  }
  EXPECT_EQ(visited, 5000u);
  EXPECT_EQ(str::CamelCache.size(), 5000u);
}

// An empty key and an empty value form a real entry, not a sign of a miss.
TEST_F(Caches, EmptyTextIsCachedLikeAnyOther) {
  EXPECT_EQ(str::Camel(""), "");
  EXPECT_EQ(ContentsOf(str::CamelCache), (Contents{{"", ""}}));
  EXPECT_EQ(ContentsOf(str::StudlyCache), (Contents{{"", ""}}));
}

TEST_F(Caches, UCWordsAndLCFirstTouchNoCache) {
  str::UCWords("a-b");
  str::LCFirst("A-B");
  EXPECT_TRUE(str::CamelCache.empty());
  EXPECT_TRUE(str::StudlyCache.empty());
}

}  // namespace
