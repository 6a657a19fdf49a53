// The demo program as a process: its bytes, its status, and failed writes.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/process.hpp"

namespace {

using testing_support::Stdout;

const std::string kDemo = CASECONV_DEMO_PATH;

TEST(Demo, PrintsTheCamelFormOfTheSampleWhateverTheArguments) {
  // An empty list, an option, several words and one empty string must all give the same eleven
  // bytes; the comparison is exact, so even a trailing newline would fail.
  const std::vector<std::vector<std::string>> argumentLists = {
      {}, {"--help"}, {"x y", "-", "123-ldfjl-sdf"}, {""}};
  for (const auto& args : argumentLists) {
    const auto outcome = testing_support::Run(kDemo, args);
    EXPECT_EQ(outcome.out, "123LdfjlSdf");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

TEST(Demo, ReportsAFullDevice) {
  // Output this short can sit in a buffer, so the failure may surface only when the program
  // flushes.
  const auto outcome = testing_support::Run(kDemo, {}, Stdout::kDevFull);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "caseconv-demo: write error: No space left on device\n");
}

TEST(Demo, ReportsAClosedStandardOutput) {
  const auto outcome = testing_support::Run(kDemo, {}, Stdout::kClosed);
  EXPECT_EQ(outcome.exitCode, 1);
  // The ending is the system's text for EBADF, so it depends on the C library's wording.
  EXPECT_EQ(outcome.err, "caseconv-demo: write error: Bad file descriptor\n");
}

TEST(Demo, KeepsTheDefaultBrokenPipeAction) {
  const auto outcome = testing_support::Run(kDemo, {}, Stdout::kBrokenPipe);
  // The default action kills the process during the write, so there is no exit status to compare
  // and no error message.
  EXPECT_EQ(outcome.signal, SIGPIPE);
  EXPECT_EQ(outcome.err, "");
}

}  // namespace
