// Streams lines from file descriptors through one conversion into an output
// descriptor, in large blocks, holding no more than the longest line and the
// I/O buffers.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Style { kStudly, kCamel, kUCWords, kLCFirst };

// The style named on the command line, if it is one.
bool ParseStyle(std::string_view name, Style& style);

// Thrown when the output cannot be written; carries errno.
struct WriteError {
  int error;
};

class LineConverter {
 public:
  LineConverter(Style style, char terminator, int outputFd);

  // Converts every line readable from fd. Returns 0, or the errno of a failed
  // read (the lines before it are converted and written). Throws WriteError.
  int ConvertAll(int fd);

  // Writes out what is buffered. Throws WriteError.
  void Flush();

 private:
  void Emit(std::string_view line, bool terminated);

  Style style_;
  char terminator_;
  int outputFd_;
  std::vector<char> input_;
  std::string pending_;  // a line that began in an earlier read
  std::string output_;
};

}  // namespace cli
