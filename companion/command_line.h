// The PKUNZIP-style command line: options, zip name, output directory and
// file specifications, turned into the argument vector UNZIP receives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kivex {

struct CommandLine {
  // Element 0 is left empty for the program path; the element at zipIndex
  // is the zip name and is replaced by each matching file in turn.
  std::vector<std::string> childArgs;
  std::size_t zipIndex = 0;
  std::string zipName;
  // Set when the argument after the zip name ends in "/" or "\"; that
  // argument, without its last character, is not passed on.
  std::optional<std::string> outputDirectory;
};

// True for the lone argument "--help", and for the lone "--version".
bool AsksForHelp(int argc, char** argv);
bool AsksForVersion(int argc, char** argv);

// nullopt when the command line calls for the usage text: no arguments, or
// options without a zip name.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv);

}  // namespace kivex
