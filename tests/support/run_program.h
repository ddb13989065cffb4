// Runs a program for a test or a tool and waits for it to end.
#pragma once

#include <string>
#include <vector>

namespace tavro::testsupport {

// argv[0] names the program, found as the reader finds its archivers (a
// name with "/" as given, else beside this executable or on PATH). Returns
// its exit code; -1 when it could not be started or was killed. Its
// standard streams go to /dev/null when `quiet`.
int RunProgram(const std::vector<std::string>& argv, bool quiet = true);

}  // namespace tavro::testsupport
