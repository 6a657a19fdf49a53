// caseconv's benchmark suite. Each workload runs for caseconv, a plain
// reference implementation, an ICU-based one and the floors, side by side in
// one run; the suite ends with a table of ratios, which is what to compare
// across machines (absolute times on shared machines are noise).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus.hpp"
#include "bench/icu_impl.hpp"
#include "bench/legacy_hash.hpp"
#include "bench/reference_impl.hpp"
#include "bench/styles_peers.hpp"
#include "objects/internal/hash.hpp"
#include "objects/string_map.hpp"
#include "str/internal/core.hpp"
#include "str/str.hpp"
#include "styles/styles.hpp"

// Each benchmark is a thin function that hands a converter, and a cache-clearing function where
// one is needed, to a shared template that runs the timed loop and publishes a cost per item, per
// byte or per cache entry. main runs the registered benchmarks through RatioReporter, which files
// those costs under the benchmark's name and argument, and PrintTable then divides pairs of them.
// The function names therefore serve as keys: a renamed benchmark shows as "not run" until its
// string in PrintTable changes too. Inputs are built once, on first use, and shared. The caches
// outlive a single benchmark, so the templates that fill them also empty them before they return.
extern char** environ;

// Every allocation through operator new is counted, so a benchmark can show
// that a loop allocates nothing.
namespace {
// Only differences between two readings are used, so relaxed ordering is enough. It is initialised
// at compile time, so allocations made by other static initialisers can already be counted.
std::atomic<std::size_t> allocations{0};
}  // namespace

// The standard new[] forwards here, so arrays are counted as well. malloc(0) may return null,
// which would look like a failure, so a request for 0 bytes asks for 1.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Blocks come from malloc above, so both forms must release them with free; the compiler may call
// either the plain or the sized one.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr std::size_t kIdentifiers = 100000;
// Must not exceed kIdentifiers, because HotKeys copies this many strings from the front of
// Corpus().
constexpr std::size_t kHotKeys = 1000;
constexpr std::size_t kTextBytes = 1 << 20;
constexpr std::size_t kMemoryEntries = 1000000;

// Built on the first call, so a filtered run pays only for the inputs it uses. Callers fetch it
// before their timed loop, which keeps the generation out of the measurement.
const std::vector<std::string>& Corpus() {
  static const auto corpus = bench::Identifiers(kIdentifiers);
  return corpus;
}

const std::vector<std::string>& Shuffled() {
  static const auto shuffled = [] {
    auto keys = Corpus();
    // The fixed seed gives the same order on every run with the same standard library, so runs
    // stay comparable.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    return keys;
  }();
  return shuffled;
}

// Call it after the timed loop, when state.iterations() holds the final count.
void PerItem(benchmark::State& state, std::size_t itemsPerIteration) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * itemsPerIteration));
  // The library multiplies this value by the iterations, divides by the seconds and then inverts
  // the result, which leaves nanoseconds per item. For 100000 items, 10 iterations and 0.05 s:
  // 0.0001 * 10 / 0.05 = 0.02, inverted 50 ns.
  state.counters["ns_per_item"] = benchmark::Counter(
      static_cast<double>(itemsPerIteration) / 1e9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Misses: every identifier converted once, caches cleared in between ----

template <class Convert, class Clear>
void MissPath(benchmark::State& state, Convert convert, Clear clear) {
  const auto& corpus = Corpus();
  for (auto _ : state) {
    // Emptying the caches costs time that depends on what the last pass left in them, so it stays
    // off the clock; without it every pass after the first would measure hits.
    state.PauseTiming();
    clear();
    state.ResumeTiming();
    for (const auto& id : corpus) benchmark::DoNotOptimize(convert(id));
  }
  // The last pass leaves the caches full; emptying them keeps its entries and memory away from the
  // next benchmark.
  clear();
  PerItem(state, corpus.size());
}

// Both caches are emptied even for a Camel benchmark, because a Camel conversion fills the Studly
// cache too; a leftover Studly entry would make a later miss cheaper than it is.
void ClearOurs() {
  str::CamelCache.clear();
  str::StudlyCache.clear();
}
void ClearPlain() {
  plain::CamelCache = {};
  plain::StudlyCache = {};
}
void ClearIcu() {
  icu_based::CamelCache = {};
  icu_based::StudlyCache = {};
}

void CamelMiss_Ours(benchmark::State& s) { MissPath(s, str::Camel, ClearOurs); }
void CamelMiss_Reference(benchmark::State& s) { MissPath(s, plain::Camel, ClearPlain); }
void CamelMiss_Icu(benchmark::State& s) { MissPath(s, icu_based::Camel, ClearIcu); }
void StudlyMiss_Ours(benchmark::State& s) { MissPath(s, str::Studly, ClearOurs); }
void StudlyMiss_Reference(benchmark::State& s) { MissPath(s, plain::Studly, ClearPlain); }
void StudlyMiss_Icu(benchmark::State& s) { MissPath(s, icu_based::Studly, ClearIcu); }
// UseRealTime makes the rate counters, ns_per_item among them, use wall-clock time instead of CPU
// time. Both sides of a ratio need the same clock, so set it on both or on neither.
BENCHMARK(CamelMiss_Ours)->UseRealTime();
BENCHMARK(CamelMiss_Reference)->UseRealTime();
BENCHMARK(CamelMiss_Icu)->UseRealTime();
BENCHMARK(StudlyMiss_Ours)->UseRealTime();
BENCHMARK(StudlyMiss_Reference)->UseRealTime();
BENCHMARK(StudlyMiss_Icu)->UseRealTime();

// ---- Hits: 1k hot keys, and 100k keys in random order ----

template <class Convert, class Clear>
void HitPath(benchmark::State& state, const std::vector<std::string>& keys, Convert convert,
             Clear clear) {
  clear();
  // This untimed pass puts the keys into the caches, so that the timed passes below look up keys
  // that were converted before.
  for (const auto& key : keys) convert(key);
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(convert(key));
  }
  clear();
  PerItem(state, keys.size());
}

