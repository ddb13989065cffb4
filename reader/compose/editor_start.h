// Starting the user's editor on a reply file: the setting's program found,
// the terminal emulator found when the editor needs one, and the child
// started; a failure names the program and the system's reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"

namespace tavro {

// The terminal emulator for text-mode editors: $TERMINAL (a program with
// options, split as a setting is), else x-terminal-emulator, else xterm; a
// name that is not found passes to the next. A link to a known terminal,
// or to its ".wrapper" script, is followed to that terminal's own program,
// whose options are known; any other is run under the name it was given.
std::optional<ProgramCommand> FindTerminal();

struct EditorStart {
  Child editor;         // running when the start succeeded
  std::string program;  // otherwise: the program that could not be started
  int error = 0;        // and why, as errno
  std::string reason;   // the system's text for `error`
  bool Started() const { return editor.Started(); }
};

// Starts the editor of `editorPath` (split as a shell splits words) with
// `sessionType` on `file`, in a process group of its own.
EditorStart StartEditor(const std::string& editorPath, EditorSessionType sessionType,
                        const std::string& file);

}  // namespace tavro
