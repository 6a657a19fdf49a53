// caseconv: converts each line of files or standard input to a naming style,
// or each field, identifier or JSON key inside them.
//
//   caseconv [OPTION]... STYLE [FILE]...
//
// Exit status: 0 on success, 1 when a file could not be read or converted
// (it is then skipped and the rest go on) or the output could not be written,
// 2 on a usage error. SIGPIPE keeps its default action.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "base/write_all.hpp"
#include "cli/chunked_conversion.hpp"
#include "cli/line_checker.hpp"
#include "cli/options.hpp"
#include "cli/renamer.hpp"
#include "cli/shell_quote.hpp"
#include "cli/write_error.hpp"
#include "formats/formats.hpp"

namespace {

using caseconv::base::WriteAll;

constexpr std::string_view kUsage =
    "Usage: caseconv [OPTION]... STYLE [FILE]...\n"
    "Convert each line of each FILE to STYLE, writing the results in order to\n"
    "standard output. With no FILE, or when FILE is -, read standard input.\n"
    "Each line keeps its terminator (with -z, a NUL; else a newline, with the\n"
    "CR before it in the word styles); a last line without one stays without.\n"
    "\n"
    "Word styles, which find words and re-case them (Unicode 12.0):\n"
    "  snake                   XMLHttpRequest -> xml_http_request\n"
    "  kebab                   XMLHttpRequest -> xml-http-request\n"
    "  constant                fooBar-baz -> FOO_BAR_BAZ\n"
    "  camel                   HTTP_SERVER -> httpServer\n"
    "  pascal                  foo_bar-baz -> FooBarBaz\n"
    "  train                   foo_bar-baz -> Foo-Bar-Baz\n"
    "  title                   don't_stop -> Don't Stop\n"
    "  dot                     XMLHttpRequest -> xml.http.request\n"
    "  path                    XMLHttpRequest -> xml/http/request\n"
    "  lower                   XMLHttpRequest -> xml http request\n"
    "  upper                   XMLHttpRequest -> XML HTTP REQUEST\n"
    "  sentence                Côte d'Ivoire -> Côte d'ivoire\n"
    "  screaming-kebab, cobol  XMLHttpRequest -> XML-HTTP-REQUEST\n"
    "  pascal-snake, ada       XMLHttpRequest -> Xml_Http_Request\n"
    "  flat                    XMLHttpRequest -> xmlhttprequest\n"
    "  upper-flat              XMLHttpRequest -> XMLHTTPREQUEST\n"
    "\n"
    "Styles that keep each letter's case (the library's str functions):\n"
    "  studly                  foo_bar-baz -> FooBarBaz\n"
    "  ucwords                 hello big-world -> Hello Big-World\n"
    "  lcfirst                 ABC -> aBC\n"
    "\n"
    "Each style is also known by its name in its own style (snake_case,\n"
    "kebab-case, CONSTANT_CASE, camelCase, PascalCase, Train-Case, Title Case,\n"
    "dot.case, path/case, lower case, UPPER CASE, Sentence case,\n"
    "SCREAMING-KEBAB-CASE, Pascal_Snake_Case, flatcase, UPPERFLATCASE) and by\n"
    "SCREAMING_SNAKE_CASE, lowerCamelCase, UpperCamelCase and COBOL-CASE, in any\n"
    "letter case that names one style only.\n"
    "\n"
    "Options:\n"
    "  -z, --null               lines end with NUL, not newline\n"
    "      --check              convert nothing; print each line that is not in\n"
    "                           STYLE already, and exit 1 if there was one\n"
    "      --affixes=CHARS      keep a leading and a trailing run of CHARS as is\n"
    "      --separate-numbers   start a word where letters and digits meet\n"
    "      --joiner=TEXT        join words with TEXT instead of the style's joiner\n"
    "      --acronyms=WORD[,WORD]...\n"
    "                           write these words in upper case where the style\n"
    "                           capitalises (userID, HTTPServer)\n"
    "      --locale=tr|az|lt    apply that language's case mappings (Istanbul ->\n"
    "                           \u0131stanbul under snake with tr)\n"
    "      --strip-marks        take accents off Latin, Greek and Cyrillic letters\n"
    "  -d, --delimiter=CHAR     convert each field between CHARs on its own\n"
    "      --csv                convert each field of CSV records (RFC 4180; the\n"
    "                           delimiter is ',' unless -d says otherwise)\n"
    "  -f, --fields=LIST        only these fields (1,3-5,7-), with -d or --csv\n"
    "      --header             only the first line or record, with -d or --csv\n"
    "  -w, --identifiers        convert each identifier, copy every other byte\n"
    "      --hyphenated         with -w, a hyphen inside an identifier joins it\n"
    "      --language=LANG      with -w, read code in LANG (c, cpp, java, cs, js,\n"
    "                           ts, go, rs, py, sh, sql, css; by default a file's\n"
    "                           extension): its strings, comments and keywords\n"
    "                           are kept\n"
    "      --from=STYLE         with -w, convert only identifiers in STYLE\n"
    "      --keep=WORD[,WORD]...\n"
    "                           with -w, never convert these identifiers\n"
    "  -k, --json-keys          convert each key of JSON texts, copy the rest\n"
    "      --depth=N            with -k, only keys inside at most N objects\n"
    "      --exclude=PATTERN[,PATTERN]...\n"
    "                           with -k, leave the keys these globs match as\n"
    "                           they are (what they hold is converted)\n"
    "      --stop-paths=PATH[,PATH]...\n"
    "                           with -k, convert the key at each dotted PATH of\n"
    "                           keys (* any key), and nothing under it\n"
    "      --ndjson             with -k, each line is one text: a faulty line is\n"
    "                           reported and copied, and the next converted\n"
    "  -i, --in-place           rewrite each FILE with its conversion\n"
    "  -j, --jobs=N             convert a large regular file on N threads\n"
    "                           (default: one per processor, at most 8)\n"
    "      --rename             rename each FILE (or each path read from standard\n"
    "                           input) to its name in STYLE, never replacing one\n"
    "      --no-keep-extension  with --rename, convert the extension too\n"
    "  -n, --dry-run            with --rename, print old -> new and touch nothing\n"
    "  -v, --verbose            with --rename, print old -> new for each rename\n"
    "  -r, --recursive          with --rename, rename trees, children first\n"
    "  -h, --help               print this help and exit\n"
    "  -V, --version            print the version and exit\n"
    "The word options are for the word styles only. Long options may be\n"
    "abbreviated, short ones bundled (-zh); -- ends the options. Keys of one\n"
    "JSON object that become one, and faults in CSV or JSON, are reported as\n"
    "NAME:LINE[:COLUMN]: message, with exit status 1.\n";

void WriteAllOrThrow(int fd, std::string_view bytes) {
  if (const int error = WriteAll(fd, bytes); error != 0) throw cli::WriteError{error};
}

void Complain(std::string_view message) {
  // Nothing better to do if standard error fails too.
  (void)WriteAll(STDERR_FILENO, "caseconv: " + std::string(message) + "\n");
}

int UsageError(std::string_view message) {
  Complain(std::string(message) + " (try 'caseconv --help')");
  return 2;
}

// Runs `read(fd, mayBlock, name)` over each file in turn, reporting what
// fails and going on; returns the exit status so far (0 or 1).
template <class Read, class Abandon>
int EachFile(const cli::Options& options, Read read, Abandon abandon) {
  // Reading a file that is also the output would read back what is written
  // and never end (with >>) or convert a file over itself.
  struct stat output {};
  const bool outputIsRegular = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode);
  int status = 0;
  for (const auto& file : options.files) {
    const bool standardInput = file == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int openError = errno;
    const std::string name = standardInput ? "standard input" : cli::ShellQuote(file);
    if (fd < 0) {
      Complain(name + ": " + std::strerror(openError));
      status = 1;
      continue;
    }
    struct stat input {};
    const bool known = ::fstat(fd, &input) == 0;
    const bool regular = known && S_ISREG(input.st_mode);
    // As cat does: the same file is refused only while there is something
    // left to read in it.
    if (outputIsRegular && regular && input.st_dev == output.st_dev &&
        input.st_ino == output.st_ino && ::lseek(fd, 0, SEEK_CUR) < input.st_size) {
      Complain(name + ": input file is output file");
      status = 1;
    } else {
      try {
        if (const int error = read(fd, !regular, name, file); error != 0) {
          Complain(name + ": " + std::strerror(error));
          status = 1;
        }
      } catch (const std::bad_alloc&) {
        abandon();
        Complain(name + ": " + std::strerror(ENOMEM));
        status = 1;
      }
    }
    if (!standardInput) ::close(fd);
  }
  return status;
}

