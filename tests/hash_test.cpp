// The maps' keyed hash as a defence: families of keys an attacker would try
// (counted collisions, never timings), transfer between secrets, a secret
// that differs between processes, and avalanche at short lengths.

#include "objects/internal/hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/process.hpp"

namespace {

using namespace std::string_literals;

constexpr objects::internal::HashSecret kSecretA{
    {0x8A5CD789635D2DFFULL, 0x121FD2155C472F96ULL, 0x0B3A3C4E1D5F6A7BULL, 0x6E1D5F2A3B4C7D8EULL,
     0xF00DFACE12345678ULL, 0x5851F42D4C957F2DULL, 0x14057B7EF767814FULL, 0xD6E8FEB86659FD93ULL}};
constexpr objects::internal::HashSecret kSecretB{
    {0x2545F4914F6CDD1DULL, 0x9E6C63D0676A9A99ULL, 0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL,
     0x8EBC6AF09C88C6E3ULL, 0x589965CC75374CC3ULL, 0x1D8E4E27C47D124FULL, 0x243F6A8885A308D3ULL}};

std::string LittleEndian(std::uint64_t value, std::size_t bytes = 8) {
  std::string out(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

struct Spread {
  bool distinct;
  std::size_t fullestBucket;  // of 65,536, by the low bits the map indexes with
};

Spread Measure(const std::vector<std::string>& keys, const objects::internal::HashSecret& secret) {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(keys.size());
  std::vector<std::uint32_t> buckets(1u << 16);
  for (const auto& key : keys) {
    const std::uint64_t hash = objects::internal::HashBytes(key, secret);
    hashes.push_back(hash);
    ++buckets[hash & 0xFFFF];
  }
  std::sort(hashes.begin(), hashes.end());
  return {std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end(),
          *std::max_element(buckets.begin(), buckets.end())};
}

// The fullest bucket for as many random keys of the same lengths.
std::size_t RandomFullestBucket(const std::vector<std::string>& keys) {
  std::mt19937_64 random(keys.size());
  std::vector<std::string> randomKeys;
  randomKeys.reserve(keys.size());
  for (const auto& key : keys) {
    std::string bytes(key.size(), '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    randomKeys.push_back(std::move(bytes));
  }
  return Measure(randomKeys, kSecretA).fullestBucket;
}

void ExpectNoMulticollision(const std::string& family, const std::vector<std::string>& keys) {
  const std::size_t baseline = RandomFullestBucket(keys);
  for (const auto* secret : {&kSecretA, &kSecretB}) {
    const Spread spread = Measure(keys, *secret);
    EXPECT_TRUE(spread.distinct) << family << ": two keys share a 64-bit hash";
    EXPECT_LE(spread.fullestBucket, 2 * baseline)
        << family << ": fullest bucket " << spread.fullestBucket << ", random keys " << baseline;
  }
}

constexpr std::size_t kFamilySize = 100000;

TEST(HashMulticollision, ChosenWordsAfterAnyPrefix) {
  // The words that zeroed a multiplier of the unkeyed hash this one replaced,
  // after 8 free bytes, at several lengths and block positions.
  const std::string zeroing = LittleEndian(0x9E3779B97F4A7C15ULL);
  for (const std::size_t blockAt : {0u, 16u, 32u}) {
    for (const std::size_t length : {20u, 32u, 33u, 64u, 100u}) {
      if (blockAt + 16 > length) continue;
      std::vector<std::string> keys;
      for (std::size_t i = 0; i < kFamilySize; ++i) {
        std::string key(length, 'x');
        key.replace(blockAt, 8, LittleEndian(i));
        key.replace(blockAt + 8, 8, zeroing);
        keys.push_back(std::move(key));
      }
      ExpectNoMulticollision(
          "block at " + std::to_string(blockAt) + ", length " + std::to_string(length), keys);
    }
  }
}

TEST(HashMulticollision, TrailingZeroBytes) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < kFamilySize; ++i) {
    keys.push_back(std::to_string(i % 1000) + std::string(i / 1000, '\0'));
  }
  ExpectNoMulticollision("trailing zeros", keys);
}

TEST(HashMulticollision, AllZeroKeysOfEveryLength) {
  std::vector<std::string> keys;
  for (std::size_t length = 0; length <= 512; ++length) keys.emplace_back(length, '\0');
  EXPECT_TRUE(Measure(keys, kSecretA).distinct);
  EXPECT_TRUE(Measure(keys, kSecretB).distinct);
}

TEST(HashMulticollision, LongKeysDifferingInAFewMiddleBytes) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < kFamilySize; ++i) {
    std::string key(1024, 'a');
    key.replace(509, 3, LittleEndian(i, 3));
    keys.push_back(std::move(key));
  }
  ExpectNoMulticollision("long keys", keys);
}

TEST(HashMulticollision, SequentialIds) {
  std::vector<std::string> decimal;
  std::vector<std::string> binary;
  std::vector<std::string> prefixed;
  for (std::size_t i = 0; i < kFamilySize; ++i) {
    decimal.push_back(std::to_string(i));
    binary.push_back(LittleEndian(i));
    prefixed.push_back("customer_record_field_" + std::to_string(i));
  }
  ExpectNoMulticollision("decimal ids", decimal);
  ExpectNoMulticollision("8-byte ids", binary);
  ExpectNoMulticollision("prefixed ids", prefixed);
}

