#include "reader/compose/editor_command.h"

#include <gtest/gtest.h>

#include "reader/platform/application_type.h"

namespace tavro {
namespace {

using Words = std::vector<std::string>;
constexpr const char* kFile = "/tmp/tvrreply.000";
constexpr const char* kTitle = "TAVRO Edit Session";
constexpr std::optional<std::uint16_t> kTextMode = kAppTypeWindowCompatible;
constexpr std::optional<std::uint16_t> kWindowSystem = kAppTypeWindowApi;

// A setting as the settings hold it, its first word found at `path`.
ProgramCommand Found(const std::string& setting, const std::string& path) {
  auto words = SplitWords(setting);
  EXPECT_TRUE(words) << setting;
  return {path, words ? *words : Words{}};
}

struct Case {
  const char* setting;
  const char* program;
  std::optional<std::uint16_t> type;
  unsigned sessionType;  // as the profile numbers it
  const char* terminal;  // the terminal setting, found at /usr/bin/<its first word>
  const char* path;      // what is started
  Words arguments;
};

void Check(const Case& row) {
  EditorLaunch launch;
  launch.editor = Found(row.setting, row.program);
  launch.applicationType = row.type;
  launch.sessionType = static_cast<EditorSessionType>(row.sessionType);
  const Words terminalWords = *SplitWords(row.terminal);
  launch.terminal = {"/usr/bin/" + std::string(ProgramName(terminalWords.front())), terminalWords};
  launch.title = kTitle;
  launch.file = kFile;
  const ProgramCommand command = BuildEditorCommand(launch);
  EXPECT_EQ(command.path, row.path) << row.setting << " / " << row.terminal;
  EXPECT_EQ(command.arguments, row.arguments) << row.setting << " / " << row.terminal;
}

TEST(EditorCommand, SessionTypeAndProgramTypeChooseTerminalOrDirect) {
  const Words nanoInXterm{"xterm", "-T", kTitle, "-e", "/usr/bin/nano", kFile};
  const Words nanoDirect{"nano", kFile};
  const Words gtkInXterm{"xterm", "-T", kTitle, "-e", "/opt/bin/gtked", kFile};
  const Words gtkDirect{"gtked", kFile};
  const Case cases[] = {
      {"nano", "/usr/bin/nano", kTextMode, 0, "xterm", "/usr/bin/xterm", nanoInXterm},
      {"nano", "/usr/bin/nano", kTextMode, 1, "xterm", "/usr/bin/xterm", nanoInXterm},
      {"nano", "/usr/bin/nano", kTextMode, 2, "xterm", "/usr/bin/xterm", nanoInXterm},
      {"nano", "/usr/bin/nano", kTextMode, 3, "xterm", "/usr/bin/nano", nanoDirect},
      {"gtked", "/opt/bin/gtked", kWindowSystem, 0, "xterm", "/opt/bin/gtked", gtkDirect},
      {"gtked", "/opt/bin/gtked", kWindowSystem, 1, "xterm", "/usr/bin/xterm", gtkInXterm},
      {"gtked", "/opt/bin/gtked", kWindowSystem, 2, "xterm", "/usr/bin/xterm", gtkInXterm},
      {"gtked", "/opt/bin/gtked", kWindowSystem, 3, "xterm", "/opt/bin/gtked", gtkDirect},
      // A type of no name decides as type 0 does; so does a program whose
      // type cannot be told, in a terminal.
      {"gtked", "/opt/bin/gtked", kWindowSystem, 7, "xterm", "/opt/bin/gtked", gtkDirect},
      {"gtked", "/opt/bin/gtked", std::nullopt, 0, "xterm", "/usr/bin/xterm", gtkInXterm},
      // A known window-system editor that is a script runs directly all the same.
      {"code", "/usr/bin/code", kTextMode, 0, "xterm", "/usr/bin/code", {"code", "--wait", kFile}},
  };
  for (const Case& row : cases) Check(row);
}

TEST(EditorCommand, EditorsThatReturnAtOnceAreMadeToWaitOnce) {
  const Case cases[] = {
      {"gvim", "/usr/bin/gvim", kWindowSystem, 0, "xterm", "/usr/bin/gvim", {"gvim", "-f", kFile}},
      {"gvim -f",
       "/usr/bin/gvim",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/gvim",
       {"gvim", "-f", kFile}},
      {"gvim --nofork -o",
       "/usr/bin/gvim",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/gvim",
       {"gvim", "--nofork", "-o", kFile}},
      // Before the setting's own options, which may end with "--".
      {"gview -o --",
       "/usr/bin/gview",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/gview",
       {"gview", "-f", "-o", "--", kFile}},
      {"/opt/vc/bin/code -n",
       "/opt/vc/bin/code",
       kTextMode,
       0,
       "xterm",
       "/opt/vc/bin/code",
       {"/opt/vc/bin/code", "--wait", "-n", kFile}},
      {"codium -w",
       "/usr/bin/codium",
       kTextMode,
       0,
       "xterm",
       "/usr/bin/codium",
       {"codium", "-w", kFile}},
      {"kate",
       "/usr/bin/kate",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/kate",
       {"kate", "--block", kFile}},
      {"kate -b",
       "/usr/bin/kate",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/kate",
       {"kate", "-b", kFile}},
      {"gedit",
       "/usr/bin/gedit",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/gedit",
       {"gedit", "--wait", kFile}},
      {"subl --wait",
       "/usr/bin/subl",
       kWindowSystem,
       0,
       "xterm",
       "/usr/bin/subl",
       {"subl", "--wait", kFile}},
      {"emacsclient -n -c --no-wait",
       "/usr/bin/emacsclient",
       kTextMode,
       3,
       "xterm",
       "/usr/bin/emacsclient",
       {"emacsclient", "-c", kFile}},
      // Forced into a terminal, the editor still must not return at once.
      {"gvim",
       "/usr/bin/gvim",
       kWindowSystem,
       2,
       "xterm",
       "/usr/bin/xterm",
       {"xterm", "-T", kTitle, "-e", "/usr/bin/gvim", "-f", kFile}},
      // Any other editor is left as it is set.
      {"vim -n", "/usr/bin/vim", kTextMode, 3, "xterm", "/usr/bin/vim", {"vim", "-n", kFile}},
  };
  for (const Case& row : cases) Check(row);
}

TEST(EditorCommand, QuotedSettingsKeepTheirWords) {
  const Case cases[] = {
      {"\"/opt/my editor/ed\" -x 'two words'",
       "/opt/my editor/ed",
       kWindowSystem,
       0,
       "xterm",
       "/opt/my editor/ed",
       {"/opt/my editor/ed", "-x", "two words", kFile}},
      {"'/opt/my editor/ed' -x 'two words'",
       "/opt/my editor/ed",
       kTextMode,
       0,
       "xterm -fa 'DejaVu Sans Mono'",
       "/usr/bin/xterm",
       {"xterm", "-fa", "DejaVu Sans Mono", "-T", kTitle, "-e", "/opt/my editor/ed", "-x",
        "two words", kFile}},
  };
  for (const Case& row : cases) Check(row);
}

TEST(EditorCommand, EachTerminalRunsTheEditorItsOwnWayAndWaitsForIt) {
  auto nanoIn = [](const char* terminal, const char* path, Words before) {
    before.push_back("/usr/bin/nano");
    before.push_back(kFile);
    return Case{"nano", "/usr/bin/nano", kTextMode, 0, terminal, path, before};
  };
  const Case cases[] = {
      nanoIn("x-terminal-emulator", "/usr/bin/x-terminal-emulator",
             {"x-terminal-emulator", "-T", kTitle, "-e"}),
      nanoIn("uxterm", "/usr/bin/uxterm", {"uxterm", "-T", kTitle, "-e"}),
      nanoIn("alacritty", "/usr/bin/alacritty", {"alacritty", "--title", kTitle, "-e"}),
      nanoIn("gnome-terminal", "/usr/bin/gnome-terminal", {"gnome-terminal", "--wait", "--"}),
      nanoIn("gnome-terminal --hide-menubar --wait", "/usr/bin/gnome-terminal",
             {"gnome-terminal", "--hide-menubar", "--wait", "--"}),
      nanoIn("mate-terminal", "/usr/bin/mate-terminal",
             {"mate-terminal", "--disable-factory", "--title", kTitle, "-x"}),
      nanoIn("xfce4-terminal", "/usr/bin/xfce4-terminal",
             {"xfce4-terminal", "--disable-server", "--title", kTitle, "-x"}),
      nanoIn("xfce4-terminal --disable-server", "/usr/bin/xfce4-terminal",
             {"xfce4-terminal", "--disable-server", "--title", kTitle, "-x"}),
      nanoIn("konsole", "/usr/bin/konsole", {"konsole", "--nofork", "-e"}),
      nanoIn("terminator", "/usr/bin/terminator",
             {"terminator", "--no-dbus", "--title", kTitle, "-x"}),
      nanoIn("terminator -u", "/usr/bin/terminator", {"terminator", "-u", "--title", kTitle, "-x"}),
      // kitty returns at once only when asked to use one instance.
      nanoIn("kitty", "/usr/bin/kitty", {"kitty", "--title", kTitle}),
      nanoIn("kitty -1", "/usr/bin/kitty",
             {"kitty", "--wait-for-single-instance-window-close", "-1", "--title", kTitle}),
      nanoIn("foot", "/usr/bin/foot", {"foot", "--title", kTitle}),
      nanoIn("footclient", "/usr/bin/footclient", {"footclient", "--title", kTitle}),
      // A terminal not known here gets the "-e" that x-terminal-emulator takes.
      nanoIn("st -f Mono", "/usr/bin/st", {"st", "-f", "Mono", "-e"}),
  };
  for (const Case& row : cases) Check(row);
}

}  // namespace
}  // namespace tavro
