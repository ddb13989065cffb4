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

}  // namespace tavro
