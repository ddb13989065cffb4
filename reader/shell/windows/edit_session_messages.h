// The messages between the editor sessions, the main window and the windows
// that show stored replies.
#pragma once

#include <cstdint>
#include <string>

namespace tavro {

struct EditSession;  // of the editor sessions; the main window lists it while its editor runs

// The editor setting the main window keeps for the editor sessions.
struct EditorSetting {
  std::string path;
  std::uint16_t sessionType = 0;
};

// An editor has been started for `session`: the main window lists it and
// tells the "Active Edit Sessions" window.
struct EditSessionStarted {
  EditSession& session;
};

// A reply was stored or a stored one deleted. The BBS list passes it to the
// conference lists, the list whose reply file changed to its replies view,
// which reloads; the main window posts it on to the package dialog.
struct StoredRepliesChanged {};

// Answered by the "Active Edit Sessions" window: whether an editor session
// writes into the BBS directory `directory`. None while no session runs.
struct BbsEditSessionRequest {
  std::string directory;
  bool running = false;
};

// Answered by the main window: its editor setting.
struct EditorSettingRequest {
  EditorSetting setting;
};

// An editor session could not start; the main window says why.
struct NoUniqueReplyFileName {};
struct TemporaryReplyFileFailed {};
struct EditorStartFailed {
  std::uint16_t errorCode;
};
struct EditorWatchFailed {};

}  // namespace tavro
