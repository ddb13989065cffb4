// A reader home for unpacking tests: a temporary directory made current,
// an inbound directory and an "outside" directory beside it, default
// settings (the UnZip program from $TAVRO_TEST_UNZIP when set), kivex and
// tavro-unzip on PATH, and both tavro-unzip and Info-ZIP unzip reached
// through wrappers that log every run.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reader/unpack/unpack_request.h"
#include "tests/support/built_programs.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class UnpackHome : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a fixture packet into the inbound directory under `name`; a
  // failure names the missing fixture (ASSERT_TRUE on the result).
  ::testing::AssertionResult CopyFixture(const std::string& fixture, const std::string& name) const;
  // An executable shell script in a directory of its own.
  std::string Script(const std::string& name, const std::string& body) const;
  // A tag of an inbound file, "" when absent.
  std::string InboundTag(const std::string& name, const char* tag) const;
  // Lines of the unzip log, one per run of tavro-unzip or Info-ZIP unzip.
  std::vector<std::string> UnzipRuns() const;
  // Every entry below `directory`, "/" after directories, "@" after links.
  std::vector<std::string> Tree(const std::string& directory) const;
  // Everything below the test's root but the home, the inbound directory
  // (whose packets carry tags) and the unzip log: what no packet may touch.
  std::vector<std::string> OutsideTheHome() const;
  // Scans the inbound directory and waits for the scan to end.
  void Scan() const;
  // Runs the unpack thread and waits for its report.
  UnpackOutcome UnpackOnThread(const UnpackRequest& request) const;

  testsupport::TempDir root_;
  std::string home_, inbound_, outside_;

 private:
  std::optional<testsupport::BuiltProgramsOnPath> programs_;
  std::string savedDirectory_, unzipLog_;
};

}  // namespace tavro
