// Bringing an editor session's window to the front of the desktop: the
// top-level window owned by the editor's process, or by one it started
// (a terminal emulator's editor, a script's program), is asked to become
// the active window.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavro {

enum class BringForwardResult {
  Asked,        // the desktop was asked to activate the editor's window
  NoWindow,     // none of the editor's processes shows a window
  Unsupported,  // the desktop gives no way to activate another program's window
};

BringForwardResult BringEditorForward(pid_t editor);

// Why the editor could not be brought forward, in words for the user.
std::string BringForwardFailure(BringForwardResult result);

}  // namespace tavro
