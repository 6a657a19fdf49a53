// Runs a program as a child process and collects what it wrote and how it ended.

#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

enum class Stdout { kPipe, kDevFull, kClosed, kBrokenPipe };

struct Outcome {
  int exitCode = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;  // the child's peak resident set
};

// A file with the given bytes, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/caseconv-test-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = name;
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) throw std::runtime_error("write to temp file failed");
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadAll(int fd) {
  std::string data;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) throw std::runtime_error("read from child failed");
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

// Runs path with args; standard input reads from stdinPath (default: /dev/null).
inline Outcome Run(const std::string& path, const std::vector<std::string>& args,
                   Stdout mode = Stdout::kPipe, const std::string& stdinPath = "/dev/null") {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int devFull = mode == Stdout::kDevFull ? ::open("/dev/full", O_WRONLY) : -1;
  const int input = ::open(stdinPath.c_str(), O_RDONLY);
  if (input < 0) throw std::runtime_error("cannot open " + stdinPath);
  if (mode == Stdout::kBrokenPipe) ::close(out[0]);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    switch (mode) {
      case Stdout::kPipe:
      case Stdout::kBrokenPipe:
        ::dup2(out[1], STDOUT_FILENO);
        break;
      case Stdout::kDevFull:
        ::dup2(devFull, STDOUT_FILENO);
        break;
      case Stdout::kClosed:
        ::close(STDOUT_FILENO);
        break;
    }
    ::dup2(err[1], STDERR_FILENO);
    ::dup2(input, STDIN_FILENO);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  if (devFull >= 0) ::close(devFull);
  ::close(input);
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  if (mode != Stdout::kBrokenPipe) {
    outcome.out = ReadAll(out[0]);
    ::close(out[0]);
  }
  outcome.err = ReadAll(err[0]);
  ::close(err[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  outcome.maxResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace testing_support
