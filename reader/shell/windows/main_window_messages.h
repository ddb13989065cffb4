// The messages the main window takes, and those that reach every window of
// its client (through MainWindow::Broadcast or PostBroadcast).
#pragma once

#include <optional>
#include <string>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/shell/windows/window_placement.h"

class QWidget;

namespace tavro {

enum class FontDialogKind { Messages, ListBoxes };
// A font dialog opened, or closed (no dialog): the main window keeps it.
struct FontDialogOpened {
  FontDialogKind kind;
  QWidget* dialog;
};

// The main client moved or changed its size: the BBS list keeps its place
// relative to it and passes it on to the conference lists, and each of
// those to its reading windows.
struct OwnerMoved {
  const OwnerPlacements& owner;
};

// Sent to every window of the client when the desktop session ends: each
// saves what its closing would save, and stays.
struct DesktopSessionEnding {};

// A reading window closes: its owner (the conference list that opened or
// took it over, else the main window) destroys it after the current handler.
struct ReadingWindowClosed {
  QWidget& window;
};

// A conference list, or a reading window of the view `conference`, has been
// made inside the client: the main window places it.
struct ConferenceListOpened {
  QWidget& list;
};
struct ReadingWindowOpened {
  QWidget& window;
  ConferenceSelector conference;
};

// A reply was stored or a stored one deleted. The BBS list passes it to the
// conference lists, the list whose reply file changed to its replies view,
// which reloads; the main window posts it on to the package dialog and to
// the one-window layout.
struct StoredRepliesChanged {
  // The BBS directory whose replies changed, where the sender knows it: its
  // list tells its replies view also when their count stayed (a stored
  // reply put back in a new form).
  std::string directory;
  // A stored reply whose new form was just stored in its place, as the
  // last reply: a view showing the old one shows the new one instead.
  std::optional<MessageHeader> replaced;
};

// Sent to a new reading window just before it is placed: the placement it
// has now, whose width becomes the smallest the user may drag it to.
struct ReadingWindowPlacing {
  const WindowPlacement& placement;
};

}  // namespace tavro
