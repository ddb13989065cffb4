// The help table: which help panel belongs to a window or to one of its
// controls (the F1 key, the Help buttons and the help menu follow it).
// Windows and controls are named by their objectNames, panels by the names
// of their pages in the panel directory ("<panel>.html").
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tavro {

// The panels the program shows by name.
constexpr std::string_view kGeneralHelpPanel = "general-help";
constexpr std::string_view kKeysHelpPanel = "keys-help";
constexpr std::string_view kAddressBookHelpPanel = "address-book";
constexpr std::string_view kConferenceListHelpPanel = "conference-list";
constexpr std::string_view kCopyHelpPanel = "copy-message";
constexpr std::string_view kReadingHelpPanel = "reading-messages";
constexpr std::string_view kSortingHelpPanel = "sorting-options";
constexpr std::string_view kMessageListHelpPanel = "message-list";
constexpr std::string_view kFilterHelpPanel = "filter-settings";
constexpr std::string_view kPackingHelpPanel = "packing-replies";
constexpr std::string_view kRepliesListHelpPanel = "replies-list";
constexpr std::string_view kSelectPathHelpPanel = "select-path";
constexpr std::string_view kEditSessionsHelpPanel = "active-edit-sessions";
constexpr std::string_view kFindHelpPanel = "find-in-all-bbses";
constexpr std::string_view kOneWindowHelpPanel = "one-window";

// A window whose every control shows the window's own panel.
struct WindowPanel {
  std::string_view window;
  std::string_view panel;
};

// Controls of one window that share a panel; no controls: every control of
// the window. These answer for windows without a panel of their own; what
// they do not name shows the general panel.
struct ControlPanel {
  std::string_view window;
  std::vector<std::string_view> controls;
  std::string_view panel;
};

const std::vector<WindowPanel>& WindowPanels();
const std::vector<ControlPanel>& ControlPanels();

// The panel of window `window` when it has one of its own.
std::optional<std::string_view> WindowHelpPanel(std::string_view window);
// The panel the control table gives `control` inside the window `window`.
std::optional<std::string_view> ControlHelpPanel(std::string_view window, std::string_view control);

// Every panel the help table and the help menu name, sorted, once each.
std::vector<std::string_view> HelpPanelNames();

}  // namespace tavro
