// The message ids of a view's messages, for the thread order: those of the
// HEADERS.DAT sections the header loader used, else those of the kludge
// lines at the top of each text.
#pragma once

#include <vector>

#include "reader/reading/reading_state.h"
#include "reader/reading/thread_order.h"

namespace tavro {

// One entry per loaded header (after waiting for the header loader), in
// index order; empty for the replies view (the user's own replies carry no
// ids) and when Messages.Dat cannot be read. A message whose section gives
// its id is not read; one whose text cannot be read has no ids otherwise.
std::vector<MessageIds> ReadViewMessageIds(const ReadingState& state);

}  // namespace tavro