// Reads of this size: larger ones were slower here, the copy from the page
// cache no longer staying in the processor's cache.
constexpr std::size_t kReadSize = std::size_t{1} << 16;

// Output gathered and written in blocks.
// Output gathered and written in blocks; with no descriptor (--check over a
// mode), dropped.
class Sink {
 public:
  static constexpr int kNowhere = -1;
  explicit Sink(int fd) : fd_(fd) { out.reserve(2 * kBlock); }
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::string out;
  void Flush() {
    if (fd_ != kNowhere) WriteAllOrThrow(fd_, out);
    out.clear();
  }
  void FlushIfFull() {
    if (out.size() >= kBlock) Flush();
  }
  // Writes bytes straight out; what is gathered must be flushed first.
  void Write(std::string_view bytes) const {
    if (fd_ != kNowhere) WriteAllOrThrow(fd_, bytes);
  }

 private:
  int fd_;
};

// Writes reports as NAME:LINE:COLUMN: message; returns whether there was
// one.
bool ReportAll(const std::string& name, const std::vector<formats::Report>& reports) {
  for (const formats::Report& found : reports) {
    std::string place = name;
    if (const std::string at = found.Place(); !at.empty()) place.append(":").append(at);
    if (found.kind == formats::Report::Kind::kNotInStyle) {
      // What --check finds is its output.
      WriteAllOrThrow(STDOUT_FILENO, place.append(": ").append(found.Message()).append("\n"));
    } else {
      Complain(place + ": " + found.Message());
    }
  }
  return !reports.empty();
}

