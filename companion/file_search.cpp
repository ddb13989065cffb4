#include "file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace kivex {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string::npos) break;
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool OnlyStars(const std::string& text, std::size_t from) {
  return text.find_first_not_of('*', from) == std::string::npos;
}

// DOS wildcards, ignoring case: "*" any run of characters, "?" any one
// character, and a pattern ending in ".*" also matches a name without that
// extension, so "*.*" matches every name.
bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starPattern = std::string::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++n;
      ++p;
    } else if (starPattern != std::string::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  if (OnlyStars(pattern, p)) return true;
  return pattern[p] == '.' && p + 1 < pattern.size() && OnlyStars(pattern, p + 1);
}

std::vector<std::string> FindMatches(const std::string& zipName) {
  const std::size_t slash = zipName.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : zipName.substr(0, slash + 1);
  const std::string pattern = zipName.substr(directory.size());

  struct CloseDirectory {
    void operator()(DIR* handle) const { closedir(handle); }
  };
  std::unique_ptr<DIR, CloseDirectory> handle(opendir(directory.empty() ? "." : directory.c_str()));
  if (!handle) return {};

  std::vector<std::string> names;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string name = entry->d_name;
    // Hidden files stay out of a search unless the pattern asks for them.
    if (name[0] == '.' && (pattern.empty() || pattern[0] != '.')) continue;
    if (!MatchesWildcard(name, pattern) || !IsRegularFile(directory + name)) continue;
    names.push_back(name);
  }
  // Without wildcards, the name spelled exactly is the one meant.
  if (pattern.find_first_of("*?") == std::string::npos &&
      std::find(names.begin(), names.end(), pattern) != names.end()) {
    names.assign(1, pattern);
  }
  std::sort(names.begin(), names.end());

  std::vector<std::string> paths;
  for (const std::string& name : names) {
    // A name starting with "-" would reach UNZIP as an option.
    paths.push_back(directory.empty() && name.front() == '-' ? "./" + name : directory + name);
  }
  return paths;
}

}  // namespace

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  char* current = getcwd(nullptr, 0);
  if (current == nullptr) return name;
  std::string path = current;
  std::free(current);

  for (const std::string& component : Split(name, '/')) {
    if (component.empty() || component == ".") continue;
    if (path.back() != '/') path += '/';
    path += component;
  }
  // A name ending in "/" names no file, and must not start naming one.
  if ((name.empty() || name.back() == '/') && path.back() != '/') path += '/';
  return path;
}

std::optional<std::string> LocateProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (!IsRegularFile(name)) return std::nullopt;
    return AbsolutePath(name);
  }
  const char* searchPath = std::getenv("PATH");
  if (searchPath == nullptr) return std::nullopt;
  for (std::string candidate : Split(searchPath, ':')) {
    if (candidate.empty()) continue;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) {
      return AbsolutePath(candidate);
    }
  }
  return std::nullopt;
}

ZipMatches FindZipFiles(const std::string& zipName) {
  ZipMatches matches{zipName, FindMatches(zipName)};
  if (matches.paths.empty()) {
    matches.searchedName += ".zip";
    matches.paths = FindMatches(matches.searchedName);
  }
  return matches;
}

}  // namespace kivex
