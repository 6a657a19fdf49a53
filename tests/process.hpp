// Runs a program as a child process and collects what it wrote and how it
// ended, or talks to it through pipes while it runs.

#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Reads `out` (unless -1) and `err` to their ends together, so that a child
// that fills one pipe while the other is read never blocks.
inline void ReadBoth(int out, int err, std::string& outData, std::string& errData) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* data[2] = {&outData, &errData};
  char buffer[65536];
  for (int open = (out >= 0) + 1; open > 0;) {
    if (::poll(fds, 2, -1) < 0) throw std::runtime_error("poll on child failed");
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n < 0) throw std::runtime_error("read from child failed");
      if (n == 0) {
        fds[k].fd = -1;
        --open;
      } else {
        data[k]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
}

struct RunOptions {
  Stdout mode = Stdout::kPipe;
  std::string stdinPath = "/dev/null";
  std::string appendStdoutTo;    // when set, standard output appends to this file
  rlim_t addressSpaceLimit = 0;  // when set, the child's RLIMIT_AS
  // A program of the machine running the tests (bash, say), not one built
  // here: never started through the emulator of a cross build.
  bool hostProgram = false;
};

// The emulator, and its arguments, that children start under in a cross
// build (there is no binfmt_misc to start them); empty otherwise.
inline const std::vector<std::string>& Launcher() {
  static const std::vector<std::string> launcher = [] {
    std::vector<std::string> words;
#if defined(CASECONV_TEST_LAUNCHER)
    const std::string list = CASECONV_TEST_LAUNCHER;
    for (std::size_t from = 0; from < list.size();) {
      const std::size_t bar = std::min(list.find('|', from), list.size());
      words.push_back(list.substr(from, bar - from));
      from = bar + 1;
    }
#endif
    return words;
  }();
  return launcher;
}

inline bool UnderEmulator() { return !Launcher().empty(); }

// AddressSanitizer and ThreadSanitizer need far more address space than the
// tests that limit it allow (ThreadSanitizer cannot even start there), and
// their allocators hold freed memory back, so peaks are theirs, not ours.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerNeedsAddressSpace = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerNeedsAddressSpace = true;
#else
inline constexpr bool kSanitizerNeedsAddressSpace = false;
#endif
#else
inline constexpr bool kSanitizerNeedsAddressSpace = false;
#endif

// The child's argv: the program, or the emulator and then the program. The
// first entry is what to execute.
inline std::vector<char*> Argv(const std::string& path, const std::vector<std::string>& args,
                               bool hostProgram = false) {
  std::vector<char*> argv;
  if (!hostProgram) {
    for (const auto& word : Launcher()) argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

inline Outcome Run(const std::string& path, const std::vector<std::string>& args,
                   const RunOptions& options) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = Argv(path, args, options.hostProgram);
  const Stdout mode = options.mode;
  const int devFull = mode == Stdout::kDevFull ? ::open("/dev/full", O_WRONLY) : -1;
  const int input = ::open(options.stdinPath.c_str(), O_RDONLY);
  if (input < 0) throw std::runtime_error("cannot open " + options.stdinPath);
  const int appendTo = options.appendStdoutTo.empty()
                           ? -1
                           : ::open(options.appendStdoutTo.c_str(), O_WRONLY | O_APPEND);
  if (!options.appendStdoutTo.empty() && appendTo < 0) {
    throw std::runtime_error("cannot open " + options.appendStdoutTo);
  }
  if (mode == Stdout::kBrokenPipe) ::close(out[0]);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    switch (mode) {
      case Stdout::kPipe:
      case Stdout::kBrokenPipe:
        ::dup2(appendTo >= 0 ? appendTo : out[1], STDOUT_FILENO);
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
    if (options.addressSpaceLimit != 0) {
      const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (devFull >= 0) ::close(devFull);
  if (appendTo >= 0) ::close(appendTo);
  ::close(input);
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  ReadBoth(mode != Stdout::kBrokenPipe ? out[0] : -1, err[0], outcome.out, outcome.err);
  if (mode != Stdout::kBrokenPipe) ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  outcome.maxResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Runs path with args; standard input reads from stdinPath (default: /dev/null).
inline Outcome Run(const std::string& path, const std::vector<std::string>& args,
                   Stdout mode = Stdout::kPipe, const std::string& stdinPath = "/dev/null") {
  return Run(path, args, RunOptions{mode, stdinPath, {}, 0});
}

// Runs path with args, `input` on its standard input (read from a file).
inline Outcome RunOnInput(const std::string& path, const std::vector<std::string>& args,
                          const std::string& input) {
  const TempFile stdinFile(input);
  return Run(path, args, Stdout::kPipe, stdinFile.path());
}

// A child whose standard input and output are pipes held by the test, for
// talking to it while it runs. Standard error is inherited.
class Conversation {
 public:
  Conversation(const std::string& path, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    std::vector<char*> argv = Argv(path, args);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() {
    CloseInput();
    if (fromChild_ >= 0) ::close(fromChild_);
    if (pid_ > 0) Wait();
  }

  void Send(const std::string& bytes) {
    // A child that died must fail the test, not kill the test process.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(toChild_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::signal(SIGPIPE, previous);
    if (done < bytes.size()) throw std::runtime_error("write to child failed");
  }

  // What the child writes until it has written `size` bytes, or until it has
  // been silent for `patienceMs`.
  std::string Receive(std::size_t size, int patienceMs) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      pollfd ready{fromChild_, POLLIN, 0};
      if (::poll(&ready, 1, patienceMs) <= 0) break;
      const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  void CloseInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
  }

  // Closes the child's input and returns its exit code (-1 on a signal).
  int Wait() {
    CloseInput();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};

}  // namespace testing_support