const std::vector<std::string>& HotKeys() {
  static const std::vector<std::string> hot(Corpus().begin(), Corpus().begin() + kHotKeys);
  return hot;
}

void CamelHitHot_Ours(benchmark::State& s) { HitPath(s, HotKeys(), str::Camel, ClearOurs); }
void CamelHitHot_Reference(benchmark::State& s) { HitPath(s, HotKeys(), plain::Camel, ClearPlain); }
void CamelHitRandom_Ours(benchmark::State& s) { HitPath(s, Shuffled(), str::Camel, ClearOurs); }
void CamelHitRandom_Reference(benchmark::State& s) {
  HitPath(s, Shuffled(), plain::Camel, ClearPlain);
}
void CamelHitHot_LegacyHash(benchmark::State& s) {
  HitPath(s, HotKeys(), bench::LegacyHashCamel, bench::ClearLegacyHashCaches);
}
BENCHMARK(CamelHitHot_Ours)->UseRealTime();
BENCHMARK(CamelHitHot_LegacyHash)->UseRealTime();
BENCHMARK(CamelHitHot_Reference)->UseRealTime();
BENCHMARK(CamelHitRandom_Ours)->UseRealTime();
BENCHMARK(CamelHitRandom_Reference)->UseRealTime();

// Floor of a hit: hash the key, copy the stored value into a new string.
void CamelHitHot_FloorHashCopy(benchmark::State& state) {
  const auto& keys = HotKeys();
  std::vector<std::string> values;
  // The values are computed ahead and kept at the index of their key, so the loop below pays for
  // no conversion.
  for (const auto& key : keys) values.push_back(plain::LCFirst(plain::UCWords(key)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The hash is computed and dropped: there is no table lookup and no key comparison, which is
      // what makes this a lower bound for a hit rather than a cache of its own.
      benchmark::DoNotOptimize(objects::internal::ProcessKeyedHash{}(keys[i]));
      benchmark::DoNotOptimize(std::string(values[i]));
    }
  }
  PerItem(state, keys.size());
}
BENCHMARK(CamelHitHot_FloorHashCopy)->UseRealTime();

// It copies the identifier itself, not its converted form, and serves as the yardstick for "Camel
// miss / string copy".
void Identifier_FloorStringCopy(benchmark::State& state) {
  const auto& corpus = Corpus();
  for (auto _ : state) {
    for (const auto& id : corpus) benchmark::DoNotOptimize(std::string(id));
  }
  PerItem(state, corpus.size());
}
BENCHMARK(Identifier_FloorStringCopy)->UseRealTime();

// ---- Hash flooding: keys crafted against the unkeyed hash ----

constexpr std::size_t kFloodKeys = 20000;

// 20-byte keys: 8 free bytes, then the word that zeroed the legacy hash's
// multiplier, then a fixed tail; and random keys of the same shape.
std::vector<std::string> FloodKeys(bool crafted) {
  std::vector<std::string> keys;
  std::mt19937_64 random(11);
  for (std::size_t i = 0; i < kFloodKeys; ++i) {
    std::string key(20, 'x');
    // In crafted keys this word is the index, the only part that differs between them, so all
    // 20000 are distinct. The fixed seed above makes the random keys repeatable too.
    const std::uint64_t free = crafted ? i : random();
    const std::uint64_t second = crafted ? 0x9E3779B97F4A7C15ULL : random();
    // The words are stored in the machine's byte order and may contain zero bytes, which is
    // harmless as the string keeps its length of 20. Bytes 16 to 19 stay 'x'.
    std::memcpy(key.data(), &free, 8);
    std::memcpy(key.data() + 8, &second, 8);
    keys.push_back(std::move(key));
  }
  return keys;
}