bool ReportAll(const std::string& name, formats::StreamConverter& converter) {
  return converter.HasReports() && ReportAll(name, converter.TakeReports());
}

// Copies what is left to read from fd to the sink's descriptor, a read at
// a time; returns the errno of a failed read, or 0.
int CopyRest(int fd, Sink& sink, std::vector<char>& buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    sink.Write({buffer.data(), static_cast<std::size_t>(got)});
  }
}

// Feeds everything readable from fd through the converter into the sink.
// Returns the errno of a failed read, or 0; `reported` is set when the
// converter reported something.
int Pump(int fd, bool mayBlock, formats::StreamConverter& converter, bool copyRestAfterFault,
         Sink& sink, const std::string& name, bool& reported) {
  std::vector<char> buffer(kReadSize);
  for (;;) {
    if (mayBlock) sink.Flush();
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    const bool ok = converter.Feed({buffer.data(), static_cast<std::size_t>(got)}, sink.out);
    reported = ReportAll(name, converter) || reported;
    if (!ok) {
      if (!copyRestAfterFault) return 0;
      sink.Flush();
      return CopyRest(fd, sink, buffer);
    }
    sink.FlushIfFull();
    if (converter.CopiesTheRest()) {
      // Straight from each read to the output, as cat does.
      sink.Flush();
      return CopyRest(fd, sink, buffer);
    }
  }
  (void)converter.Finish(sink.out);
  reported = ReportAll(name, converter) || reported;
  return 0;
}

// The threads for one file: -j's number, or one per processor this process
// may run on, at most kDefaultMaxThreads; never more than there are
// processors.
constexpr std::size_t kDefaultMaxThreads = 8;  // more gained little here

