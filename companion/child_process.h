// Running UNZIP: started directly from an argument vector (never through a
// shell) and waited for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivex {

// Runs args[0] with `args` and the current environment and waits for it to
// end. Returns its exit code, 128 plus the signal number when a signal ended
// it, or nullopt when it could not be started.
std::optional<int> RunProgram(const std::vector<std::string>& args);

}  // namespace kivex
