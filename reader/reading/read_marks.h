// What the user has read in a reading window's view: its read flags, and
// the position and read count recorded as messages are shown, kept in the
// read-state files of the BBS directory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reader/files/read_state_files.h"
#include "reader/reading/reading_state.h"

namespace tavro {

// The view's read flags into state.readFlags: as many as the view has
// messages (the index's entries; Bookmark.NDX's records; the loaded reply
// headers, after waiting for the loader). A missing file is made with zero
// flags. False when the file can be neither read nor made; the flags are
// then all unread.
bool LoadReadFlags(ReadingState& state);
// Writes state.readFlags to the view's file, replacing it; 0 on failure.
int SaveReadFlags(const ReadingState& state);

std::uint16_t IsRead(const std::vector<std::uint16_t>& flags, std::uint16_t messageIndex);
void MarkRead(std::vector<std::uint16_t>& flags, std::uint16_t messageIndex, std::uint16_t value);

// The read-state part of showing the message at state.position: marks it
// read and, outside the replies view, records the position and the view's
// read count. Returns that count for the conference list's row, nullopt in
// the replies view.
std::optional<std::uint16_t> RecordDisplayedMessage(ReadingState& state,
                                                    std::uint16_t messageIndex);

// Marks the message unread again and records the view's read count, which
// it returns; nullopt in the views that keep no marks a reader sees (the
// replies and the bookmarks) and for a message the flags do not hold.
std::optional<std::uint16_t> RecordUnread(ReadingState& state, std::uint16_t messageIndex);

// The first position after `position` in the display order whose message
// is unread; nullopt when every later message is read.
std::optional<std::uint16_t> NextUnreadPosition(const ReadingState& state, std::uint16_t position);

// Where a newly opened reading window starts: the recorded position, or 0
// when none is recorded or it is not a position of the view.
std::uint16_t StartPosition(const ReadingState& state);

}  // namespace tavro