unsigned ThreadsFor(const cli::Options& options) {
  // Under a tight address-space limit each thread's stack (8 MiB) would take
  // much of it, and a file converts as well on one thread.
  if (rlimit limit{}; ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                      limit.rlim_cur < (rlim_t{1} << 30)) {
    return 1;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                             ? CPU_COUNT(&allowed)
                             : static_cast<int>(std::thread::hardware_concurrency());
  const auto available = static_cast<std::size_t>(std::max(processors, 1));
  return static_cast<unsigned>(
      std::min(options.jobs != 0 ? options.jobs : kDefaultMaxThreads, available));
}

// Whether what is left of fd is a regular file of a few chunks at least.
bool WorthChunks(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  return at >= 0 && st.st_size - at >= static_cast<off_t>(4 * cli::kChunkBytes);
}

// Converts what is left of fd into the sink: a large regular file in
// chunks on several threads, anything else as it arrives. Returns the errno
// of a failed read, or 0; `reported` is set when there was a report.
// The format for a file: with -w and no --language, the language its
// extension names.
formats::Format FormatFor(const cli::Options& options, std::string_view path) {
  formats::Format format = options.format;
  if (auto* identifiers = std::get_if<formats::Identifiers>(&format);
      identifiers != nullptr && options.languageByExtension) {
    identifiers->language = formats::LanguageOfPath(path);
  }
  return format;
}

int ConvertFile(int fd, bool mayBlock, const cli::Options& options, std::string_view path,
                Sink& sink, const std::string& name, bool& reported) {
  const formats::Format format = FormatFor(options, path);
  // Past --header's record everything is copied as it is: no work to share.
  const auto* fields = std::get_if<formats::Fields>(&format);
  const bool header = fields != nullptr && fields->header;
  const unsigned threads = mayBlock || header ? 1 : ThreadsFor(options);
  // A JSON fault gives the faulty text back as it was, and the rest of the
  // file follows it.
  const auto* json = std::get_if<formats::JsonKeys>(&format);
  const bool copyRestAfterFault = json != nullptr && !json->ndjson;
  if (threads < 2 || !WorthChunks(fd)) {
    const auto converter = formats::MakeConverter(*options.conversion, format);
    return Pump(fd, mayBlock, *converter, copyRestAfterFault, sink, name, reported);
  }
  sink.Flush();
  cli::ChunkedConversion conversion;
  conversion.threads = threads;
  conversion.boundaryByte = formats::BoundaryByte(format);
  conversion.copyRestAfterFault = copyRestAfterFault;
  conversion.make = [&](formats::KeyCache& cache) {
    return formats::MakeConverter(*options.conversion, format, &cache);
  };
  conversion.write = [&](std::string_view bytes) { sink.Write(bytes); };
  conversion.report = [&](const std::vector<formats::Report>& found) {
    reported = ReportAll(name, found) || reported;
  };
  return cli::ConvertInChunks(fd, conversion);
}

// The temporary file -i is writing, for the signal handler to remove: the
// path is written before `temporaryHeld` is set, and cleared after.
char temporaryPath[PATH_MAX + 64];
std::atomic<bool> temporaryHeld{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE under -i: the temporary file goes,
// then the process ends by the signal, as it would have.
void RemoveTemporaryAndEnd(int signal) {
  if (temporaryHeld.load()) (void)::unlink(temporaryPath);
  (void)std::signal(signal, SIG_DFL);
  (void)std::raise(signal);
}

// Copies `in`'s extended attributes (ACLs, capabilities, user.* and the
// rest) to `out`; returns the errno of one that cannot be copied, naming it.
int CopyExtendedAttributes(int in, int out, std::string& failed) {
  std::vector<char> names(1024);
  ssize_t size = 0;
  while ((size = ::flistxattr(in, names.data(), names.size())) < 0 && errno == ERANGE) {
    names.resize(names.size() * 4);
  }
  if (size < 0) return errno == ENOTSUP ? 0 : errno;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* const attribute = names.data() + at;
    at += std::strlen(attribute) + 1;
    ssize_t length = ::fgetxattr(in, attribute, nullptr, 0);
    if (length >= 0) {
      value.resize(static_cast<std::size_t>(length));
      length = ::fgetxattr(in, attribute, value.data(), value.size());
    }
    if (length < 0 ||
        ::fsetxattr(out, attribute, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      failed = attribute;
      return errno;
    }
  }
  return 0;
}

// -i: each file's conversion goes to a temporary file beside it, which is
// flushed to disk and renamed over the file only when all went well, so an
// error, a kill or a signal leaves the file whole. A symbolic link is
// followed and its target rewritten; what is not a regular file (a FIFO, a
// device) is refused before it is opened, so nothing waits on it.
int RewriteInPlace(const cli::Options& options) {
  struct sigaction removing {};
  removing.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&removing.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    ::sigaction(signal, &removing, nullptr);
  int status = 0;
  for (const std::string& file : options.files) {
    const std::string name = cli::ShellQuote(file);
    const auto fail = [&](const std::string& why) {
      Complain(std::string(name).append(": ").append(why).append("; left unchanged"));
      status = 1;
    };
    char* const resolved = ::realpath(file.c_str(), nullptr);
    if (resolved == nullptr) {
      fail(std::strerror(errno));
      continue;
    }
    const std::string path = resolved;
    std::free(resolved);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      fail(std::strerror(errno));
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      fail("not a regular file");
      continue;
    }
    // Without blocking, in case it was swapped for a FIFO since.
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0 || ::fstat(in, &st) != 0 ||
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0) {
      fail(std::strerror(errno));
      if (in >= 0) ::close(in);
      continue;
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
      fail(S_ISREG(st.st_mode) ? "read-only" : "not a regular file");
      ::close(in);
      continue;
    }
    const std::size_t slash = path.rfind('/');
    std::string temporary =
        path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".caseconv-XXXXXX";
    if (temporary.size() >= sizeof temporaryPath) {
      fail(std::strerror(ENAMETOOLONG));
      ::close(in);
      continue;
    }
    std::memcpy(temporaryPath, temporary.c_str(), temporary.size() + 1);
    const int out = ::mkostemp(temporaryPath, O_CLOEXEC);
    if (out < 0) {
      fail(std::string("cannot create a temporary file beside it: ") + std::strerror(errno));
      ::close(in);
      continue;
    }
    temporaryHeld.store(true);
    temporary = temporaryPath;
    // The owner first: a set-user-ID bit must not outlive a change of owner.
    const bool owned = ::fchown(out, st.st_uid, st.st_gid) == 0;
    const mode_t mode = st.st_mode & (owned ? 07777 : 0777);
    bool reported = false;
    int error = ::fchmod(out, mode) == 0 ? 0 : errno;
    try {
      if (error == 0) {
        Sink sink(out);
        error = ConvertFile(in, false, options, path, sink, name, reported);
        if (error == 0) sink.Flush();
      }
    } catch (const cli::WriteError& failure) {
      error = failure.error;
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
    // Extended attributes last: writing and changing the owner clear a
    // file's capabilities.
    std::string attribute;
    const int attributeError =
        error == 0 && !reported ? CopyExtendedAttributes(in, out, attribute) : 0;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    const bool renamed = error == 0 && !reported && attributeError == 0 &&
                         ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!renamed && error == 0 && !reported && attributeError == 0) error = errno;
    if (!renamed) ::unlink(temporary.c_str());
    temporaryHeld.store(false);
    if (attributeError != 0) {
      fail("cannot keep its extended attribute " + cli::ShellQuote(attribute) + ": " +
           std::strerror(attributeError));
    } else if (error != 0 || reported) {
      fail(error != 0 ? std::strerror(error) : "not converted (see above)");
    }
  }
  return status;
}

