#include "child_process.h"

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <spawn.h>

extern char** environ;

namespace kivex {

std::optional<int> RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn reports a failed exec as its result, so "cannot be started"
  // is told apart from UNZIP's own exit codes.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace kivex
