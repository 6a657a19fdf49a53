#include "cli/line_converter.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/write_all.hpp"
#include "str/conversion.hpp"

namespace cli {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

std::string Convert(Style style, std::string_view line) {
  // The same code the library runs on a cache miss, without the caches.
  switch (style) {
    case Style::kStudly:
      return str::detail::StudlyForm(line);
    case Style::kCamel:
      return str::detail::LowerFirst(str::detail::StudlyForm(line));
    case Style::kUCWords:
      return str::detail::TitleCaseWords(line);
    case Style::kLCFirst:
      return str::detail::LowerFirst(std::string(line));
  }
  return std::string(line);
}

}  // namespace

bool ParseStyle(std::string_view name, Style& style) {
  if (name == "studly")
    style = Style::kStudly;
  else if (name == "camel")
    style = Style::kCamel;
  else if (name == "ucwords")
    style = Style::kUCWords;
  else if (name == "lcfirst")
    style = Style::kLCFirst;
  else
    return false;
  return true;
}

LineConverter::LineConverter(Style style, char terminator, int outputFd)
    : style_(style), terminator_(terminator), outputFd_(outputFd), input_(kBlockSize) {
  output_.reserve(2 * kBlockSize);
}

int LineConverter::ConvertAll(int fd) {
  for (;;) {
    const ssize_t got = ::read(fd, input_.data(), input_.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      pending_.clear();  // a partial line is not glued to the next file's first
      return error;
    }
    if (got == 0) break;
    std::string_view chunk(input_.data(), static_cast<std::size_t>(got));
    for (;;) {
      const void* end = std::memchr(chunk.data(), terminator_, chunk.size());
      if (end == nullptr) {
        pending_.append(chunk);
        break;
      }
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - chunk.data());
      if (pending_.empty()) {
        Emit(chunk.substr(0, length), true);
      } else {
        pending_.append(chunk.substr(0, length));
        Emit(pending_, true);
        pending_.clear();
      }
      chunk.remove_prefix(length + 1);
    }
  }
  if (!pending_.empty()) {
    Emit(pending_, false);
    pending_.clear();
  }
  // Give back the memory of an unusually long line.
  if (pending_.capacity() > kBlockSize) std::string().swap(pending_);
  return 0;
}

void LineConverter::Emit(std::string_view line, bool terminated) {
  output_.append(Convert(style_, line));
  if (terminated) output_.push_back(terminator_);
  if (output_.size() >= kBlockSize) Flush();
}

void LineConverter::Flush() {
  if (const int error = WriteAll(outputFd_, output_); error != 0) throw WriteError{error};
  output_.clear();
  if (output_.capacity() > 4 * kBlockSize) {
    std::string().swap(output_);
    output_.reserve(2 * kBlockSize);
  }
}

}  // namespace cli
