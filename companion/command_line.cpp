#include "command_line.h"

#include <cstring>

namespace kivex {

bool AsksForHelp(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], "--help") == 0; }

bool AsksForVersion(int argc, char** argv) {
  return argc == 2 && std::strcmp(argv[1], "--version") == 0;
}

std::optional<CommandLine> ParseCommandLine(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  // Only the first argument can hold the options.
  const int zipArg = argv[1][0] == '-' ? 2 : 1;
  if (zipArg >= argc) return std::nullopt;

  CommandLine line;
  line.childArgs.emplace_back();
  line.zipName = argv[zipArg];
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i == zipArg + 1 && !arg.empty() && (arg.back() == '/' || arg.back() == '\\')) {
      std::string directory = arg.substr(0, arg.size() - 1);
      // The mark alone names the root, as "\" does on a drive.
      line.outputDirectory = directory.empty() ? "/" : directory;
      continue;
    }
    if (i == zipArg) line.zipIndex = line.childArgs.size();
    line.childArgs.push_back(arg);
  }
  return line;
}

}  // namespace kivex
