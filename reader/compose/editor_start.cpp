#include "reader/compose/editor_start.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "reader/compose/editor_command.h"
#include "reader/platform/application_type.h"
#include "reader/shell/string_table.h"

namespace tavro {
namespace {

constexpr std::string_view kWrapperSuffix = ".wrapper";

// Why `name` could not be found as a program.
int LookupError(const std::string& name) {
  if (name.find('/') == std::string::npos) return ENOENT;
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? EISDIR : EACCES;
}

// Distributions point x-terminal-emulator at a terminal, sometimes through a
// wrapper script that takes xterm's options; the terminal itself beside the
// wrapper takes its own, which are the ones the command is built with.
ProgramCommand FollowToTerminal(ProgramCommand found) {
  char buffer[PATH_MAX];
  if (!realpath(found.path.c_str(), buffer)) return found;
  std::string target = buffer;
  const std::string_view name = ProgramName(target);
  if (name.size() > kWrapperSuffix.size() &&
      name.substr(name.size() - kWrapperSuffix.size()) == kWrapperSuffix) {
    target.resize(target.size() - kWrapperSuffix.size());
  }
  if (!IsKnownTerminal(ProgramName(target)) || FindProgram(target).empty()) return found;
  found.path = target;
  found.arguments.front() = std::string(ProgramName(target));
  return found;
}

EditorStart Failure(const std::string& program, int error) {
  EditorStart start;
  start.program = program;
  start.error = error;
  start.reason = std::strerror(error);
  return start;
}

}  // namespace

std::optional<ProgramCommand> FindTerminal() {
  const char* configured = std::getenv("TERMINAL");
  for (const char* setting : {configured ? configured : "", "x-terminal-emulator", "xterm"}) {
    if (auto found = ParseProgramSetting(setting)) return FollowToTerminal(std::move(*found));
  }
  return std::nullopt;
}

EditorStart StartEditor(const std::string& editorPath, EditorSessionType sessionType,
                        const std::string& file) {
  const auto words = SplitWords(editorPath);
  if (!words || words->empty()) return Failure(editorPath, EINVAL);
  EditorLaunch launch;
  launch.editor.path = FindProgram(words->front());
  if (launch.editor.path.empty()) return Failure(words->front(), LookupError(words->front()));
  launch.editor.arguments = *words;
  launch.applicationType = QueryApplicationType(launch.editor.path);
  launch.sessionType = sessionType;
  if (EditorRunsInTerminal(sessionType, ProgramName(words->front()), launch.applicationType)) {
    auto terminal = FindTerminal();
    if (!terminal) return Failure("xterm", ENOENT);
    launch.terminal = std::move(*terminal);
  }
  launch.title = GetString(kEditSessionTitleText);
  launch.file = file;
  const ProgramCommand command = BuildEditorCommand(launch);
  EditorStart start;
  start.editor = Child::Start(command.path, command.arguments, SpawnOptions{});
  if (!start.Started()) return Failure(command.arguments.front(), start.editor.Error());
  return start;
}

}  // namespace tavro
