// caseconv-demo: prints the camel form of a built-in sample, 123LdfjlSdf,
// with no line end. Arguments are ignored.
//
// Output goes straight to the file descriptor, so no stdio buffer can hide a
// failed write: if standard output cannot take the bytes (a full device, a
// closed descriptor), the program says so on standard error and exits 1.
// SIGPIPE keeps its default action.

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/write_all.hpp"
#include "str/str.hpp"

namespace {

using caseconv::base::WriteAll;

constexpr std::string_view kSample = "123-ldfjl-sdf";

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