// Times filling empty caches. Clearing comes after each pass, so the first pass relies on the
// caches being empty on entry; MissPath, HitPath and Memory leave them that way.
template <class Convert, class Clear>
void FloodPath(benchmark::State& state, bool crafted, Convert convert, Clear clear) {
  const auto keys = FloodKeys(crafted);
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(convert(key));
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
  PerItem(state, keys.size());
}
// The crafted and random variants differ only in the bytes of their keys, so their ratio isolates
// what the crafted bytes cost. A hash that spreads both alike gives about 1.
void CamelFlood_Ours(benchmark::State& s) { FloodPath(s, true, str::Camel, ClearOurs); }
void CamelFloodRandom_Ours(benchmark::State& s) { FloodPath(s, false, str::Camel, ClearOurs); }
void CamelFlood_LegacyHash(benchmark::State& s) {
  FloodPath(s, true, bench::LegacyHashCamel, bench::ClearLegacyHashCaches);
}
void CamelFloodRandom_LegacyHash(benchmark::State& s) {
  FloodPath(s, false, bench::LegacyHashCamel, bench::ClearLegacyHashCaches);
}
BENCHMARK(CamelFlood_Ours)->UseRealTime();
BENCHMARK(CamelFloodRandom_Ours)->UseRealTime();
BENCHMARK(CamelFlood_LegacyHash)->Iterations(1)->UseRealTime();  // quadratic: seconds a run
BENCHMARK(CamelFloodRandom_LegacyHash)->UseRealTime();

// ---- The hash alone, by key length ----

constexpr std::size_t kHashLengths[] = {3, 8, 16, 24, 40, 64, 256, 1024};

// Hashes 256 keys of one length per iteration, so that the loop does not repeat a single input.
// The length is the benchmark's argument.
template <class Hash>
void HashByLength(benchmark::State& state, Hash hash) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> keys(256, std::string(length, 'k'));
  // Key i gets byte i at position i % length, which makes the keys distinct even at length 3: key
  // 200 has byte 200 at index 2. Key 107 is left as it was, since 'k' is 107, and is still the
  // only one of its kind. A length of 0 would divide by zero.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i][i % length] = static_cast<char>(i);
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(hash(key));
  }
  PerItem(state, keys.size());
}
// The caches' hash as a hit runs it: inline, inside the library.
void Hash_Keyed(benchmark::State& s) { HashByLength(s, objects::internal::ProcessKeyedHash{}); }
void Hash_Legacy(benchmark::State& s) { HashByLength(s, bench::LegacyHash{}); }
// Registers one run per length, named like "Hash_Keyed/24". PrintTable builds the same names from
// kHashLengths, so a length added there appears in both places.
void HashLengths(benchmark::internal::Benchmark* b) {
  for (const std::size_t length : kHashLengths) b->Arg(static_cast<std::int64_t>(length));
}
BENCHMARK(Hash_Keyed)->Apply(HashLengths);
BENCHMARK(Hash_Legacy)->Apply(HashLengths);

// ---- UCWords over 1 MiB of text ----

const std::string& Ascii() {
  static const std::string text = bench::AsciiText(kTextBytes);
  return text;
}
const std::string& Mixed() {
  static const std::string text = bench::MixedText(kTextBytes);
  return text;
}

