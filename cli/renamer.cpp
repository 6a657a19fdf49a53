#include "cli/renamer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "cli/shell_quote.hpp"

namespace cli {
namespace {

// Where the extension of `name` starts, or name.size() for none.
std::size_t ExtensionStart(std::string_view name) {
  // A leading dot belongs to the name, so ".bashrc" has none.
  std::size_t first = 0;
  while (first < name.size() && name[first] == '.') ++first;
  const std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last < first || last + 1 == name.size()) {
    return name.size();
  }
  // archive.tar.gz keeps .tar.gz.
  constexpr std::string_view kTar = ".tar";
  if (last >= first + kTar.size() && name.substr(last - kTar.size(), kTar.size()) == kTar &&
      last - kTar.size() > first) {
    return last - kTar.size();
  }
  return last;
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
  // Leading dots (a hidden file) stay, as the extension does.
  std::size_t dots = 0;
  while (dots < name.size() && name[dots] == '.') ++dots;
  const std::size_t extension = settings_.keepExtension ? ExtensionStart(name) : name.size();
  std::string converted(name.substr(0, dots));
  conversion_.AppendTo(converted, name.substr(dots, extension - dots));
  converted.append(name.substr(extension));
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
      RenameOne(done);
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
}

void Renamer::RenameOne(const std::string& path) {
  const Split split = SplitPath(path);
  if (split.name.empty() || split.name == "." || split.name == ".." || split.name == "/") {
    Fail(path, "has no name to convert");
    return;
  }
  const std::string from = split.directory + split.name;
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) {
    Fail(path, std::strerror(errno));
    return;
  }
  const std::string name = NewName(split.name);
  if (name == split.name) return;
  if (name.find_first_not_of('.') == std::string::npos || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    Fail(path, "would become " + ShellQuote(name, true) + ", which is no file name");
    return;
  }
  const std::string to = split.directory + name;
  if (!taken_.insert(to).second) {
    Fail(path, "another path already became " + ShellQuote(to) + "; left as it is");
    return;
  }
  struct stat target {};
  const bool exists = ::lstat(to.c_str(), &target) == 0;
  // On a case-blind file system the target is the source itself.
  const bool sameFile = exists && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
  if (exists && !sameFile) {
    Fail(path, ShellQuote(to) + " exists; left as it is");
    return;
  }
  if (settings_.dryRun) {
    print_(Arrow(from, to));
    return;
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
          return;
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
    return;
  }
  if (settings_.verbose) print_(Arrow(from, to));
}

}  // namespace cli
