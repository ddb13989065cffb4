// The messages the reading windows take from the windows of their own
// subsystem.
#pragma once

#include <cstdint>

namespace tavro {

// Show the message at `messageIndex` of the view's index.
struct ShowMessage {
  std::uint16_t messageIndex;
};

// The sort dialog's Apply, broadcast: every reading window takes the
// default sort order and sorts again.
struct DefaultSortChanged {};

// From a reading window to its message list: the view was sorted or loaded
// again, build the rows again.
struct RebuildMessageList {};
// From a reading window to its message list: another message is shown, or
// the marks changed; the current row and the marks follow.
struct ShownMessageChanged {};
// From the message list to its reading window: hide the list.
struct HideMessageList {};
// From the message list to its reading window: bookmark the message at
// `messageIndex`, telling the windows that keep count.
struct BookmarkListedMessage {
  std::uint16_t messageIndex;
};

}  // namespace tavro
