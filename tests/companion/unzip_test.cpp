// kivex in front of the real Info-ZIP unzip, on the fixture packets: the
// way tavro runs it as its UnZip program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "kivex_sandbox.h"

namespace kivex_test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = KIVEX_FIXTURES;

// PATH as the test has it, so that "unzip" is the system's.
Environment SystemPath() {
  const char* path = std::getenv("PATH");
  return {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}};
}

// Makes a missing fixture fail its test with the path it looked for.
::testing::AssertionResult FixtureExists(const std::string& name) {
  const std::string path = kFixtures + "/" + name;
  if (fs::is_regular_file(path)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the fixture packet " << path << " is missing";
}

std::set<std::string> Listing(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(KivexWithUnzip, ExtractsIntoOutputDirectoryAndHandsBackUnzipsCode) {
  struct Case {
    const char* options;
    int exitCode;
    std::set<std::string> extracted;
  };
  // The packet holds "CONTROL.DAT": only -C lets "control.dat" find it, and
  // without it unzip reports the missing name with 11.
  const Case cases[] = {{"-oC", 0, {"CONTROL.DAT"}}, {"-o", 11, {}}};
  ASSERT_TRUE(FixtureExists("DEMO1.QWK"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    KivexSandbox sandbox;
    sandbox.MakeDirectory("out");
    const KivexResult result =
        sandbox.Run({c.options, kFixtures + "/DEMO1.QWK", "out/", "control.dat"}, SystemPath());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_EQ(Listing(sandbox.Path("out")), c.extracted);
  }
}

TEST(KivexWithUnzip, WildcardUnpacksEveryPacketInNameOrder) {
  KivexSandbox sandbox;
  sandbox.MakeDirectory("out");
  sandbox.MakeDirectory("in");
  for (const char* name : {"MULTICNF.QWK", "ANSI_DEMO.QWK", "DEMO1.QWK"}) {
    ASSERT_TRUE(FixtureExists(name));
    fs::copy_file(kFixtures + "/" + name, sandbox.Path(std::string("in/") + name));
  }
  const KivexResult result = sandbox.Run({"-oC", "in/*.qwk", "out/", "*.*"}, SystemPath());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Listing(sandbox.Path("out")),
            (std::set<std::string>{"000.NDX", "001.NDX", "CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT",
                                   "WELCOME.ANS"}));
  // MULTICNF.QWK comes last, so its control file is the one left.
  EXPECT_EQ(fs::file_size(sandbox.Path("out/CONTROL.DAT")), 149u);
}

TEST(KivexWithUnzip, FindsPacketWithAppendedZip) {
  KivexSandbox sandbox;
  sandbox.MakeDirectory("in");
  sandbox.MakeDirectory("out");
  ASSERT_TRUE(FixtureExists("DEMO1.QWK"));
  fs::copy_file(kFixtures + "/DEMO1.QWK", sandbox.Path("in/demo1.zip"));
  const KivexResult result = sandbox.Run({"-oC", "in/DEMO1", "out/", "Control.Dat"}, SystemPath());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Listing(sandbox.Path("out")), std::set<std::string>{"CONTROL.DAT"});
}

}  // namespace
}  // namespace kivex_test
