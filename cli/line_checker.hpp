// --check: reads lines as the converter does, converts none of them, and
// writes each line that converting would change, so a job can lint names.
// Each line is held whole while it is judged.

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.hpp"

namespace cli {

class LineChecker {
 public:
  LineChecker(formats::Conversion conversion, char terminator, int outputFd);

  // Checks every line readable from fd. Returns 0, or the errno of a failed
  // read (a partial line ends there). Throws WriteError.
  int CheckAll(int fd);

  // Forgets the line in progress after a failure.
  void AbandonLine() noexcept { line_.clear(); }

  // Writes out what is pending. Throws WriteError.
  void Flush();

  // Whether a line was not in the style.
  [[nodiscard]] bool FoundAny() const noexcept { return foundAny_; }

 private:
  void EndLine(bool terminated);

  formats::Conversion conversion_;
  char terminator_;
  int outputFd_;
  std::vector<char> input_;
  std::string line_;
  std::string output_;
  bool foundAny_ = false;
};

}  // namespace cli
