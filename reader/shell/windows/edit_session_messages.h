// The messages between the editor sessions, the main window and the windows
// that show stored replies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reader/files/message_base.h"

namespace tavro {

struct EditSession;  // of the editor sessions; the main window lists it while its editor runs

// A session record as the main window keeps it, from the start of its
// editor to the end of the session: the editor sessions make it and give
// the deleter, so that the main window frees a record it does not see into.
using EditSessionRecord = std::unique_ptr<EditSession, void (*)(EditSession*)>;

// The editor setting the main window keeps for the editor sessions.
struct EditorSetting {
  std::string path;
  std::uint16_t sessionType = 0;
};

// An editor has been started for `session`: the main window takes `record`
// (which holds `session`) at the head of its list and passes the message on
// to the "Active Edit Sessions" window, which adds a line for it.
struct EditSessionStarted {
  EditSession& session;
  EditSessionRecord record;
};

// The editor of `session` has ended: the main window takes the session off
// its list into `record` and passes the message on to the "Active Edit
// Sessions" window, which removes its line and answers whether its list is
// now empty; an empty one goes.
struct EditSessionEnded {
  const EditSession& session;
  EditSessionRecord record{nullptr, nullptr};
  bool listEmpty = false;
};

// A reply was stored or a stored one deleted. The BBS list passes it to the
// conference lists, the list whose reply file changed to its replies view,
// which reloads; the main window posts it on to the package dialog.
struct StoredRepliesChanged {
  // The BBS directory whose replies changed, where the sender knows it: its
  // list tells its replies view also when their count stayed (a stored
  // reply put back in a new form).
  std::string directory;
  // A stored reply whose new form was just stored in its place, as the
  // last reply: a view showing the old one shows the new one instead.
  std::optional<MessageHeader> replaced;
};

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
  std::string program;  // what could not be started
  std::string reason;   // the system's words for why
};
struct EditorWatchFailed {};

}  // namespace tavro
