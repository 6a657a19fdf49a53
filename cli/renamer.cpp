#include "cli/renamer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "cli/shell_quote.hpp"

namespace cli {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// Where the extension of `name` (its trailing dots aside) starts, or
// name.size() for none.
std::size_t ExtensionStart(std::string_view name) {
  // A leading dot belongs to the name, so ".bashrc" has none.
  std::size_t first = 0;
  while (first < name.size() && name[first] == '.') ++first;
  const std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last < first || last + 1 == name.size()) {
    return name.size();
  }
  // archive.tar.gz keeps .tar.gz, in any letter case.
  constexpr std::string_view kTar = ".tar";
  if (last >= first + kTar.size() &&
      EqualIgnoringAsciiCase(name.substr(last - kTar.size(), kTar.size()), kTar) &&
      last - kTar.size() > first) {
    return last - kTar.size();
  }
  return last;
}

// `path` made absolute and lexically clean (no ".", "..", doubled slashes),
// without following links.
std::string Absolute(const std::string& path) {
  std::string joined = path;
  if (joined.empty() || joined.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) joined = std::string(cwd) + "/" + joined;
  }
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= joined.size();) {
    const std::size_t slash = std::min(joined.find('/', at), joined.size());
    const std::string part = joined.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string clean;
  for (const std::string& part : parts) clean.append("/").append(part);
  return clean.empty() ? "/" : clean;
}

struct Split {
  std::string directory;  // with its trailing slash, or empty
  std::string name;
};

Split SplitPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string Arrow(const std::string& from, const std::string& to) {
  return ShellQuote(from) + " -> " + ShellQuote(to);
}

// A name no file has, beside `directory`'s others, for a two-step rename.
std::string TemporaryName(const std::string& directory) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  (void)std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return directory + ".caseconv-rename-" + suffix;
}

}  // namespace

Renamer::Renamer(formats::Conversion conversion, const RenameSettings& settings,
                 std::function<void(const std::string&)> complain,
                 std::function<void(const std::string&)> print)
    : conversion_(std::move(conversion)),
      settings_(settings),
      complain_(std::move(complain)),
      print_(std::move(print)) {}

std::string Renamer::NewName(std::string_view name) const {
  // Leading dots (a hidden file) and trailing ones stay, as the extension
  // does.
  std::size_t dots = 0;
  while (dots < name.size() && name[dots] == '.') ++dots;
  std::size_t trailing = name.size();
  while (trailing > dots && name[trailing - 1] == '.') --trailing;
  const std::string_view body = name.substr(0, trailing);
  const std::size_t extension = settings_.keepExtension ? ExtensionStart(body) : body.size();
  std::string converted(name.substr(0, dots));
  conversion_.AppendTo(converted, body.substr(dots, extension - dots));
  converted.append(body.substr(extension));
  converted.append(name.substr(trailing));
  return converted;
}

void Renamer::Fail(const std::string& path, const std::string& why) {
  complain_(ShellQuote(path) + ": " + why);
  failed_ = true;
}

void Renamer::Rename(const std::string& path) {
  if (!settings_.recursive) {
    RenameOne(path);
    return;
  }
  std::vector<std::string> links;
  // Children first, so that their paths hold until they are renamed; links
  // are not followed. A stack, not recursion: a tree may nest deeper than a
  // call stack goes.
  struct Pending {
    std::string path;
    bool opened;  // its children are on the stack above it
  };
  std::vector<Pending> stack = {{path, false}};
  while (!stack.empty()) {
    Pending& top = stack.back();
    struct stat st {};
    if (top.opened || ::lstat(top.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      const std::string done = std::move(top.path);
      stack.pop_back();
      const bool link = !top.opened && S_ISLNK(st.st_mode);
      const std::string now = RenameOne(done);
      if (now != SplitPath(done).name) renamed_[Absolute(done)] = now;
      if (link) links.push_back(done);
      continue;
    }
    top.opened = true;
    const std::string directory = top.path.back() == '/' ? top.path : top.path + "/";
    DIR* const dir = ::opendir(top.path.c_str());
    if (dir == nullptr) {
      Fail(top.path, std::strerror(errno));
      continue;
    }
    std::vector<std::string> children;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view child = entry->d_name;
      if (child != "." && child != "..") children.push_back(directory + entry->d_name);
    }
    ::closedir(dir);
    for (auto& child : children) stack.push_back({std::move(child), false});
  }
  RepointLinks(links);
}

std::string Renamer::Renamed(const std::string& old) const {
  // Component by component: a child was renamed while its parent still had
  // its old name, so each prefix is looked up as it was.
  const std::string absolute = Absolute(old);
  std::string prefix;
  std::string now;
  for (std::size_t at = 1; at <= absolute.size();) {
    const std::size_t slash = std::min(absolute.find('/', at), absolute.size());
    const std::string part = absolute.substr(at, slash - at);
    prefix.append("/").append(part);
    const auto found = renamed_.find(prefix);
    now.append("/").append(found != renamed_.end() ? found->second : part);
    at = slash + 1;
  }
  return now.empty() ? "/" : now;
}

