// kivex and tavro-unzip as this build made them, first on PATH for the
// length of a scope, where the reader finds its UnZip programs when they are
// installed. Every test program that runs them defines KIVEX_PATH.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/scoped_env.h"

namespace tavro::testsupport {

// The folder the build put kivex and tavro-unzip in.
inline std::string BuiltProgramsFolder() {
  const std::string kivex = KIVEX_PATH;
  return kivex.substr(0, kivex.rfind('/'));
}

class BuiltProgramsOnPath {
 public:
  // `ahead`, when given, is searched before the built programs.
  explicit BuiltProgramsOnPath(const std::string& ahead = {})
      : path_("PATH",
              (ahead.empty() ? "" : ahead + ":") + BuiltProgramsFolder() + ":" + Current()) {}

 private:
  static std::string Current() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
  }
  ScopedEnv path_;
};

}  // namespace tavro::testsupport
