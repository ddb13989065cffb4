// The messages of the editor sessions to the "Active Edit Sessions" window,
// and the question the BBS list asks it.
#pragma once

#include <string>

namespace tavro {

struct EditSession;  // the session's record, kept by the editor sessions while its editor runs

// An editor has been started for `session`: the "Active Edit Sessions"
// window adds a line for it.
struct EditSessionStarted {
  const EditSession& session;
};

// The editor of `session` has ended and the session is off the list: the
// "Active Edit Sessions" window removes its line.
struct EditSessionEnded {
  const EditSession& session;
};

// Answered by the "Active Edit Sessions" window: whether an editor session
// writes into the BBS directory `directory`. None while no session runs.
struct BbsEditSessionRequest {
  std::string directory;
  bool running = false;
};

}  // namespace tavro