// Converts the whole text once per iteration; allocating and freeing the result is part of the
// time. The bytes processed become the bytes_per_second counter that the reporter reads.
template <class Convert>
void OverText(benchmark::State& state, const std::string& text, Convert convert) {
  for (auto _ : state) benchmark::DoNotOptimize(convert(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The string is zero-filled before the copy, so this floor includes an allocation and a fill.
// ByteLoop starts the same way, so the two differ only in how they copy.
std::string Memcpy(const std::string& text) {
  std::string out(text.size(), '\0');
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

// A plain byte-at-a-time copy: kept a loop (neither vectorized nor turned
// into memcpy), as the floor that a byte-wise conversion could reach.
__attribute__((optimize("no-tree-vectorize", "no-tree-loop-distribute-patterns"))) std::string
ByteLoop(const std::string& text) {
  std::string out(text.size(), '\0');
  char* to = out.data();
  const char* from = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = from[i];
  return out;
}

void UCWordsAscii_Ours(benchmark::State& s) { OverText(s, Ascii(), str::UCWords); }
void UCWordsAscii_Reference(benchmark::State& s) { OverText(s, Ascii(), plain::UCWords); }
void UCWordsAscii_Icu(benchmark::State& s) { OverText(s, Ascii(), icu_based::UCWords); }
void UCWordsAscii_FloorByteLoop(benchmark::State& s) { OverText(s, Ascii(), ByteLoop); }
void UCWordsAscii_FloorMemcpy(benchmark::State& s) { OverText(s, Ascii(), Memcpy); }
void UCWordsMixed_Ours(benchmark::State& s) { OverText(s, Mixed(), str::UCWords); }
void UCWordsMixed_Reference(benchmark::State& s) { OverText(s, Mixed(), plain::UCWords); }
void UCWordsMixed_Icu(benchmark::State& s) { OverText(s, Mixed(), icu_based::UCWords); }
BENCHMARK(UCWordsAscii_Ours)->UseRealTime();
BENCHMARK(UCWordsAscii_Reference)->UseRealTime();
BENCHMARK(UCWordsAscii_Icu)->UseRealTime();
BENCHMARK(UCWordsAscii_FloorByteLoop)->UseRealTime();
BENCHMARK(UCWordsAscii_FloorMemcpy)->UseRealTime();
BENCHMARK(UCWordsMixed_Ours)->UseRealTime();
BENCHMARK(UCWordsMixed_Reference)->UseRealTime();
BENCHMARK(UCWordsMixed_Icu)->UseRealTime();

// ---- The uncached core, as a miss computes it and the tool runs it ----

void StudlyFormAscii_Ours(benchmark::State& s) { OverText(s, Ascii(), str::internal::StudlyForm); }
BENCHMARK(StudlyFormAscii_Ours)->UseRealTime();

std::string CoreCamel(std::string_view id) {
  return str::internal::LowerFirst(str::internal::StudlyForm(id));
}
// Wrapped to give it the same signature as CoreCamel, so that both fit the same templates.
std::string StylesCamel(std::string_view id) { return styles::Camel(id); }

template <class Convert>
void EachId(benchmark::State& state, Convert convert) {
  const auto& corpus = Corpus();
  for (const auto& id : corpus) benchmark::DoNotOptimize(convert(id));  // warm-up
  for (auto _ : state) {
    for (const auto& id : corpus) benchmark::DoNotOptimize(convert(id));
  }
  PerItem(state, corpus.size());
}

// The floor of returning a result: a std::string copy of it.
template <class Convert>
void EachIdCopy(benchmark::State& state, Convert convert) {
  std::vector<std::string> results;
  // The results come from the converter that this floor is compared with, so the copies have the
  // very lengths it returns, and with them the same split between strings stored inline and on the
  // heap.
  for (const auto& id : Corpus()) results.push_back(convert(id));
  for (auto _ : state) {
    for (const auto& result : results) benchmark::DoNotOptimize(std::string(result));
  }
  PerItem(state, results.size());
}

// Appending every identifier's result to one string, emptied per pass, as
// the tool does with a block of lines; the floor appends the results' bytes.
template <class AppendOne>
void EachIdAppended(benchmark::State& state, AppendOne append) {
  const auto& corpus = Corpus();
  std::string out;
  // An untimed pass grows `out` to the size of a full block. clear() keeps that capacity, so the
  // timed passes repeat the same appends without growing the string again.
  for (const auto& id : corpus) append(out, id);
  for (auto _ : state) {
    out.clear();
    for (const auto& id : corpus) append(out, id);
    benchmark::DoNotOptimize(out.data());
  }
  PerItem(state, corpus.size());
}
template <class Convert>
void EachIdAppendedCopy(benchmark::State& state, Convert convert) {
  std::vector<std::string> results;
  for (const auto& id : Corpus()) results.push_back(convert(id));
  std::string out;
  for (auto _ : state) {
    out.clear();
    // One append per result rather than one for the whole block, so the floor makes as many calls
    // as the conversion it is compared with.
    for (const auto& result : results) out.append(result);
    benchmark::DoNotOptimize(out.data());
  }
  PerItem(state, results.size());
}

void CorpusCamel_Core(benchmark::State& s) { EachId(s, CoreCamel); }
void CorpusCamel_Styles(benchmark::State& s) { EachId(s, StylesCamel); }
void CorpusCamel_CoreCopyFloor(benchmark::State& s) { EachIdCopy(s, CoreCamel); }
void CorpusCamel_StylesCopyFloor(benchmark::State& s) { EachIdCopy(s, StylesCamel); }
void CorpusCamel_CoreAppend(benchmark::State& s) {
  EachIdAppended(s, [](std::string& out, std::string_view id) {
    // `out` already holds the earlier results, so the start must be noted before appending;
    // LowerFirstAt then changes this identifier's first letter and not the block's. wordStart is
    // set afresh for each identifier, so nothing carries over from the one before.
    const std::size_t start = out.size();
    bool wordStart = true;
    str::internal::AppendStudly(out, id, wordStart);
    str::internal::LowerFirstAt(out, start);
  });
}
void CorpusCamel_StylesAppend(benchmark::State& s) {
  EachIdAppended(s, [](std::string& out, std::string_view id) {
    styles::AppendTo(out, id, styles::Style::kCamel);
  });
}
void CorpusCamel_CoreAppendFloor(benchmark::State& s) { EachIdAppendedCopy(s, CoreCamel); }
void CorpusCamel_StylesAppendFloor(benchmark::State& s) { EachIdAppendedCopy(s, StylesCamel); }
BENCHMARK(CorpusCamel_Core)->UseRealTime();
BENCHMARK(CorpusCamel_Styles)->UseRealTime();
BENCHMARK(CorpusCamel_CoreCopyFloor)->UseRealTime();
BENCHMARK(CorpusCamel_StylesCopyFloor)->UseRealTime();
BENCHMARK(CorpusCamel_CoreAppend)->UseRealTime();
BENCHMARK(CorpusCamel_StylesAppend)->UseRealTime();
BENCHMARK(CorpusCamel_CoreAppendFloor)->UseRealTime();
BENCHMARK(CorpusCamel_StylesAppendFloor)->UseRealTime();

// ---- Memory per cache entry at 1M distinct identifiers ----

// In use from the heap proper and from mmap, where large blocks go.
std::size_t HeapInUse() {
  const auto info = mallinfo2();
  // uordblks covers blocks inside the heap and hblkhd those mapped on their own. main sets the
  // mmap threshold to 32 MiB, so a cache's table can land in either as it grows, and leaving one
  // out would miscount it.
  return info.uordblks + info.hblkhd;
}

// Measures heap growth rather than time. The identifiers are built before the first reading, so
// their own storage is not counted as cache memory.
template <class Convert, class Clear>
void Memory(benchmark::State& state, Convert convert, Clear clear) {
  const auto ids = bench::Identifiers(kMemoryEntries, 99);
  double perEntry = 0;
  for (auto _ : state) {
    clear();
    const std::size_t before = HeapInUse();
    for (const auto& id : ids) convert(id);  // fills both caches
    // Each identifier adds an entry to two caches, hence the factor 2: for 1000000 identifiers, a
    // growth of 200000000 bytes gives 100 bytes per entry.
    perEntry = static_cast<double>(HeapInUse() - before) / (2.0 * static_cast<double>(ids.size()));
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
  // A counter without flags is reported as it is, neither divided by time nor by iterations. With
  // more than one iteration it would hold the last pass's value.
  state.counters["bytes_per_entry"] = perEntry;
}
void Memory_Ours(benchmark::State& s) { Memory(s, str::Camel, ClearOurs); }
void Memory_Reference(benchmark::State& s) { Memory(s, plain::Camel, ClearPlain); }
BENCHMARK(Memory_Ours)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Memory_Reference)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The demo as a whole process ----

void RunProcess(benchmark::State& state, const char* path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output goes to /dev/null, so that neither a terminal nor a pipe affects the time.
  // The actions are prepared once and reused for every start.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The argument list must end with a null pointer. The cast is needed because posix_spawn takes
  // non-const strings, which it does not modify.
  char* argv[] = {const_cast<char*>(path), nullptr};
  for (auto _ : state) {
    pid_t pid;
    // posix_spawn returns the error number itself, not -1 with errno, so anything but 0 is a
    // failure.
    if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    // Waiting inside the loop makes an iteration last from the start of the process to its exit,
    // and reaps the child so that no zombies pile up.
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  PerItem(state, 1);
}
void Demo_Ours(benchmark::State& s) { RunProcess(s, CASECONV_DEMO_PATH); }
void Demo_FloorStaticC(benchmark::State& s) { RunProcess(s, CASECONV_DEMO_FLOOR_PATH); }
// The work happens in a child process, whose CPU time is not part of this process's own, so only
// the wall clock can measure it.
BENCHMARK(Demo_Ours)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(Demo_FloorStaticC)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

// ---- The word styles ----

// In the order of styles::Style.
constexpr const char* kStyleNames[] = {
    "snake",           "kebab",        "constant", "camel",     "pascal", "train",
    "title",           "dot",          "path",     "lower",     "upper",  "sentence",
    "screaming-kebab", "pascal-snake", "flat",     "upper-flat"};
// Used as the upper end of DenseRange, so kUpperFlat must stay the last enumerator and the values
// must run from 0 without gaps; a style placed after it would not be run.
constexpr int kLastStyle = static_cast<int>(styles::Style::kUpperFlat);
// Catches a style added before the last one without a name here. It compares counts only, so names
// in the wrong order still compile and would mislabel the table.
static_assert(std::size(kStyleNames) == kLastStyle + 1);

// Reads the benchmark's first argument, so it may be used only in benchmarks registered with Arg
// or DenseRange. Argument 3, for example, is the style that kStyleNames calls "camel".
styles::Style StyleOf(const benchmark::State& state) {
  return static_cast<styles::Style>(state.range(0));
}

template <class Convert>
void StylesIds(benchmark::State& state, Convert convert) {
  const auto& corpus = Corpus();
  const styles::Style style = StyleOf(state);
  // One untimed pass first: whichever benchmark ran first would otherwise
  // pay for the allocator's and the caches' warm-up.
  for (const auto& id : corpus) benchmark::DoNotOptimize(convert(id, style));
  for (auto _ : state) {
    for (const auto& id : corpus) benchmark::DoNotOptimize(convert(id, style));
  }
  PerItem(state, corpus.size());
}
void StylesIds_Ours(benchmark::State& s) {
  StylesIds(s, [](std::string_view id, styles::Style style) { return styles::Convert(id, style); });
}
// The overload with options, left at their defaults, and with affixes and
// separate numbers set: options cost only when set.
void StylesIds_OursDefaultOptions(benchmark::State& s) {
  // Built once, outside the lambda that captures it by reference, so the loop measures passing
  // options and not constructing them.
  const styles::Options options;
  StylesIds(s, [&](std::string_view id, styles::Style style) {
    return styles::Convert(id, style, options);
  });
}
void StylesIds_OursAffixesNumbers(benchmark::State& s) {
  const styles::Options options{.affixes = "_", .separateNumbers = true};
  StylesIds(s, [&](std::string_view id, styles::Style style) {
    return styles::Convert(id, style, options);
  });
}
void StylesIds_Reference(benchmark::State& s) { StylesIds(s, styles_peers::Reference); }
void StylesIds_Icu(benchmark::State& s) { StylesIds(s, styles_peers::Icu); }

// AppendTo into one string, cleared per identifier: after the first pass
// it has room for any of them, so the loop should allocate nothing.
void StylesIds_OursAppend(benchmark::State& state) {
  const auto& corpus = Corpus();
  const styles::Style style = StyleOf(state);
  std::string out;
  for (const auto& id : corpus) {
    out.clear();
    styles::AppendTo(out, id, style);
  }
  // Read after the warm-up pass, so the growth of `out` there is not counted.
  const std::size_t before = allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    for (const auto& id : corpus) {
      out.clear();
      styles::AppendTo(out, id, style);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // The right side of an assignment is evaluated before the left, so the map entry that counters[]
  // may allocate here is not counted. The value is the total over all iterations, so a single
  // allocation anywhere in the loop shows.
  state.counters["allocations"] =
      static_cast<double>(allocations.load(std::memory_order_relaxed) - before);
  PerItem(state, corpus.size());
}

template <class Convert>
void StylesMixed(benchmark::State& state, Convert convert) {
  // The whole text is one conversion, so this shows throughput on long input, where StylesIds
  // shows the cost of a call on short ones.
  const std::string& text = Mixed();
  const styles::Style style = StyleOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(convert(text, style));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void StylesMixed_Ours(benchmark::State& s) {
  StylesMixed(
      s, [](std::string_view text, styles::Style style) { return styles::Convert(text, style); });
}
void StylesMixed_Icu(benchmark::State& s) { StylesMixed(s, styles_peers::Icu); }

BENCHMARK(StylesIds_Ours)->DenseRange(0, kLastStyle)->UseRealTime();
// Arguments 0 and 3 are snake and camel. The loop over {0, 3} in PrintTable names the same two and
// must change together with these.
BENCHMARK(StylesIds_OursDefaultOptions)->Arg(0)->Arg(3)->UseRealTime();
BENCHMARK(StylesIds_OursAffixesNumbers)->Arg(0)->Arg(3)->UseRealTime();
BENCHMARK(StylesIds_OursAppend)->DenseRange(0, kLastStyle)->UseRealTime();
BENCHMARK(StylesIds_Reference)->DenseRange(0, kLastStyle)->UseRealTime();
BENCHMARK(StylesIds_Icu)->DenseRange(0, kLastStyle)->UseRealTime();
BENCHMARK(StylesMixed_Ours)->DenseRange(0, kLastStyle)->UseRealTime();
BENCHMARK(StylesMixed_Icu)->DenseRange(0, kLastStyle)->UseRealTime();

// ---- The ratio table ----

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

  // The library calls this as benchmarks finish. The base class prints the usual lines, then the
  // costs are kept for PrintTable, which needs both sides of a ratio and so has to wait for the
  // end.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With --benchmark_repetitions, the median stands for the benchmark;
      // the other aggregates are ignored.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // The run's full name also carries settings, as in "StylesIds_Ours/3/real_time". Joining
      // only the function name and the arguments gives "StylesIds_Ours/3", the form that
      // PrintTable looks up.
      const std::string name = run.run_name.args.empty()
                                   ? run.run_name.function_name
                                   : run.run_name.function_name + "/" + run.run_name.args;
      // A single run is recorded until a median arrives and replaces it; after that, single runs
      // of the same benchmark no longer overwrite it. Without repetitions the one run stands.
      if (!median && medians_.count(name) != 0) continue;
      if (median) medians_.insert(name);
      // A missing counter reads as 0, so the tests below for more than 0 check that it is there
      // and also keep the division away from zero.
      const auto counter = [&](const char* counterName) {
        const auto it = run.counters.find(counterName);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      if (counter("ns_per_item") > 0) cost_[name] = counter("ns_per_item");
      // Throughput is turned into seconds per byte, so that in cost_ a lower number is better
      // whichever counter it came from: 2e9 bytes per second becomes 5e-10.
      if (counter("bytes_per_second") > 0) cost_[name] = 1.0 / counter("bytes_per_second");
      if (counter("bytes_per_entry") > 0) cost_[name] = counter("bytes_per_entry");
      // Tested by presence and not by value, because 0 is the result the table hopes for and must
      // be recorded.
      if (run.counters.count("allocations") != 0) allocations_[name] = counter("allocations");
    }
  }

  // Prints ours ÷ other, as a cost ratio (lower is better) or, for
  // throughput, as a speed ratio (higher is better), with the target.
  void PrintTable() const {
    std::printf("\n%-44s %10s %14s  %s\n", "ratio", "measured", "target", "");
    Row("Camel miss / reference", "CamelMiss_Ours", "CamelMiss_Reference", false, "<= 0.10");
    Row("Camel miss / ICU", "CamelMiss_Ours", "CamelMiss_Icu", false, "<= 0.40");
    Row("Studly miss / reference", "StudlyMiss_Ours", "StudlyMiss_Reference", false, "");
    Row("Studly miss / ICU", "StudlyMiss_Ours", "StudlyMiss_Icu", false, "");
    Row("Camel hit, 1k hot / (hash + copy)", "CamelHitHot_Ours", "CamelHitHot_FloorHashCopy", false,
        "<= 1.25");
    Row("Camel hit, 1k hot / reference", "CamelHitHot_Ours", "CamelHitHot_Reference", false,
        "<= 0.75");
    Row("Camel hit, 1k hot / legacy-hash peer", "CamelHitHot_Ours", "CamelHitHot_LegacyHash", false,
        "<= 1.10");
    Row("Camel, 20k flood keys / 20k random keys", "CamelFlood_Ours", "CamelFloodRandom_Ours",
        false, "<= 1.50");
    Row("legacy hash: flood keys / random keys", "CamelFlood_LegacyHash",
        "CamelFloodRandom_LegacyHash", false, "");
    // Label and names are put together per length; a length left out of the run by a filter prints
    // as "not run".
    for (const std::size_t length : kHashLengths) {
      const std::string suffix = "/" + std::to_string(length);
      const std::string label = "keyed hash / legacy, " + std::to_string(length) + " bytes";
      Row(label.c_str(), "Hash_Keyed" + suffix, "Hash_Legacy" + suffix, false, "");
    }
    Row("Camel hit, 100k random / reference", "CamelHitRandom_Ours", "CamelHitRandom_Reference",
        false, "<= 0.60");
    Row("Camel miss / string copy", "CamelMiss_Ours", "Identifier_FloorStringCopy", false, "");
    Row("UCWords ASCII speed / byte-copy loop", "UCWordsAscii_Ours", "UCWordsAscii_FloorByteLoop",
        true, ">= 1.00");
    Row("UCWords ASCII speed / memcpy", "UCWordsAscii_Ours", "UCWordsAscii_FloorMemcpy", true,
        ">= 0.40");
    Row("core studly ASCII speed / memcpy", "StudlyFormAscii_Ours", "UCWordsAscii_FloorMemcpy",
        true, ">= 0.22");
    Row("UCWords ASCII speed / reference", "UCWordsAscii_Ours", "UCWordsAscii_Reference", true, "");
    Row("UCWords ASCII speed / ICU", "UCWordsAscii_Ours", "UCWordsAscii_Icu", true, "");
    Row("UCWords mixed speed / ICU", "UCWordsMixed_Ours", "UCWordsMixed_Icu", true, ">= 4.00");
    Row("core camel, ids / string copy", "CorpusCamel_Core", "CorpusCamel_CoreCopyFloor", false,
        "<= 1.50");
    Row("styles::Camel, ids / string copy", "CorpusCamel_Styles", "CorpusCamel_StylesCopyFloor",
        false, "<= 1.50");
    Row("core camel append, ids / append", "CorpusCamel_CoreAppend", "CorpusCamel_CoreAppendFloor",
        false, "<= 3.00");
    Row("styles camel AppendTo, ids / append", "CorpusCamel_StylesAppend",
        "CorpusCamel_StylesAppendFloor", false, "<= 3.00");
    Row("UCWords mixed speed / reference", "UCWordsMixed_Ours", "UCWordsMixed_Reference", true, "");
    Row("memory per entry / reference", "Memory_Ours", "Memory_Reference", false, "<= 0.45");
    Row("demo process / static C program", "Demo_Ours", "Demo_FloorStaticC", false, "<= 1.20");
    for (const int s : {0, 3}) {
      const std::string arg = "/" + std::to_string(s);
      const std::string style = kStyleNames[s];
      // The label is a temporary string, which lives until the call returns; Row prints it and
      // does not keep the pointer.
      Row((style + " ids, default options / none").c_str(), "StylesIds_OursDefaultOptions" + arg,
          "StylesIds_Ours" + arg, false, "<= 1.10");
      Row((style + " ids, affixes and numbers / none").c_str(),
          "StylesIds_OursAffixesNumbers" + arg, "StylesIds_Ours" + arg, false, "<= 1.30");
    }
    for (std::size_t s = 0; s < std::size(kStyleNames); ++s) {
      const std::string arg = "/" + std::to_string(s);
      const std::string style = kStyleNames[s];
      Row((style + " ids / reference").c_str(), "StylesIds_Ours" + arg, "StylesIds_Reference" + arg,
          false, "<= 0.25");
      Row((style + " ids / ICU").c_str(), "StylesIds_Ours" + arg, "StylesIds_Icu" + arg, false,
          "<= 0.35");
      Row((style + " mixed speed / ICU").c_str(), "StylesMixed_Ours" + arg, "StylesMixed_Icu" + arg,
          true, ">= 2.00");
      // The speed form works for costs per item too: 26 ns for Convert against 20 ns for AppendTo
      // gives 26 / 20 = 1.30, which just meets the target.
      Row((style + " AppendTo speed / Convert").c_str(), "StylesIds_OursAppend" + arg,
          "StylesIds_Ours" + arg, true, ">= 1.30");
      // Looked up with find, since [] would insert and cannot be used in a const method. If a
      // filter left the benchmark out, no line is printed.
      const auto it = allocations_.find("StylesIds_OursAppend" + arg);
      if (it != allocations_.end()) {
        std::printf("%-44s %10.0f %14s  %s\n", (style + " AppendTo allocations, warm").c_str(),
                    it->second, "== 0", it->second == 0 ? "met" : "MISSED");
      }
    }
  }

 private:
  // Prints one line of the table. An empty target means the ratio is for information and gets no
  // verdict; otherwise it must read "<= x" or ">= x", with exactly one space.
  void Row(const char* label, const std::string& ours, const std::string& other, bool speed,
           const char* target) const {
    const auto a = cost_.find(ours);
    const auto b = cost_.find(other);
    // With a filter, one side may not have run; the row is still printed, so the table keeps its
    // shape.
    if (a == cost_.end() || b == cost_.end()) {
      std::printf("%-44s %10s %14s\n", label, "not run", target);
      return;
    }
    // Both numbers are costs, so a speed ratio is the inverse: with ours at 10 and the other at
    // 40, the cost ratio is 0.25 and the speed ratio 4.00.
    const double ratio = speed ? b->second / a->second : a->second / b->second;
    std::string verdict;
    if (*target) {
      // Skips the operator and the space, so "<= 0.10" is read as 0.10. The direction comes from
      // the first character and not from `speed`, so the caller has to pass a pair that agrees.
      const double bound = std::atof(target + 3);
      const bool met = target[0] == '<' ? ratio <= bound : ratio >= bound;
      verdict = met ? "met" : "MISSED";
    }
    std::printf("%-44s %10.3f %14s  %s\n", label, ratio, target, verdict.c_str());
  }

  // Keyed by name and argument. The unit depends on the benchmark's counter (nanoseconds per item,
  // seconds per byte or bytes per entry), so only benchmarks with the same counter may be divided.
  std::map<std::string, double> cost_;
  std::map<std::string, double> allocations_;
  // Names whose stored cost is a median and must not be replaced by a single run.
  std::set<std::string> medians_;
};

// Google Benchmark applies --benchmark_color only to the reporter it makes
// itself, so a custom one reads the flag the same way: auto (the default)
// means colour on a terminal only.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv) {
  std::string_view color = "auto";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // If the flag is given more than once, the last one wins. A value that is neither "auto" nor
    // one of the words for on, listed below, turns colour off.
    if (arg.starts_with("--benchmark_color=")) color = arg.substr(arg.find('=') + 1);
  }
  // getenv returns null when TERM is unset, and a string_view must not be built from null, so the
  // test for null comes before the comparison with "dumb".
  const char* term = std::getenv("TERM");
  const bool terminal =
      ::isatty(STDOUT_FILENO) != 0 && term != nullptr && std::string_view(term) != "dumb";
  const bool on = color == "auto" ? terminal
                                  : color == "true" || color == "yes" || color == "1" ||
                                        color == "on" || color == "always";
  // Both choices keep the tabular layout, which prints the counters in columns; only the colour
  // differs.
  return on ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace

int main(int argc, char** argv) {
  // Fix the allocator's state up front. glibc raises its mmap threshold as
  // large blocks are freed, so without this a peer that grows its output by
  // reallocation runs at one speed or another (up to 1.5x apart) depending on
  // which benchmarks ran before it.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Up to 256 MiB of freed memory at the top of the heap stays with the process, so a benchmark
  // that frees and reallocates large results does not fault the same pages in again on each pass.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Must come before Initialize, which removes the flags it recognises from argv,
  // --benchmark_color among them.
  const auto options = ConsoleOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A mistyped flag ends the program here, before any benchmark has run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(options);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Reads what the reporter collected during the run, so it has to follow RunSpecifiedBenchmarks;
  // earlier, every ratio would print as "not run".
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
