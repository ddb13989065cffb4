// The display order of a reading window: up to three sort levels over the
// loaded headers.
#pragma once

#include <cstdint>

#include "reader/files/message_base.h"
#include "reader/reading/reading_state.h"

namespace tavro {

// Sort keys, as the sort dialog numbers its buttons.
enum SortKey : std::uint16_t {
  kSortNone = 0,
  kSortNumber = 1,
  kSortDate = 2,  // by year (80-99 are 19xx, 00-79 20xx), month, day; unreadable dates first
  kSortTime = 3,
  kSortSender = 4,
  kSortReceiver = 5,
  kSortSubject = 6,
};

// Places in SortSettings.
constexpr std::size_t kPrimaryKey = 0, kSecondaryKey = 1, kTertiaryKey = 2;
constexpr std::size_t kPrimaryDescending = 3, kSecondaryDescending = 4, kTertiaryDescending = 5;

// The work record of one message in a sort on a text key (date, time,
// names, subject). It carries its own copy of the header: the sort then
// reads memory in sequence instead of jumping through the whole header
// array at every comparison.
struct SortRecord {
  SortSettings sort = {};
  std::uint16_t messageIndex = 0;
  MessageHeader header;
};

// Negative, zero or positive as a sorts before, with or after b.
int CompareMessages(const SortRecord& a, const SortRecord& b);

// Waits for the header loader, then rebuilds `order` from `sort` and
// `headers` (empty when no headers were loaded). Messages that compare
// equal keep their index order.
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
