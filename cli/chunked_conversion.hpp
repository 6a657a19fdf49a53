// A regular file converted on several threads, with the same output and
// reports as one converter fed the whole file.
//
// The file is read in chunks, each cut after its last line end (or the byte
// that ends records) where it has one. Each chunk is converted, by a worker
// or by the reading thread while it waits, with a converter made new, as if
// the chunk began the input. The chunks are taken
// in order: a chunk's output stands when the converter before it ended at a
// boundary (between JSON texts, at a record's start, outside an identifier);
// otherwise (a JSON text or a quoted CSV field going on over lines) that
// output is thrown away and the chunk is converted again, in order, by a
// converter that has read everything before it. Reports are placed in the
// whole file by the lines of the chunks before.

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"

namespace cli {

// A chunk's size: large enough that a worker's cache of keys pays off, small
// enough that the chunks in flight stay a few MiB.
inline constexpr std::size_t kChunkBytes = std::size_t{128} << 10;

struct ChunkedConversion {
  // The threads that convert chunks, the caller's among them: at least 2.
  unsigned threads = 2;
  std::size_t chunkBytes = kChunkBytes;
  // Chunks end after this byte where they can.
  char boundaryByte = '\n';
  // After a fault, the rest of the file is written as it is (else it is
  // not read).
  bool copyRestAfterFault = false;
  // A converter made new, with the cache of the thread that uses it.
  std::function<std::unique_ptr<formats::StreamConverter>(formats::KeyCache&)> make;
  // The output, in order.
  std::function<void(std::string_view)> write;
  // What the converters report, placed in the whole file, in order.
  std::function<void(const std::vector<formats::Report>&)> report;
};

// Converts what is left to read of `fd`. Returns the errno of a failed
// read, or 0; after a fault (reported), the rest of the file is copied as it
// is or not read, as `copyRestAfterFault` says.
int ConvertInChunks(int fd, const ChunkedConversion& conversion);

}  // namespace cli
