// The help table: which help panel belongs to a window or to one of its
// controls (the F1 key, the Help buttons and the help menu follow it).
#pragma once

#include <vector>

namespace tavro {

constexpr int kMainFrameId = 1;
constexpr int kGeneralHelpPanel = 1018;
constexpr int kKeysHelpPanel = 1023;

struct HelpRange {
  int first;  // control or menu item ids first .. last
  int last;
  int panel;
};

struct HelpTableEntry {
  int windowId;
  int extendedPanel;  // the window's own panel, for controls its subtable does not name
  std::vector<HelpRange> subtable;
};

const std::vector<HelpTableEntry>& HelpTable();

// The panel for control `controlId` (0: none) of window `windowId`. A window
// without an entry of its own is one of the main frame's, so the main
// frame's subtable answers for it.
int HelpPanelFor(int windowId, int controlId);

// Every panel number the help table and the help menu name, ascending.
std::vector<int> HelpPanelNumbers();

}  // namespace tavro
