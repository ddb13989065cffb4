// The display order of a reading window: up to three sort levels over the
// loaded headers, or the thread order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/files/message_base.h"
#include "reader/files/message_fields.h"
#include "reader/reading/reading_state.h"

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

// What the thread order shares with the sort levels.

// One key's comparison of two headers, ascending; 0 for a key that is not
// 1 to 6.
int CompareSortKey(std::uint16_t key, const MessageHeader& a, const MessageHeader& b);

// The Date or Time key of two messages that both say when they were
// written, in UTC: the UTC day, then the UTC time of day, so that messages
// from different time zones order as they were written. The header's local
// date and time decide wherever either message lacks it.
int CompareWrittenKey(std::uint16_t key, std::int32_t utcMinutesA, std::int32_t utcMinutesB);

// A decimal field as the Message Number key reads it: leading blanks
// skipped, then digits up to the first other character, never past the
// field (`width` at most 9).
std::int32_t HeaderNumber(const MessageHeader& h, std::size_t offset, std::size_t width);

// The header's date and time as one number that orders as the Date key and
// then the Time key do (dates that cannot be read come first, and among
// them the time alone decides).
std::uint64_t WrittenOrder(const MessageHeader& h);

// What the Subject key matches between a reply and its original: the
// subject's first characters less a leading "Re: " or "Re:" (ignoring
// case), at most the 17 that a "Re: " leaves, letters folded to lower case.
struct SubjectStem {
  std::array<char, 17> text = {};
  std::uint8_t length = 0;
  bool reply = false;  // a "Re:" was dropped
};
SubjectStem StemOfSubject(const MessageHeader& h);

// A bottom-up merge sort, stable; `compare` is negative when its first item
// sorts before its second. The Subject key is not a strict weak order (its
// width depends on both subjects), which the standard sorts require;
// merging only ever picks between two bounded runs, so any answers are
// safe.
template <typename T, typename Compare>
void MergeSort(std::vector<T>& items, Compare compare) {
  const std::size_t n = items.size();
  std::vector<T> merged(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t i = low, j = middle, k = low;
      while (i < middle && j < high) {
        merged[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
      }
      while (i < middle) merged[k++] = items[i++];
      while (j < high) merged[k++] = items[j++];
    }
    items.swap(merged);
  }
}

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
