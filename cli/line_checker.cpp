/*
 * Splits each read at the terminator, joins in line_ the pieces of a line that spans reads, and
 * gathers the lines that fail the style in output_. Less than a block may stay there between
 * files, so the caller must end with Flush.
 */
#include "cli/line_checker.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/write_all.hpp"
#include "cli/write_error.hpp"

namespace cli {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

}  // namespace

LineChecker::LineChecker(formats::Conversion conversion, char terminator, int outputFd)
    : conversion_(std::move(conversion)),
      terminator_(terminator),
      outputFd_(outputFd),
      input_(kBlockSize) {}

int LineChecker::CheckAll(int fd) {
  for (;;) {
    const ssize_t got = ::read(fd, input_.data(), input_.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first, since EndLine may write and change errno.
      const int error = errno;
      EndLine(false);
      return error;
    }
    if (got == 0) break;
    std::string_view text(input_.data(), static_cast<std::size_t>(got));
    for (const void* end = nullptr;
         (end = std::memchr(text.data(), terminator_, text.size())) != nullptr;) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
      line_.append(text.substr(0, length));
      EndLine(true);
      text.remove_prefix(length + 1);
    }
    // The unterminated tail waits for the next read: "ab\ncd" then "e\n" gives the lines ab and
    // cde.
    line_.append(text);
  }
  EndLine(false);
  return 0;
}

void LineChecker::EndLine(bool terminated) {
  // At the end of input nothing is left to judge after a terminator; an empty terminated line is
  // still judged.
  if (line_.empty() && !terminated) return;
  std::string_view line = line_;
  // Under the word styles a CR before the newline belongs to the terminator.
  if (terminated && terminator_ == '\n' && conversion_.named().kind == formats::Kind::kWords &&
      !line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  if (!conversion_.Is(line)) {
    foundAny_ = true;
    // Taken from line_, not the trimmed view, so the line keeps its CR.
    output_.append(line_);
    if (terminated) output_.push_back(terminator_);
    if (output_.size() >= kBlockSize) Flush();
  }
  line_.clear();
}

void LineChecker::Flush() {
  if (const int error = caseconv::base::WriteAll(outputFd_, output_); error != 0) {
    throw WriteError{error};
  }
  output_.clear();
}

}  // namespace cli
