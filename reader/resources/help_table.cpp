#include "reader/resources/help_table.h"

#include <algorithm>

namespace tavro {

const std::vector<HelpTableEntry>& HelpTable() {
  // The reading window, message list, filter and sorting dialogs send all
  // of their controls to their own panel, so their subtables stay empty.
  static const std::vector<HelpTableEntry> table = {
      {kMainFrameId,
       kGeneralHelpPanel,
       {
           {1000, 1006, 1018},  // BBS list
           {8000, 8013, 1001},  // address book
           {7401, 7411, 1007},  // path selection
           {4000, 4008, 1009},  // copy
           {1, 2, 1009},        // copy: OK and Cancel
           {1100, 1102, 1013},  // active edit sessions
           {6001, 6006, 1014},  // editor setup
           {300, 300, 1058},    // reading window
           {3019, 3035, 1058},
           {5001, 5016, 1016},  // envelope
           {7101, 7112, 1050},  // save packet
           {7002, 7005, 1050},  // package replies
           {6101, 6107, 1008},  // colors
           {2004, 2008, 1063},  // conference list
           {6309, 6319, 1052},  // paths
           {6400, 6413, 1053},  // preferences
           {6601, 6623, 1077},  // more preferences
           {7200, 7204, 1069},  // select packet
           {10000, 10000, 1034},
           {10010, 10010, 1047},
           {10020, 10020, 1042},
           {10030, 10030, 1030},
           {10100, 10100, 1041},
           {10110, 10112, 1035},
           {10120, 10120, 1031},
           {10130, 10130, 1043},
           {10140, 10140, 1032},
           {10150, 10150, 1044},
           {10170, 10170, 1046},
           {10300, 10300, 1036},
           {10310, 10310, 1037},
           {10320, 10320, 1038},
           {10330, 10330, 1040},
           {10340, 10340, 1039},
           {10350, 10350, 1045},
       }},
      {300, 1076, {}},
      {310, 1028, {}},
      {320, 1019, {}},
      {750, 1073, {}},
  };
  return table;
}

int HelpPanelFor(int windowId, int controlId) {
  const auto& table = HelpTable();
  auto entry = std::find_if(table.begin(), table.end(),
                            [windowId](const HelpTableEntry& e) { return e.windowId == windowId; });
  if (entry == table.end()) entry = table.begin();
  for (const HelpRange& range : entry->subtable) {
    if (controlId >= range.first && controlId <= range.last) return range.panel;
  }
  return entry->extendedPanel;
}

std::vector<int> HelpPanelNumbers() {
  std::vector<int> panels = {kKeysHelpPanel};
  for (const HelpTableEntry& entry : HelpTable()) {
    panels.push_back(entry.extendedPanel);
    for (const HelpRange& range : entry.subtable) panels.push_back(range.panel);
  }
  std::sort(panels.begin(), panels.end());
  panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
  return panels;
}

}  // namespace tavro
