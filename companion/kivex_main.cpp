// kivex: runs Info-ZIP unzip once for every zip file matching a
// PKUNZIP-style command line.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "child_process.h"
#include "command_line.h"
#include "file_search.h"
#include "messages.h"

namespace {

// The usage text, a missing UNZIP, and an UNZIP that cannot be run.
constexpr int kFailureExit = 255;
constexpr int kNoMatchExit = 1;

}  // namespace

int main(int argc, char** argv) {
  const char* programVariable = std::getenv("KIVEX");
  const std::string programName = programVariable != nullptr ? programVariable : "unzip";
  kivex::Messages messages(std::getenv("KIVEXLOG"));

  if (kivex::AsksForHelp(argc, argv)) {
    messages.Usage();
    return 0;
  }
  if (kivex::AsksForVersion(argc, argv)) {
    messages.Version();
    return 0;
  }
  const std::optional<std::string> program = kivex::LocateProgram(programName);
  if (!program) {
    messages.CantLocateProgram(programName);
    messages.Usage();
    return kFailureExit;
  }
  std::optional<kivex::CommandLine> line = kivex::ParseCommandLine(argc, argv);
  if (!line) {
    messages.Usage();
    return kFailureExit;
  }

  std::string zipName = line->zipName;
  if (line->outputDirectory) {
    // UNZIP unpacks into its current directory, so the zip name has to be
    // made absolute before leaving the starting one.
    zipName = kivex::AbsolutePath(zipName);
    if (chdir(line->outputDirectory->c_str()) != 0) {
      // Running UNZIP here instead would unpack into the wrong directory.
      messages.CantChangeDirectory(*line->outputDirectory);
      return kFailureExit;
    }
  }

  const kivex::ZipMatches matches = kivex::FindZipFiles(zipName);
  if (matches.paths.empty()) {
    messages.NoFilesFound(matches.searchedName);
    return kNoMatchExit;
  }
  line->childArgs[0] = *program;
  for (const std::string& path : matches.paths) {
    line->childArgs[line->zipIndex] = path;
    const std::optional<int> code = kivex::RunProgram(line->childArgs);
    if (!code) {
      messages.FailureExecuting(*program);
      return kFailureExit;
    }
    // A failing run stops here; earlier matches stay unpacked.
    if (*code != 0) return *code;
  }
  return 0;
}
