// The command line of the real program: --help and --version answer on
// standard output, without a display and without making the home.
#include <dirent.h>
#include <gtest/gtest.h>

#include "tavro_process.h"
#include "tests/support/temp_dir.h"

namespace tavro::testsupport {
namespace {

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  return names;
}

struct InformationCase {
  std::vector<std::string> arguments;
  bool usage;  // else the version
};

TEST(CommandLine, HelpAndVersionNeedNoDisplayAndMakeNothing) {
  const InformationCase cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"-x", "--help", "PACKET.QWK"}, true},
      {{"--version"}, false},
      {{"-2", "--version"}, false},
  };
  for (const InformationCase& test : cases) {
    SCOPED_TRACE(test.arguments.front() + " ... " + test.arguments.back());
    TempDir scratch;
    // Neither the named home nor the default one below HOME may appear.
    const ChildEnvironment environment = {{"HOME", scratch.File("user")},
                                          {"TAVRO_HOME", std::nullopt},
                                          {"XDG_DATA_HOME", std::nullopt},
                                          {"DISPLAY", std::nullopt},
                                          {"WAYLAND_DISPLAY", std::nullopt},
                                          {"QT_QPA_PLATFORM", std::nullopt}};
    const std::string outputs = scratch.MakeDirectory("outputs");
    TavroProcess tavro(test.arguments, environment, scratch.Path(), outputs);
    ASSERT_EQ(tavro.Wait(20000), 0) << tavro.Errors();
    const std::string output = tavro.Output();
    if (test.usage) {
      EXPECT_EQ(output.rfind("Usage: tavro [OPTION...] [PACKET...]\n", 0), 0u) << output;
      for (const char* named : {"-x", "-2", "--help", "--version", "PACKET", "TAVRO_HOME",
                                "XDG_DATA_HOME", "VISUAL", "EDITOR", "TERMINAL", "TMPDIR"}) {
        EXPECT_NE(output.find(named), std::string::npos) << named;
      }
    } else {
      EXPECT_EQ(output, "tavro " TAVRO_VERSION "\n");
    }
    EXPECT_EQ(tavro.Errors(), "");
    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"outputs"});
  }
}

}  // namespace
}  // namespace tavro::testsupport
