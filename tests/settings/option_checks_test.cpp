#include "reader/settings/option_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <unistd.h>

#include "reader/platform/application_type.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kScript = "#!/bin/sh\nexit 0\n";

// A directory on PATH with the program "packer", a directory "here" that
// holds "localpacker" (as the current directory would) and a plain file.
class PathChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    bin_ = dir_.MakeDirectory("bin");
    here_ = dir_.MakeDirectory("here");
    ASSERT_TRUE(dir_.Write("bin/packer", kScript));
    ASSERT_EQ(chmod(dir_.File("bin/packer").c_str(), 0755), 0);
    ASSERT_TRUE(dir_.Write("here/localpacker", kScript));
    ASSERT_EQ(chmod(dir_.File("here/localpacker").c_str(), 0755), 0);
    ASSERT_TRUE(dir_.Write("here/notes.txt", "text"));
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(here_.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

  // Every field valid: programs on PATH, existing directories.
  PathTexts Valid() const {
    PathTexts texts;
    texts[kInboundField] = here_;
    texts[kOutboundField] = bin_;
    for (std::size_t field = kZipField; field < kPathFieldCount; ++field)
      texts[field] = "packer -x";
    return texts;
  }

  TempDir dir_;
  std::string bin_, here_;
  ScopedEnv path_{"PATH", dir_.File("bin")};
  char previous_[4096] = {};
};

