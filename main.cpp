// caseconv-demo: prints the camel form of a built-in sample, 123LdfjlSdf,
// with no line end. Arguments are ignored.
//
// Output goes straight to the file descriptor, so no stdio buffer can hide a
// failed write: if standard output cannot take the bytes (a full device, a
// closed descriptor), the program says so on standard error and exits 1.
// SIGPIPE keeps its default action.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "str/str.hpp"

namespace {

constexpr std::string_view kSample = "123-ldfjl-sdf";

// Writes all of bytes to fd, resuming after partial writes and signals.
// Returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

int main() {
  const std::string strCamel = str::Camel(kSample);
  if (const int error = WriteAll(STDOUT_FILENO, strCamel); error != 0) {
    const std::string message =
        std::string("caseconv-demo: write error: ") + std::strerror(error) + "\n";
    (void)WriteAll(STDERR_FILENO, message);
    return 1;
  }
  return 0;
}
