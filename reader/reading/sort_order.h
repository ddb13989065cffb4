// The display order of a reading window: up to three sort levels over the
// loaded headers, or the thread order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/files/message_fields.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_keys.h"

namespace tavro {

// The work record of one message in a sort on a text key (date, time,
// names, subject). It carries its own copy of the header: the sort then
// reads memory in sequence instead of jumping through the whole header
// array at every comparison.
struct SortRecord {
  SortOrder sort = {};
  std::uint16_t messageIndex = 0;
  MessageHeader header;
  // The view's long fields, or nullptr: the Sender and Receiver keys
  // compare the whole names where the header's 25 characters are equal.
  const ViewFields* fields = nullptr;
  // Whether the writer says when it was written (the view's fields), and
  // when in UTC, for the Date and Time keys.
  bool hasWritten = false;
  std::int32_t writtenUtcMinutes = 0;
};

// Negative, zero or positive as a sorts before, with or after b. With the
// thread key at the primary level every pair compares equal: that order is
// not made of comparisons.
int CompareMessages(const SortRecord& a, const SortRecord& b);

// Waits for the header loader, then rebuilds `order` from `sort` and
// `headers` (empty when no headers were loaded). Messages that compare
// equal keep their index order. The thread key reads the view's message
// ids from its files and sets `threadDepth` and `threadParentMissing` too;
// every other order empties them.
void SortMessages(ReadingState& state);

// order[position]. Without a display order (no headers could be loaded)
// positions are message indexes, so the view can still be read in index
// order; the same holds for a position past the order.
std::uint16_t OrderToIndex(const ReadingState& state, std::uint16_t position);
// The first position showing the message; the message index itself when
// none does.
std::uint16_t IndexToOrder(const ReadingState& state, std::uint16_t messageIndex);

// The view's stored sort settings into `sort`, else the program's defaults.
void LoadSortSettings(ReadingState& state);

}  // namespace tavro
