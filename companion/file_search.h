// Finding the files kivex works on: UNZIP, found as the shell finds a
// command, and the zip files matching a name with DOS wildcards.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivex {

// A name holding "/" is taken as given and must name an existing regular
// file. Any other name is looked up in the directories of PATH, in order,
// and must name an executable regular file there; empty PATH entries are
// skipped, so the current directory is never searched by accident. The
// result is absolute, so it stays valid after a change of directory.
std::optional<std::string> LocateProgram(const std::string& name);

// `name` joined to the current directory unless it is absolute, without
// "." components. `name` unchanged when the current directory is unknown.
std::string AbsolutePath(const std::string& name);

struct ZipMatches {
  std::string searchedName;        // with ".zip" appended when that was tried
  std::vector<std::string> paths;  // sorted by name
};

// The regular files whose names match the file-name part of `zipName`
// ("*" and "?", ignoring case); when none does, those matching it with
// ".zip" appended. Each path is the directory part of `zipName` as given
// followed by the name found.
ZipMatches FindZipFiles(const std::string& zipName);

}  // namespace kivex
