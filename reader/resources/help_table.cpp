#include "reader/resources/help_table.h"

#include <algorithm>

namespace tavro {

const std::vector<WindowPanel>& WindowPanels() {
  static const std::vector<WindowPanel> table = {
      {"readingWindow", kReadingHelpPanel},
      {"messageListWindow", kMessageListHelpPanel},
      {"filterDialog", kFilterHelpPanel},
      {"sortOptionsDialog", kSortingHelpPanel},
      // The packing dialogs.
      {"packageDialog", kPackingHelpPanel},
      {"savePacketDialog", kPackingHelpPanel},
      {"repliesDialog", kRepliesListHelpPanel},
      {"selectPathDialog", kSelectPathHelpPanel},
      {"findWindow", kFindHelpPanel},
      {"oneWindowView", kOneWindowHelpPanel},
  };
  return table;
}

const std::vector<ControlPanel>& ControlPanels() {
  static const std::vector<ControlPanel> table = {
      {"bbsListWindow",
       {"bbsView", "openButton", "deleteMessagesButton", "deleteBbsButton", "helpButton",
        "packButton", "unpackButton"},
       kGeneralHelpPanel},
      {"conferenceListWindow",
       {"viewButton", "closeButton", "closeAllButton", "messageButton", "helpButton"},
       kConferenceListHelpPanel},
      // Behind the reading window's own panel; they answer only where a
      // window of that name has none.
      {"readingWindow",
       {"readingWindow",     "messageText",       "positionSlider",       "stepBackButton",
        "stepForwardButton", "percentSlider",     "previousButton",       "nextButton",
        "pageUpButton",      "pageDownButton",    "nextScreenButton",     "replyButton",
        "enterButton",       "copyButton",        "listButton",           "sortButton",
        "helpButton",        "addBookmarkButton", "deleteBookmarkButton", "quitButton"},
       "reading-window-buttons"},
      {"packetDialog",
       {"packetList", "unpackButton", "deleteButton", "cancelButton", "helpButton"},
       "select-packet"},
      // Windows still to come: each of their controls shows the panel.
      {"addressBookDialog", {}, kAddressBookHelpPanel},
      {"addressEntryDialog", {}, kAddressBookHelpPanel},
      {"copyDialog", {}, kCopyHelpPanel},
      {"editSessionsWindow", {}, kEditSessionsHelpPanel},
      {"envelopeDialog", {}, "envelope"},
      // The options dialogs and the product information.
      {"editorSetupDialog", {}, "editor-setup"},
      {"colorsDialog", {}, "color-setup"},
      {"messageFontDialog", {}, "fonts-menu"},
      {"listFontDialog", {}, "fonts-menu"},
      {"pathsDialog", {}, "paths"},
      {"preferencesDialog", {}, "preferences"},
      {"morePreferencesDialog", {}, "more-preferences"},
      {"productInformationDialog", {}, "product-information-menu"},
      // The main menu.
      {"mainWindow", {"fileMenu"}, "file-menu"},
      {"mainWindow", {"unpackAction"}, "unpack-menu"},
      {"mainWindow", {"packAction"}, "pack-replies-menu"},
      {"mainWindow", {"addressBookAction"}, "address-book-menu"},
      {"mainWindow", {"editMenu", "findAction"}, kFindHelpPanel},
      {"mainWindow", {"optionsMenu"}, "options-menu"},
      {"mainWindow", {"fontsMenu", "messageFontAction", "listFontAction"}, "fonts-menu"},
      {"mainWindow", {"colorsAction"}, "colors-menu"},
      {"mainWindow", {"pathsAction"}, "paths-menu"},
      {"mainWindow", {"editorAction"}, "editor-menu"},
      {"mainWindow", {"preferencesAction"}, "preferences-menu"},
      {"mainWindow", {"morePreferencesAction"}, "more-preferences"},
      {"mainWindow", {"saveOptionsAction"}, "save-options-menu"},
      {"mainWindow", {"helpMenu"}, "help-menu"},
      {"mainWindow", {"usingHelpAction"}, "using-help-menu"},
      {"mainWindow", {"generalHelpAction"}, "general-help-menu"},
      {"mainWindow", {"keysHelpAction"}, "keys-help-menu"},
      {"mainWindow", {"helpIndexAction"}, "help-index-menu"},
      {"mainWindow", {"productInformationAction"}, "product-information-menu"},
  };
  return table;
}

std::optional<std::string_view> WindowHelpPanel(std::string_view window) {
  for (const WindowPanel& entry : WindowPanels()) {
    if (entry.window == window) return entry.panel;
  }
  return std::nullopt;
}

std::optional<std::string_view> ControlHelpPanel(std::string_view window,
                                                 std::string_view control) {
  for (const ControlPanel& entry : ControlPanels()) {
    if (entry.window != window) continue;
    if (entry.controls.empty() ||
        std::find(entry.controls.begin(), entry.controls.end(), control) != entry.controls.end()) {
      return entry.panel;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> HelpPanelNames() {
  std::vector<std::string_view> panels = {kGeneralHelpPanel, kKeysHelpPanel};
  for (const WindowPanel& entry : WindowPanels()) panels.push_back(entry.panel);
  for (const ControlPanel& entry : ControlPanels()) panels.push_back(entry.panel);
  std::sort(panels.begin(), panels.end());
  panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
  return panels;
}

}  // namespace tavro
