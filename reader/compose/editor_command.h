// The command line that runs the user's editor on a reply file: the editor
// itself for a window-system editor, or a terminal emulator running it for a
// text-mode one, with the options that keep either from returning before
// the user is done. Decided from what is given, without looking anything up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"

namespace tavro {

// The file name of a program's path: the name the rules below know it by.
std::string_view ProgramName(std::string_view path);

// Whether `name` is a terminal emulator whose options are known here.
bool IsKnownTerminal(std::string_view name);

// The terminal session types run the editor in a terminal emulator and
// Direct runs it directly; ByApplicationType runs a window-system program
// or a known window-system editor (named by `editorName`, the file name of
// the setting's program) directly and anything else in a terminal.
bool EditorRunsInTerminal(EditorSessionType sessionType, std::string_view editorName,
                          std::optional<std::uint16_t> applicationType);

struct EditorLaunch {
  ProgramCommand editor;                         // the editor setting with its program found
  std::optional<std::uint16_t> applicationType;  // of editor.path
  EditorSessionType sessionType = EditorSessionType::ByApplicationType;
  ProgramCommand terminal;  // the terminal emulator; used only when the editor runs in one
  std::string title;        // of the terminal's window
  std::string file;
};

// Known editors that hand the file to a running instance get the option
// that makes them wait (emacsclient loses its -n); known terminal emulators
// that would return at once get theirs, and the way each takes the command
// to run. Options the settings already hold are not added again.
ProgramCommand BuildEditorCommand(const EditorLaunch& launch);

}  // namespace tavro
