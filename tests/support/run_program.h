// Runs a program with an argument vector (no shell) and waits for it.
#pragma once

#include <string>
#include <vector>

namespace tavro::testsupport {

// argv[0] is looked up on PATH when it holds no "/". Returns the exit
// status: 127 when the program could not be started, -1 when it did not
// exit normally or no child could be made.
// The child's standard output is discarded when `quiet`.
int RunProgram(const std::vector<std::string>& argv, bool quiet = true);

}  // namespace tavro::testsupport
