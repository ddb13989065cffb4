// The sort keys of a reading window's messages and their comparisons, which
// the sort levels and the thread order share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/files/message_fields.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/view_fields.h"
#include "reader/settings/program_options.h"

namespace tavro {

// Whether `key` is one of the keys 1 to 6, which order by comparisons.
bool IsSortKey(std::uint16_t key);

// What the thread order shares with the sort levels.

// One key's comparison of two headers, ascending; 0 for a key that is not
// 1 to 6.
int CompareSortKey(std::uint16_t key, const MessageHeader& a, const MessageHeader& b);

// The Date or Time key of two messages that both say when they were
// written, in UTC: the UTC day, then the UTC time of day, so that messages
// from different time zones order as they were written. The header's local
// date and time decide wherever either message lacks it.
int CompareWrittenKey(std::uint16_t key, std::int32_t utcMinutesA, std::int32_t utcMinutesB);

// The Message Number key's comparison of two numbers.
int CompareNumbers(std::int32_t a, std::int32_t b);

// Names the header's 25 characters leave equal, where the packet gives the
// whole of one of them: the whole names decide, ignoring case, a name that
// ends first sorting first. The Subject key keeps to its 21 characters.
// `key` is the Sender or the Receiver key.
int CompareWholeNames(std::uint16_t key, const MessageHeader& a, const MessageHeader& b,
                      const std::optional<LongFields>& wholeA,
                      const std::optional<LongFields>& wholeB);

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

}  // namespace tavro
