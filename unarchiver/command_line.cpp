#include "unarchiver/command_line.h"

#include <fnmatch.h>

namespace tavro::unarchiver {

std::optional<UnzipCommandLine> ParseUnzipCommandLine(const std::vector<std::string>& args) {
  UnzipCommandLine line;
  std::size_t at = 0;
  for (; at < args.size() && !args[at].empty() && args[at][0] == '-'; ++at) {
    for (std::size_t i = 1; i < args[at].size(); ++i) {
      switch (args[at][i]) {
        case 'o': line.overwrite = true; break;
        case 'C': line.ignoreCase = true; break;
        case 'q': line.quiet = true; break;
        case 'l': line.list = true; break;
        default: line.foreignOption = true; break;
      }
    }
  }
  if (at >= args.size()) return std::nullopt;
  line.zipName = args[at++];
  if (at < args.size() && !args[at].empty() &&
      (args[at].back() == '/' || args[at].back() == '\\')) {
    const std::string directory = args[at].substr(0, args[at].size() - 1);
    // The mark alone names the root, as "\" does on a drive.
    line.outputDirectory = directory.empty() ? "/" : directory;
    ++at;
  }
  line.patterns.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return line;
}

bool Selects(const UnzipCommandLine& line, const std::string& name) {
  if (line.patterns.empty()) return true;
  const int flags = line.ignoreCase ? FNM_CASEFOLD : 0;
  for (const std::string& pattern : line.patterns) {
    if (fnmatch(pattern.c_str(), name.c_str(), flags) == 0) return true;
  }
  return false;
}

}  // namespace tavro::unarchiver
