// The message ids of a view's messages, for the thread order: read from
// HEADERS.DAT and the kludge lines at the top of each text, as the reading
// window resolves a message's fields.
#pragma once

#include <vector>

#include "reader/reading/reading_state.h"
#include "reader/reading/thread_order.h"

namespace tavro {

// One entry per loaded header (after waiting for the header loader), in
// index order; empty for the replies view (the user's own replies carry no
// ids) and when Messages.Dat cannot be read. A message whose text cannot be
// read has the ids its HEADERS.DAT section gives.
std::vector<MessageIds> ReadViewMessageIds(const ReadingState& state);

}  // namespace tavro
