// The PKUNZIP-style command line tavro's ZIP templates speak: options, the
// zip name, an output directory marked by a last "/" or "\", and the names
// of the members to extract (wildcards; none means every member).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavro::unarchiver {

struct UnzipCommandLine {
  bool overwrite = false;   // -o: replace existing files without asking
  bool ignoreCase = false;  // -C: member names match ignoring case
  bool quiet = false;       // -q: no line per extracted member
  bool list = false;        // -l: list the members instead of extracting
  // An option letter this program does not know: the whole command goes to
  // kivex, which hands it to Info-ZIP unzip.
  bool foreignOption = false;
  std::string zipName;
  std::optional<std::string> outputDirectory;  // without its mark
  std::vector<std::string> patterns;
};

// Every argument before the zip name that starts with "-" holds options.
// nullopt without a zip name.
std::optional<UnzipCommandLine> ParseUnzipCommandLine(const std::vector<std::string>& args);

// Whether `name` matches one of the patterns (shell wildcards: "*" and "?"
// also across "/", and bracket sets; case ignored with ignoreCase); every
// name when there are none.
bool Selects(const UnzipCommandLine& line, const std::string& name);

}  // namespace tavro::unarchiver
