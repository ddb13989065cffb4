// Where the reader's windows go: saved placements put back when they can be
// seen, defaults otherwise, and windows inside the main client that keep
// their distance from its top edge when it changes size.
//
// A WindowPlacement counts y from the bottom edge of its reference, as the
// profile stores it. The reference of a top-level window is the screen's
// available area, and its x and y are those of the frame while cx and cy
// are the size inside the frame; the reference of a window inside the main
// client is the client, and the rectangle is the whole sub-window.
#pragma once

#include <string>

#include "reader/files/index_files.h"
#include "reader/settings/program_options.h"
#include "reader/shell/placement_rules.h"

class QMdiArea;
class QWidget;

namespace tavro {

// The placement of `window`'s frame (the sub-window holding it, or itself).
WindowPlacement QueryPlacement(QWidget* window);
// Puts the frame there with the record's flags: minimized, maximized or
// normal, shown unless the record hides it, raised.
void ApplyPlacement(QWidget* window, const WindowPlacement& placement);

// Applies a saved placement; a normal one only when part of the window and
// its title bar can be seen in the reference. True when applied.
bool RestorePlacement(QWidget* window, const WindowPlacement& placement);

void PlaceMainWindow(QWidget* mainWindow);              // from mainWindowPos
void PlaceBbsList(QMdiArea* client, QWidget* bbsList);  // from bbsWindowPos
void PlaceConferenceList(QMdiArea* client, QWidget* conferenceList, const std::string& bbsId);
// Tells the window its placement first (ReadingWindowPlacing) so that it
// can take its width from it. A view without a saved placement opens at
// readMsgPos; while another reading window is open, one title-bar height
// down and right from the one opened last, wrapping inside the client.
void PlaceReadingWindow(QMdiArea* client, QWidget* readingWindow, const std::string& bbsId,
                        ConferenceSelector conference);

// The main client before and after a change of its size or place: what
// OwnerMoved carries.
struct OwnerPlacements {
  WindowPlacement current;
  WindowPlacement previous;
};

// Called by a window inside the main client when it was moved (no owner
// placements) and on OwnerMoved (with them).
void KeepRelativePlacement(QWidget* window, const OwnerPlacements* owner,
                           RelativePlacement& record);

// The BBS a window belongs to (its packet's BBS id), for the placements the
// main client looks up on the window's behalf.
void SetWindowBbsId(QWidget* window, const std::string& bbsId);
std::string WindowBbsId(const QWidget* window);

}  // namespace tavro
