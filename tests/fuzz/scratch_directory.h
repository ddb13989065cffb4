// Directories for harnesses whose code under test works on files: below one
// scratch directory per process (in $TMPDIR), removed when it exits.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_dir.h"

namespace tavro::fuzz {

inline const std::string& ScratchDirectory() {
  static const testsupport::TempDir scratch;
  FUZZ_CHECK(!scratch.Path().empty());
  return scratch.Path();
}

// ScratchDirectory()/name, emptied: every run starts from nothing.
inline std::string FreshDirectory(const std::string& name) {
  const std::string path = ScratchDirectory() + "/" + name;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  FUZZ_CHECK(std::filesystem::create_directory(path, error));
  return path;
}

}  // namespace tavro::fuzz
