// What the tool's modes that read inside a line share: input fed in pieces
// cut anywhere, output appended, and what to report, with its place.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

// Lines and columns count from 1 (a column counts bytes); a line of 0
// means the message has no place.
struct Diagnostic {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

class StreamConverter {
 public:
  StreamConverter() = default;
  StreamConverter(const StreamConverter&) = delete;
  StreamConverter& operator=(const StreamConverter&) = delete;
  virtual ~StreamConverter() = default;

  // Converts the next piece, appending to `out`. Returns false when the
  // input is malformed: `out` then ends with the output for what came
  // before the fault, which is the last diagnostic, and nothing more of
  // this input is read.
  virtual bool Feed(std::string_view piece, std::string& out) = 0;
  // Ends the input; false if it ends malformed.
  virtual bool Finish(std::string& out) = 0;
  // Whether every byte from here on is copied as it is (--header past the
  // first record), so the caller may write what it reads straight out.
  [[nodiscard]] virtual bool CopiesTheRest() const noexcept { return false; }
  // Whether the input so far ends where a converter made new could take
  // over: what follows converts the same either way, lines counted from 1
  // again. A file's chunks that start at such a place convert apart.
  [[nodiscard]] virtual bool AtBoundary() const noexcept { return false; }

  // What was found since the last call: faults, and what conversion went on
  // past (two names that became one).
  std::vector<Diagnostic> TakeDiagnostics() { return std::exchange(diagnostics_, {}); }
  [[nodiscard]] bool HasDiagnostics() const noexcept { return !diagnostics_.empty(); }

 protected:
  void Report(Diagnostic diagnostic) { diagnostics_.push_back(std::move(diagnostic)); }

 private:
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace cli