TEST(HashSecret, CollisionsFoundUnderOneSecretDoNotTransfer) {
  // Pairs that share the low 24 bits under A, as an attacker who had learnt
  // A's collisions would collect them.
  std::unordered_map<std::uint32_t, std::string> seen;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; pairs.size() < 200; ++i) {
    std::string key = "field" + std::to_string(i);
    const auto low =
        static_cast<std::uint32_t>(objects::internal::HashBytes(key, kSecretA) & 0xFFFFFF);
    const auto [it, added] = seen.try_emplace(low, key);
    if (!added) pairs.emplace_back(it->second, std::move(key));
  }
  std::size_t stillColliding = 0;
  for (const auto& [first, second] : pairs) {
    ASSERT_EQ(objects::internal::HashBytes(first, kSecretA) & 0xFFFFFF,
              objects::internal::HashBytes(second, kSecretA) & 0xFFFFFF);
    stillColliding += (objects::internal::HashBytes(first, kSecretB) & 0xFFFFFF) ==
                      (objects::internal::HashBytes(second, kSecretB) & 0xFFFFFF);
  }
  EXPECT_EQ(stillColliding, 0u);
}

TEST(HashSecret, OneByteChangesAndLengthsChangeTheHash) {
  const std::string base(40, 'a');
  const auto baseHash = objects::internal::HashBytes(base, kSecretA);
  for (std::size_t pos = 0; pos < base.size(); ++pos) {
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == 'a') continue;
      std::string changed = base;
      changed[pos] = static_cast<char>(byte);
      ASSERT_NE(objects::internal::HashBytes(changed, kSecretA), baseHash) << pos << " " << byte;
    }
  }
  EXPECT_NE(objects::internal::HashBytes(""s, kSecretA),
            objects::internal::HashBytes("\0"s, kSecretA));
  EXPECT_NE(objects::internal::HashBytes("a"s, kSecretA),
            objects::internal::HashBytes("a"s, kSecretB));
}

TEST(HashSecret, AvalancheAtShortLengths) {
  // Flipping any input bit flips each output bit about half the time. The
  // bound is 6 standard deviations of the pairs measured, so a fair hash
  // passes, while a bit that never (or always) flips fails at once. One-byte
  // keys are measured exhaustively (128 pairs per input bit), longer ones on
  // 1,024 random keys.
  std::mt19937_64 random(7);
  for (const std::size_t length : {1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u, 11u, 12u,
                                   13u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 49u, 64u}) {
    const int samples = length == 1 ? 256 : 1024;
    const double pairs = length == 1 ? 128 : samples;
    const double bound = 6 * 0.5 / std::sqrt(pairs);
    std::vector<std::array<std::uint32_t, 64>> flips(8 * length);
    std::string key(length, '\0');
    for (int sample = 0; sample < samples; ++sample) {
      if (length == 1) {
        key[0] = static_cast<char>(sample);
      } else {
        for (auto& byte : key) byte = static_cast<char>(random());
      }
      const std::uint64_t before = objects::internal::HashBytes(key, kSecretA);
      for (std::size_t bit = 0; bit < 8 * length; ++bit) {
        key[bit / 8] = static_cast<char>(key[bit / 8] ^ (1 << (bit % 8)));
        const std::uint64_t diff = before ^ objects::internal::HashBytes(key, kSecretA);
        key[bit / 8] = static_cast<char>(key[bit / 8] ^ (1 << (bit % 8)));
        for (unsigned out = 0; out < 64; ++out) flips[bit][out] += (diff >> out) & 1;
      }
    }
    for (std::size_t bit = 0; bit < flips.size(); ++bit) {
      for (unsigned out = 0; out < 64; ++out) {
        const double rate = flips[bit][out] / double(samples);
        ASSERT_NEAR(rate, 0.5, bound)
            << "length " << length << ", input bit " << bit << ", output bit " << out;
      }
    }
  }
}

TEST(HashSecret, ProcessSecretIsDrawnOnceAndHasNoZeroWord) {
  const objects::internal::HashSecret& secret = objects::internal::ProcessSecret();
  EXPECT_EQ(&secret, &objects::internal::ProcessSecret());
  for (const auto word : secret.words) EXPECT_NE(word, 0u);
  const objects::internal::HashSecret fallback = objects::internal::FallbackSecret();
  for (const auto word : fallback.words) EXPECT_NE(word, 0u);
  EXPECT_NE(std::memcmp(&fallback, &secret, sizeof secret), 0);
}

// Run as a child by the test below: prints this process's hash of one key,
// under the process secret and under the fallback secret.
TEST(HashSecret, DISABLED_PrintForParent) {
  std::printf("hashes %016llx %016llx\n",
              static_cast<unsigned long long>(
                  objects::internal::HashBytes("user_id", objects::internal::ProcessSecret())),
              static_cast<unsigned long long>(
                  objects::internal::HashBytes("user_id", objects::internal::FallbackSecret())));
}

TEST(HashSecret, DiffersBetweenProcesses) {
  // A secret that is silently the same in every process (a constant, an
  // unseeded generator, a failed draw) is how this defence usually fails.
  // The link is read here rather than exec'd: under valgrind the process
  // behind /proc/self/exe is valgrind's, while reading it names this test.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto hashesOfAChild = [&] {
    const auto outcome = testing_support::Run(
        self,
        {"--gtest_also_run_disabled_tests", "--gtest_filter=HashSecret.DISABLED_PrintForParent"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const auto at = outcome.out.find("hashes ");
    EXPECT_NE(at, std::string::npos) << outcome.out;
    return at == std::string::npos ? std::string() : outcome.out.substr(at + 7, 33);
  };
  const std::string first = hashesOfAChild();
  const std::string second = hashesOfAChild();
  ASSERT_EQ(first.size(), 33u);
  ASSERT_EQ(second.size(), 33u);
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16)) << "the process secret";
  EXPECT_NE(first.substr(17), second.substr(17)) << "the fallback secret";
}

}  // namespace
