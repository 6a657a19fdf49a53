// --rename: the last component of each path converted, and the file renamed
// to it in its own directory, never over anything.
//
// The name keeps its extension (the last ".part", and a ".tar" before it in
// any letter case: fooBar.txt -> foo-bar.txt, my_archive.tar.gz ->
// my-archive.tar.gz); a name's leading and trailing dots stay
// (.eslintRc.json -> .eslint-rc.json, fooBar. -> foo-bar.); a name that is
// not well-formed UTF-8 is left and reported. With -r, a symbolic link in
// the tree whose target was renamed in the run is made to point at it
// again, a relative link staying relative. Each rename
// is renameat2 with RENAME_NOREPLACE: an existing target, or a second
// source onto a target already taken, is reported and left; a file system
// that cannot rename without replacing fails that path. A rename that
// changes only what a case-blind file system ignores goes through a
// temporary name, and back if the second step fails.

#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "formats/formats.hpp"

namespace cli {

class Renamer {
 public:
  // `complain` reports one problem (a line without "caseconv: "); `print`
  // writes a line of -n or -v output.
  Renamer(formats::Conversion conversion, const RenameSettings& settings,
          std::function<void(const std::string&)> complain,
          std::function<void(const std::string&)> print);

  // Renames one path (with -r, its tree, children first).
  void Rename(const std::string& path);

  // Whether any path failed.
  [[nodiscard]] bool Failed() const noexcept { return failed_; }

  // The new last component for `name`, as --rename computes it.
  [[nodiscard]] std::string NewName(std::string_view name) const;

 private:
  // Renames one path; returns its new name, or the old one if it stays.
  std::string RenameOne(const std::string& path);
  void Fail(const std::string& path, const std::string& why);
  // The path `old` has after this run's renames (lexical, as walked).
  [[nodiscard]] std::string Renamed(const std::string& old) const;
  // Points the links met in a tree at their targets' new names.
  void RepointLinks(const std::vector<std::string>& links);

  formats::Conversion conversion_;
  const RenameSettings& settings_;
  std::function<void(const std::string&)> complain_;
  std::function<void(const std::string&)> print_;
  std::set<std::string> taken_;  // targets of this run
  // This run's renames under -r: an old absolute path (as walked, with its
  // parent's old name) to its new last component.
  std::map<std::string, std::string> renamed_;
  bool failed_ = false;
};

}  // namespace cli