// --rename: each PATH, or each line (with -z, each NUL-ended name) of
// standard input.
int RunRename(const cli::Options& options) {
  Sink sink(STDOUT_FILENO);
  cli::Renamer renamer(
      *options.conversion, options.rename, [](const std::string& message) { Complain(message); },
      [&](const std::string& line) {
        sink.out.append(line).push_back('\n');
        sink.Flush();
      });
  if (!options.files.empty()) {
    for (const std::string& path : options.files) renamer.Rename(path);
    return renamer.Failed() ? 1 : 0;
  }
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Complain(std::string("standard input: ") + std::strerror(errno));
      return 1;
    }
    if (got == 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (std::size_t end = 0; (end = pending.find(options.terminator, start)) != std::string::npos;
         start = end + 1) {
      if (end > start) renamer.Rename(pending.substr(start, end - start));
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) renamer.Rename(pending);
  return renamer.Failed() ? 1 : 0;
}

int RunStreamMode(const cli::Options& options) {
  if (options.inPlace) return RewriteInPlace(options);
  // --check over a mode: the reports are the output.
  Sink sink(options.action == cli::Options::Action::kCheck ? Sink::kNowhere : STDOUT_FILENO);
  bool reported = false;
  int status = EachFile(
      options,
      [&](int fd, bool mayBlock, const std::string& name, const std::string& path) {
        return ConvertFile(fd, mayBlock, options, path, sink, name, reported);
      },
      [] {});
  sink.Flush();
  return status != 0 || reported ? 1 : 0;
}

int Run(int argc, char** argv) {
  cli::Options options;
  if (const std::string error = cli::ParseArguments(argc, argv, options); !error.empty()) {
    return UsageError(error);
  }
  if (options.action == cli::Options::Action::kHelp) {
    WriteAllOrThrow(STDOUT_FILENO, kUsage);
    return 0;
  }
  if (options.action == cli::Options::Action::kVersion) {
    WriteAllOrThrow(STDOUT_FILENO, "caseconv " CASECONV_VERSION "\n");
    return 0;
  }

  if (options.action == cli::Options::Action::kCheck &&
      options.mode == cli::Options::Mode::kLines) {
    cli::LineChecker checker(*options.conversion, options.terminator, STDOUT_FILENO);
    int status = EachFile(
        options,
        [&](int fd, bool, const std::string&, const std::string&) { return checker.CheckAll(fd); },
        [&] { checker.AbandonLine(); });
    checker.Flush();
    return status != 0 ? status : checker.FoundAny() ? 1 : 0;
  }
  if (options.mode == cli::Options::Mode::kRename) return RunRename(options);
  return RunStreamMode(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const cli::WriteError& failure) {
    Complain(std::string("write error: ") + std::strerror(failure.error));
    return 1;
  }
}
