#include "tests/support/run_program.h"

#include "reader/platform/process.h"

namespace tavro::testsupport {

int RunProgram(const std::vector<std::string>& argv, bool quiet) {
  if (argv.empty()) return -1;
  const std::string path = FindProgram(argv[0]);
  if (path.empty()) return -1;
  SpawnOptions options;
  options.quiet = quiet;
  Child child = Child::Start(path, argv, options);
  if (!child.Started() || child.Wait() != WaitResult::Ended) return -1;
  return child.ExitCode();
}

}  // namespace tavro::testsupport
