// The message a view shows: reading it into the view's state, finding a
// search result's message in it, and what a new message written from the
// view starts with.
#pragma once

#include <cstdint>
#include <optional>

#include "reader/reading/reading_state.h"

namespace tavro {

// Reads the view's message into state.header and state.text (trailing
// blanks dropped, line ends as line feeds: in a UTF-8 text, by its
// HEADERS.DAT section, a stored reply's section or its kludge line, a 0xE3
// that starts a character stays) and makes its position the shown one; false, with the state as it
// was, when the message cannot be read.
bool LoadShownMessage(ReadingState& state, std::uint16_t messageIndex);

// The view's message whose header is `block` of Messages.Dat, as a search
// result names it; none when the view no longer holds it.
std::optional<std::uint16_t> MessageOfBlock(const ReadingState& state, std::int32_t block);

// The conference an envelope proposes for a new message from the view:
// the position of its conference in the packet's list, 0 in the views that
// gather several (personal messages, replies, bookmarks).
std::uint16_t NewMessageConference(const ReadingState& state);

}  // namespace tavro
