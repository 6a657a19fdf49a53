#include "cli/chunked_conversion.hpp"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace cli {
namespace {

// The line ends in `text`, sixteen bytes at a time where SSE2 serves.
std::size_t LineEndsIn(std::string_view text) noexcept {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (i + 16 <= text.size()) {
    // Per byte lane, up to 255 blocks' counts, then summed.
    __m128i lanes = _mm_setzero_si128();
    for (int blocks = 0; blocks < 255 && i + 16 <= text.size(); ++blocks, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, newline));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < text.size(); ++i) count += text[i] == '\n' ? 1 : 0;
  return count;
}

struct Chunk {
  [[nodiscard]] std::string_view Input() const noexcept { return {bytes.get(), size}; }

  // Room for a chunk's bytes, made once: the first `size` are the chunk.
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  bool atLineStart = false;  // after a boundary byte, or the file's start
  bool first = false;        // the file's start
  // Whether it is converted apart: it starts after a boundary byte, and the
  // chunks before did not seem to end inside a text.
  bool convert = false;
  // What converting it apart found.
  std::size_t lines = 0;  // line ends in the input
  std::string output;
  std::vector<formats::Report> reports;
  bool ok = true;
  bool endsAtBoundary = false;
  std::exception_ptr failure;
  std::atomic<bool> done{false};
};

class Workers {
 public:
  Workers(unsigned count, const ChunkedConversion& conversion) : conversion_(conversion) {
    threads_.reserve(count);
    try {
      for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No room for another thread (an address-space limit, a thread cap):
      // those made serve, and the reading thread converts what they leave.
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // The threads are joined as threads_ goes, first of the members.
  }

  void Submit(Chunk& chunk) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&chunk);
    }
    wake_.notify_one();
  }

  // Converts the oldest chunk no thread has taken yet, on the caller's
  // thread; false if there is none.
  bool ConvertOne(formats::KeyCache& cache) {
    Chunk* chunk = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (queue_.empty()) return false;
      chunk = queue_.front();
      queue_.pop_front();
    }
    ConvertAndTell(*chunk, cache);
    return true;
  }

 private:
  void Work() {
    formats::KeyCache cache;
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        chunk = queue_.front();
        queue_.pop_front();
      }
      ConvertAndTell(*chunk, cache);
    }
  }

  void ConvertAndTell(Chunk& chunk, formats::KeyCache& cache) const {
    Convert(chunk, cache);
    chunk.done.store(true, std::memory_order_release);
    chunk.done.notify_one();
  }

  void Convert(Chunk& chunk, formats::KeyCache& cache) const {
    chunk.lines = LineEndsIn(chunk.Input());
    chunk.output.clear();
    chunk.reports.clear();
    chunk.failure = nullptr;
    if (!chunk.convert) return;
    try {
      const auto converter = conversion_.make(cache);
      if (!chunk.first) converter->ContinuesAnInput();
      chunk.ok = converter->Feed(chunk.Input(), chunk.output);
      chunk.endsAtBoundary = chunk.ok && converter->AtBoundary();
      chunk.reports = converter->TakeReports();
    } catch (...) {
      chunk.failure = std::current_exception();
    }
  }

  const ChunkedConversion& conversion_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Chunk*> queue_;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

std::vector<formats::Report> PlacedAfter(std::size_t linesBefore,
                                         std::vector<formats::Report> found) {
  for (formats::Report& report : found) {
    if (report.line != 0) report.line += linesBefore;
  }
  return found;
}

// Reads into `chunk` what `carry` holds and what follows in the file, up to
// a chunk's size, and cuts it after its last boundary byte, the rest carried
// to the next. Returns the errno of a failed read, or 0; `end` is set at the
// end of the file or a failed read, `cut` when the chunk ends after a
// boundary byte.
int Fill(int fd, const ChunkedConversion& conversion, std::string& carry, Chunk& chunk, bool& end,
         bool& cut) {
  if (!chunk.bytes) chunk.bytes = std::make_unique_for_overwrite<char[]>(conversion.chunkBytes);
  char* const bytes = chunk.bytes.get();
  (void)carry.copy(bytes, carry.size());
  const std::size_t held = carry.size();
  carry.clear();
  ssize_t got = 0;
  do {
    got = ::read(fd, bytes + held, conversion.chunkBytes - held);
  } while (got < 0 && errno == EINTR);
  const int error = got < 0 ? errno : 0;
  end = got <= 0;
  chunk.size = held + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  cut = false;
  if (end) return error;
  if (const void* last = ::memrchr(bytes, conversion.boundaryByte, chunk.size); last != nullptr) {
    const std::size_t kept = static_cast<std::size_t>(static_cast<const char*>(last) - bytes) + 1;
    carry.assign(bytes + kept, chunk.size - kept);
    chunk.size = kept;
    cut = true;
  }
  return 0;
}

}  // namespace

