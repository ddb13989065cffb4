// The usage text, --help, and the KIVEXLOG copy of every message.
#include <gtest/gtest.h>

#include "kivex_sandbox.h"

namespace kivex_test {
namespace {

TEST(KivexUsage, ShownForMissingZipNameWithCode255) {
  const std::vector<std::vector<std::string>> commandLines = {{}, {"-o"}, {"-oC"}};
  for (const auto& args : commandLines) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    KivexSandbox sandbox;
    const KivexResult result = sandbox.Run(args);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.output, kUsageText);
    EXPECT_TRUE(result.runs.empty());
  }
}

TEST(KivexUsage, HelpNeedsNoUnzipAndSucceeds) {
  KivexSandbox sandbox;
  const KivexResult result = sandbox.Run({"--help"}, {{"KIVEX", "nosuch"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kUsageText);
}

// The version comes from the project, not from a banner of its own.
TEST(KivexUsage, VersionNeedsNoUnzipAndSucceeds) {
  KivexSandbox sandbox;
  const KivexResult result = sandbox.Run({"--version"}, {{"KIVEX", "nosuch"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "kivex " TAVRO_VERSION "\n");
}

TEST(KivexLog, AppendsEveryMessageBesideStandardOutput) {
  KivexSandbox sandbox;
  sandbox.MakeFile("kivex.log", "earlier\n");
  const Environment log = {{"KIVEXLOG", sandbox.Path("kivex.log")}};

  KivexResult result = sandbox.Run({"nothing"}, log);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "No files found matching nothing.zip\n");

  Environment missing = log;
  missing["KIVEX"] = "nosuch";
  result = sandbox.Run({"pkt.zip"}, missing);
  EXPECT_EQ(result.exitCode, 255);
  const std::string cantLocate =
      std::string("** Can't locate program file nosuch **\n\n") + kUsageText;
  EXPECT_EQ(result.output, cantLocate);

  EXPECT_EQ(sandbox.Read("kivex.log"),
            "earlier\nNo files found matching nothing.zip\n" + cantLocate);
}

TEST(KivexLog, RelativeNameTakenBeforeChangingDirectory) {
  KivexSandbox sandbox;
  sandbox.MakeDirectory("work");
  const KivexResult result = sandbox.Run({"-o", "nothing", "work/"}, {{"KIVEXLOG", "kivex.log"}});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(sandbox.Read("kivex.log"), result.output);
  EXPECT_FALSE(result.output.empty());
}

TEST(KivexLog, UnopenableLogIsIgnored) {
  KivexSandbox sandbox;
  sandbox.MakeFile("a.zip");
  const Environment log = {{"KIVEXLOG", sandbox.Path("missing/kivex.log")}};
  EXPECT_EQ(sandbox.Run({"nothing"}, log).output, "No files found matching nothing.zip\n");
  EXPECT_EQ(sandbox.Run({"a"}, log).runs.size(), 1u);
}

}  // namespace
}  // namespace kivex_test