void Renamer::RepointLinks(const std::vector<std::string>& links) {
  for (const std::string& link : links) {
    const std::string linkAt = Renamed(link);
    char buffer[PATH_MAX + 1];
    const ssize_t size =
        ::readlink(settings_.dryRun ? link.c_str() : linkAt.c_str(), buffer, sizeof buffer - 1);
    if (size < 0) continue;
    const std::string target(buffer, static_cast<std::size_t>(size));
    const bool relative = target.front() != '/';
    const std::string directory = SplitPath(Absolute(link)).directory;
    // The target as the link read it before the run, then each of its
    // components as renamed, keeping the link's own form.
    std::string walked = relative ? directory.substr(0, directory.size() - 1) : std::string();
    std::string mapped = relative ? std::string() : std::string("/");
    bool changed = false;
    for (std::size_t at = relative ? 0 : 1; at <= target.size();) {
      const std::size_t slash = std::min(target.find('/', at), target.size());
      const std::string part = target.substr(at, slash - at);
      if (!mapped.empty() && mapped.back() != '/') mapped += '/';
      if (part == "..") {
        const std::size_t up = walked.rfind('/');
        walked = up == std::string::npos ? std::string() : walked.substr(0, up);
        mapped += part;
      } else if (part.empty() || part == ".") {
        mapped += part;
      } else {
        walked.append("/").append(part);
        const auto found = renamed_.find(Absolute(walked));
        mapped += found != renamed_.end() ? found->second : part;
        changed = changed || found != renamed_.end();
      }
      at = slash + 1;
    }
    if (!changed) continue;
    if (settings_.dryRun) {
      print_(ShellQuote(linkAt) + ": link " + ShellQuote(target) + " -> " + ShellQuote(mapped));
      continue;
    }
    // A new link beside it, renamed over it: never a moment without one.
    const std::string temporary = TemporaryName(SplitPath(linkAt).directory);
    if (::symlink(mapped.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), linkAt.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      Fail(linkAt, "cannot point the link at " + ShellQuote(mapped) + ": " + std::strerror(error));
      continue;
    }
    if (settings_.verbose) {
      print_(ShellQuote(linkAt) + ": link " + ShellQuote(target) + " -> " + ShellQuote(mapped));
    }
  }
}

std::string Renamer::RenameOne(const std::string& path) {
  const Split split = SplitPath(path);
  if (split.name.empty() || split.name == "." || split.name == ".." || split.name == "/") {
    Fail(path, "has no name to convert");
    return split.name;
  }
  const std::string from = split.directory + split.name;
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) {
    Fail(path, std::strerror(errno));
    return split.name;
  }
  // Converted, a name that is not UTF-8 would lose its bytes for good.
  if (formats::WellFormed(split.name) != split.name) {
    Fail(path, "is not well-formed UTF-8; left as it is");
    return split.name;
  }
  std::string name = NewName(split.name);
  if (name == split.name) return split.name;
  if (name.find_first_not_of('.') == std::string::npos || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    Fail(path, "would become " + ShellQuote(name, true) + ", which is no file name");
    return split.name;
  }
  const std::string to = split.directory + name;
  if (!taken_.insert(to).second) {
    Fail(path, "another path already became " + ShellQuote(to) + "; left as it is");
    return split.name;
  }
  struct stat target {};
  const bool exists = ::lstat(to.c_str(), &target) == 0;
  // On a case-blind file system the target is the source itself.
  const bool sameFile = exists && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
  if (exists && !sameFile) {
    Fail(path, ShellQuote(to) + " exists; left as it is");
    return split.name;
  }
  if (settings_.dryRun) {
    print_(Arrow(from, to));
    return name;
  }
  int result = 0;
  if (!sameFile) {
    result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  } else {
    // Through a name of its own; a hard link of the same file under the new
    // name makes the second step fail, and the first is undone.
    const std::string temporary = TemporaryName(split.directory);
    result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.c_str(), RENAME_NOREPLACE);
    if (result == 0) {
      result = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
      if (result != 0) {
        const int error = errno;
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE) !=
            0) {
          Fail(path, "left as " + ShellQuote(temporary) + ": " + std::strerror(errno));
          return split.name;
        }
        errno = error;
      }
    }
  }
  if (result != 0) {
    const int error = errno;
    Fail(path, error == EEXIST ? ShellQuote(to) + " exists; left as it is"
               : error == EINVAL
                   ? std::string("the file system cannot rename without replacing; left as it is")
                   : std::string(std::strerror(error)));
    return split.name;
  }
  if (settings_.verbose) print_(Arrow(from, to));
  return name;
}

}  // namespace cli
