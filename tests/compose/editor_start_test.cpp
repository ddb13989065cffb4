#include "reader/compose/editor_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "tests/compose/editor_test_support.h"
#include "tests/support/scoped_env.h"

namespace tavro {
namespace {

using testsupport::MakeScript;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(StartEditor, AnEditorThatCannotStartSaysWhichProgramAndWhy) {
  TempDir dir;
  const std::string textEditor = MakeScript(dir, "text editor", "exit 0\n");
  const std::string badInterpreter = dir.File("bad interpreter");
  ASSERT_TRUE(dir.Write("bad interpreter", "#!/nonexistent/sh\n"));
  chmod(badInterpreter.c_str(), 0755);
  ASSERT_TRUE(dir.Write("not executable", "#!/bin/sh\n"));
  const std::string directory = dir.MakeDirectory("a directory");
  // Text-mode editors find no terminal: none is set, none is on PATH.
  const std::string emptyPath = dir.MakeDirectory("empty");
  ScopedEnv path("PATH", emptyPath);
  ScopedEnv terminal("TERMINAL", dir.File("no terminal"));

  struct Case {
    std::string setting;
    unsigned sessionType;  // as the profile numbers it
    std::string program;
    int error;
  } cases[] = {
      {dir.File("missing-editor"), 3, dir.File("missing-editor"), ENOENT},
      {"no-such-editor-anywhere", 3, "no-such-editor-anywhere", ENOENT},
      {"'" + dir.File("not executable") + "'", 3, dir.File("not executable"), EACCES},
      {"'" + directory + "'", 3, directory, EISDIR},
      {"'" + badInterpreter + "'", 3, badInterpreter, ENOENT},
      {"'" + textEditor + "'", 1, "xterm", ENOENT},
      {"'" + textEditor + "'", 0, "xterm", ENOENT},
      {"\"unterminated", 3, "\"unterminated", EINVAL},
      {"", 3, "", EINVAL},
  };
  for (const Case& row : cases) {
    const EditorStart start = StartEditor(row.setting, static_cast<EditorSessionType>(row.sessionType),
                                              dir.File("tvrreply.000"));
    EXPECT_FALSE(start.Started()) << row.setting;
    EXPECT_EQ(start.program, row.program) << row.setting;
    EXPECT_EQ(start.error, row.error) << row.setting;
    EXPECT_EQ(start.reason, std::strerror(row.error)) << row.setting;
  }
}

TEST(FindTerminal, TerminalSettingThenTheSystemsThenXterm) {
  TempDir dir;
  const std::string bin = dir.MakeDirectory("bin");
  const std::string path = MakeScript(dir, "bin/xterm", "exit 0\n");
  MakeScript(dir, "bin/gnome-terminal", "exit 0\n");
  MakeScript(dir, "bin/gnome-terminal.wrapper", "exit 0\n");
  MakeScript(dir, "bin/lxterminal", "exit 0\n");
  MakeScript(dir, "bin/konsole.wrapper", "exit 0\n");  // with no konsole beside it
  MakeScript(dir, "bin/kitty", "exit 0\n");
  const auto link = [&](const std::string& name, const std::string& target) {
    EXPECT_EQ(symlink(target.c_str(), dir.File("bin/" + name).c_str()), 0);
    return dir.File("bin/" + name);
  };
  const std::string toWrapper = link("x-terminal-emulator", dir.File("bin/gnome-terminal.wrapper"));
  const std::string toUnknown = link("to-lxterminal", dir.File("bin/lxterminal"));
  const std::string toLoneWrapper = link("to-konsole", dir.File("bin/konsole.wrapper"));
  const std::string toKitty = link("my-terminal", dir.File("bin/kitty"));
  ScopedEnv pathVariable("PATH", bin);

  struct Case {
    std::optional<std::string> terminal;
    std::string path;
    std::vector<std::string> arguments;
  } cases[] = {
      {toWrapper + " --hide-menubar",
       dir.File("bin/gnome-terminal"),
       {"gnome-terminal", "--hide-menubar"}},
      {toKitty, dir.File("bin/kitty"), {"kitty"}},
      {toUnknown, toUnknown, {toUnknown}},
      {toLoneWrapper, toLoneWrapper, {toLoneWrapper}},
      {dir.File("bin/lxterminal"), dir.File("bin/lxterminal"), {dir.File("bin/lxterminal")}},
      // Unset, empty or not found: x-terminal-emulator, found on PATH.
      {std::nullopt, dir.File("bin/gnome-terminal"), {"gnome-terminal"}},
      {std::string(), dir.File("bin/gnome-terminal"), {"gnome-terminal"}},
      {dir.File("missing"), dir.File("bin/gnome-terminal"), {"gnome-terminal"}},
  };
  for (const Case& row : cases) {
    ScopedEnv terminal("TERMINAL", row.terminal);
    const auto found = FindTerminal();
    ASSERT_TRUE(found) << row.path;
    EXPECT_EQ(found->path, row.path);
    EXPECT_EQ(found->arguments, row.arguments) << row.path;
  }

  ASSERT_EQ(unlink(toWrapper.c_str()), 0);
  ScopedEnv terminal("TERMINAL", std::nullopt);
  const auto fallback = FindTerminal();
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->path, path);
}

}  // namespace
}  // namespace tavro