int ConvertInChunks(int fd, const ChunkedConversion& conversion) {
  // Room for the chunks in flight, and the one before the oldest, which may
  // have to be read again.
  std::vector<Chunk> ring(std::size_t{conversion.threads} + 3);
  // This thread converts too, while the chunk it waits for is not taken.
  Workers workers(conversion.threads - 1, conversion);

  std::string carry;
  bool end = false;
  bool startsAtBoundaryByte = true;  // the next chunk to read
  std::size_t read = 0;              // chunks read so far
  std::size_t taken = 0;             // chunks whose output is written

  // The converter that has read everything so far, while chunks go on from
  // one another; the line its input began on.
  formats::KeyCache cache;
  std::unique_ptr<formats::StreamConverter> inOrder;
  std::size_t inOrderLinesBefore = 0;
  std::size_t linesBefore = 0;  // before the next chunk to take
  bool insideText = false;      // where the chunks taken so far end
  const Chunk* previous = nullptr;
  std::string output;

  // A converter in order. Unless the chunks so far end at a boundary and at
  // a line's start, it reads the previous chunk again first: that chunk was
  // converted apart from a boundary, so this gives the state at its end, and
  // places what follows.
  const auto startInOrder = [&](bool atLineStart) {
    inOrder = conversion.make(cache);
    inOrderLinesBefore = linesBefore;
    if ((!insideText && atLineStart) || previous == nullptr) {
      if (taken != 0) inOrder->ContinuesAnInput();
      return;
    }
    if (!previous->first) inOrder->ContinuesAnInput();
    inOrderLinesBefore -= previous->lines;
    std::string ignored;
    (void)inOrder->Feed(previous->Input(), ignored);
    (void)inOrder->TakeReports();
  };

  int readError = 0;
  for (;;) {
    while (!end && read - taken < ring.size() - 1) {
      Chunk& chunk = ring[read % ring.size()];
      bool cut = false;
      // What was read before a failed read is still converted and written.
      readError = Fill(fd, conversion, carry, chunk, end, cut);
      if (chunk.size == 0) break;
      chunk.atLineStart = startsAtBoundaryByte;
      chunk.first = read == 0;
      chunk.convert = startsAtBoundaryByte && !insideText;
      startsAtBoundaryByte = cut;
      chunk.done.store(false, std::memory_order_relaxed);
      workers.Submit(chunk);
      ++read;
    }
    if (taken == read) break;

    Chunk& chunk = ring[taken % ring.size()];
    while (!chunk.done.load(std::memory_order_acquire)) {
      if (!workers.ConvertOne(cache)) chunk.done.wait(false, std::memory_order_acquire);
    }
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    bool ok = true;
    if (chunk.convert && !insideText) {
      inOrder.reset();
      conversion.write(chunk.output);
      conversion.report(PlacedAfter(linesBefore, std::move(chunk.reports)));
      ok = chunk.ok;
      insideText = !chunk.endsAtBoundary;
    } else {
      if (!inOrder) startInOrder(chunk.atLineStart);
      output.clear();
      ok = inOrder->Feed(chunk.Input(), output);
      conversion.write(output);
      conversion.report(PlacedAfter(inOrderLinesBefore, inOrder->TakeReports()));
      insideText = !inOrder->AtBoundary();
    }
    linesBefore += chunk.lines;
    previous = &chunk;
    ++taken;
    if (!ok) {
      if (!conversion.copyRestAfterFault) return 0;
      // What is read but not taken, what is carried, and what is left.
      for (; taken < read; ++taken) {
        Chunk& next = ring[taken % ring.size()];
        while (!next.done.load(std::memory_order_acquire)) {
          if (!workers.ConvertOne(cache)) next.done.wait(false, std::memory_order_acquire);
        }
        conversion.write(next.Input());
      }
      conversion.write(carry);
      std::vector<char> buffer(std::size_t{1} << 16);
      for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return readError;
        conversion.write({buffer.data(), static_cast<std::size_t>(got)});
      }
    }
  }

  if (readError != 0) return readError;
  if (!inOrder) startInOrder(true);
  output.clear();
  (void)inOrder->Finish(output);
  conversion.write(output);
  conversion.report(PlacedAfter(inOrderLinesBefore, inOrder->TakeReports()));
  return 0;
}

}  // namespace cli