TEST_F(PathChecks, TheLastFailureInTheirOrderIsReported) {
  struct Case {
    const char* name;
    std::vector<std::pair<PathField, std::string>> entered;
    PathProblem problem;
    PathField field;
  };
  const std::string tooLong(kPathSettingLimit + 1, 'a');
  const Case cases[] = {
      {"all valid", {}, PathProblem::None, kInboundField},
      {"empty fields pass",
       {{kInboundField, ""}, {kOutboundField, ""}, {kZooField, ""}},
       PathProblem::None,
       kInboundField},
      {"trailing slashes are accepted",
       {{kInboundField, here_ + "/"}, {kOutboundField, "/"}},
       PathProblem::None,
       kInboundField},
      {"program by full path",
       {{kArcField, dir_.File("bin/packer")}},
       PathProblem::None,
       kInboundField},
      {"missing archiver", {{kArcField, "nosuchpacker"}}, PathProblem::NoProgram, kArcField},
      {"the current directory is never searched",
       {{kLzhField, "localpacker"}},
       PathProblem::NoProgram,
       kLzhField},
      {"a file that is no program",
       {{kZipField, here_ + "/notes.txt"}},
       PathProblem::NoProgram,
       kZipField},
      {"unbalanced quote", {{kArjField, "packer 'x"}}, PathProblem::NoProgram, kArjField},
      {"Zip is checked after Zoo",
       {{kZipField, "nosuch"}, {kZooField, "nosuch"}},
       PathProblem::NoProgram,
       kZipField},
      {"missing outbound",
       {{kOutboundField, dir_.File("gone")}},
       PathProblem::NoOutbound,
       kOutboundField},
      {"outbound is a file",
       {{kOutboundField, here_ + "/notes.txt"}},
       PathProblem::NoOutbound,
       kOutboundField},
      {"missing inbound",
       {{kInboundField, dir_.File("gone") + "/"}},
       PathProblem::NoInbound,
       kInboundField},
      {"several at once: the inbound is last",
       {{kZipField, "nosuch"}, {kOutboundField, "/nonexistent"}, {kInboundField, "/nonexistent"}},
       PathProblem::NoInbound,
       kInboundField},
      {"archiver and outbound: the outbound",
       {{kZooField, "nosuch"}, {kOutboundField, "/nonexistent"}},
       PathProblem::NoOutbound,
       kOutboundField},
      {"too long program", {{kUnzipField, tooLong}}, PathProblem::TooLong, kUnzipField},
      {"too long directory",
       {{kOutboundField, "/" + tooLong}},
       PathProblem::TooLong,
       kOutboundField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathTexts texts = Valid();
    for (const auto& [field, text] : c.entered) texts[field] = text;
    const PathCheck check = CheckPathTexts(texts);
    EXPECT_EQ(check.problem, c.problem);
    if (c.problem != PathProblem::None) {
      EXPECT_EQ(check.field, c.field);
    }
  }
}

TEST_F(PathChecks, StoringDropsTheTrailingSlashOfDirectoriesOnly) {
  PathTexts texts = Valid();
  texts[kInboundField] = here_ + "//";
  texts[kOutboundField] = "/";
  texts[kZipField] = "packer dir/";
  texts[kZooField] = "";
  ProgramOptions options;
  StorePathTexts(texts, options);
  EXPECT_EQ(options.inboundPath, here_);
  EXPECT_EQ(options.outboundPath, "/");
  EXPECT_EQ(options.zipCommand, "packer dir/");
  EXPECT_EQ(options.unzipCommand, "packer -x");
  EXPECT_EQ(options.zooCommand, "");
  EXPECT_EQ(CurrentPathTexts(options)[kInboundField], here_);
}

TEST_F(PathChecks, TheEditorsTypeIsItsProgramsWithoutItsOptions) {
  EXPECT_EQ(EditorApplicationType("packer --wait"), kAppTypeWindowCompatible);
  EXPECT_EQ(EditorApplicationType(dir_.File("bin/packer")), kAppTypeWindowCompatible);
  EXPECT_EQ(EditorApplicationType("localpacker"), std::nullopt);
  EXPECT_EQ(EditorApplicationType(""), std::nullopt);
}

TEST(EditorSessions, TheProgramTypeDecidesTheChoices) {
  constexpr EditorSessionType kDefault = EditorSessionType::ByApplicationType;
  constexpr EditorSessionType kFull = EditorSessionType::TerminalFullscreen;
  constexpr EditorSessionType kWindowed = EditorSessionType::TerminalWindowed;
  constexpr EditorSessionType kDirect = EditorSessionType::Direct;
  struct Case {
    const char* name;
    std::optional<std::uint16_t> type;
    std::optional<EditorSessionType> current;
    bool usable;
    std::vector<EditorSessionType> sessions;
    EditorSessionType selected;
  };
  const Case cases[] = {
      {"not examinable", std::nullopt, kDirect, false, {}, kDefault},
      {"a library", kAppTypeLibrary, kDirect, false, {}, kDefault},
      {"a DOS program: Default only", kAppTypeDos, kWindowed, true, {kDefault}, kDefault},
      {"full screen only", 0x0001, kDefault, true, {kDefault, kFull}, kFull},
      {"terminal program keeps full screen",
       kAppTypeWindowCompatible,
       kFull,
       true,
       {kDefault, kFull, kWindowed},
       kFull},
      {"terminal program keeps windowed",
       kAppTypeWindowCompatible,
       kWindowed,
       true,
       {kDefault, kFull, kWindowed},
       kWindowed},
      {"terminal program, other choice: windowed",
       kAppTypeWindowCompatible,
       kDirect,
       true,
       {kDefault, kFull, kWindowed},
       kWindowed},
      {"terminal program, no choice: windowed",
       kAppTypeWindowCompatible,
       std::nullopt,
       true,
       {kDefault, kFull, kWindowed},
       kWindowed},
      {"window-system program", kAppTypeWindowApi, kDefault, true, {kDefault, kDirect}, kDirect},
      {"high bits are not the type", 0x0103, kDefault, true, {kDefault, kDirect}, kDirect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionChoices choices = EditorSessionChoices(c.type, c.current);
    EXPECT_EQ(choices.usable, c.usable);
    EXPECT_EQ(choices.sessions, c.sessions);
    if (c.usable) {
      EXPECT_EQ(choices.selected, c.selected);
    }
  }
}

TEST(WrapColumn, OnlyNumbersFrom60To79Pass) {
  struct Case {
    const char* text;
    WrapColumnProblem problem;
    std::uint16_t column;
  };
  const Case cases[] = {
      {"", WrapColumnProblem::NotANumber, 0},
      {"7a", WrapColumnProblem::NotANumber, 0},
      {"-70", WrapColumnProblem::NotANumber, 0},
      {"59", WrapColumnProblem::OutOfRange, 0},
      {"60", WrapColumnProblem::None, 60},
      {"79", WrapColumnProblem::None, 79},
      {"80", WrapColumnProblem::OutOfRange, 0},
      {"0070", WrapColumnProblem::None, 70},
      {"0", WrapColumnProblem::OutOfRange, 0},
      {"70000000000000000000", WrapColumnProblem::OutOfRange, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WrapColumnCheck check = CheckWrapColumn(c.text);
    EXPECT_EQ(check.problem, c.problem);
    if (c.problem == WrapColumnProblem::None) {
      EXPECT_EQ(check.column, c.column);
    }
  }
}

TEST(DirectorySettings, TrailingSlashesGoButTheRootStays) {
  EXPECT_EQ(WithoutTrailingSlash("/home/me/in/"), "/home/me/in");
  EXPECT_EQ(WithoutTrailingSlash("in//"), "in");
  EXPECT_EQ(WithoutTrailingSlash("/"), "/");
  EXPECT_EQ(WithoutTrailingSlash("//"), "/");
  EXPECT_EQ(WithoutTrailingSlash(""), "");
}

}  // namespace
}  // namespace tavro
