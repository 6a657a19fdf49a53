// caseconv: converts each line of files or standard input to a naming style.
//
//   caseconv [OPTION]... STYLE [FILE]...
//
// Exit status: 0 on success, 1 when a file could not be read or converted
// (it is then skipped and the rest go on) or the output could not be written,
// 2 on a usage error. SIGPIPE keeps its default action.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "base/write_all.hpp"
#include "cli/line_checker.hpp"
#include "cli/line_converter.hpp"
#include "cli/options.hpp"
#include "cli/shell_quote.hpp"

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
    "  -h, --help               print this help and exit\n"
    "  -V, --version            print the version and exit\n"
    "The word options are for the word styles only. Long options may be\n"
    "abbreviated, short ones bundled (-zh); -- ends the options.\n";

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

// Runs `read(fd, mayBlock)` over each file in turn, reporting what fails
// and going on; returns the exit status so far (0 or 1).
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
        if (const int error = read(fd, !regular); error != 0) {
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

  if (options.action == cli::Options::Action::kCheck) {
    cli::LineChecker checker(options.conversion, options.words, options.terminator, STDOUT_FILENO);
    int status = EachFile(
        options, [&](int fd, bool) { return checker.CheckAll(fd); },
        [&] { checker.AbandonLine(); });
    checker.Flush();
    return status != 0 ? status : checker.FoundAny() ? 1 : 0;
  }
  cli::LineConverter converter(options.conversion, options.words, options.terminator,
                               STDOUT_FILENO);
  const int status = EachFile(
      options, [&](int fd, bool mayBlock) { return converter.ConvertAll(fd, mayBlock); },
      [&] { converter.AbandonLine(); });
  converter.Flush();
  return status;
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
