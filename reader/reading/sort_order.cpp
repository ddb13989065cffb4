#include "reader/reading/sort_order.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/files/message_fields.h"
#include "reader/reading/sort_keys.h"
#include "reader/reading/thread_order.h"
#include "reader/reading/view_message_ids.h"
#include "reader/settings/settings_io.h"

namespace tavro {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// One sorted message: its header, and where the view's fields are at hand
// its message index there and when it was written in UTC, if it says.
struct SortedMessage {
  const MessageHeader& header;
  std::uint16_t index = 0;
  bool hasWritten = false;
  std::int32_t writtenUtcMinutes = 0;
};

bool UsesTimeKey(const SortOrder& sort) {
  return std::any_of(std::begin(sort.key), std::end(sort.key),
                     [](SortKey key) { return key == kSortDate || key == kSortTime; });
}

// `written`: the sort has a Date or Time key, for which alone the written
// time is looked up.
SortedMessage InView(bool written, const std::vector<MessageHeader>& headers,
                     const ViewFields& fields, std::size_t index) {
  const auto messageIndex = static_cast<std::uint16_t>(index);
  const WrittenTime* time = written ? fields.FindWritten(messageIndex) : nullptr;
  return {headers[index], messageIndex, time != nullptr, time ? time->utcMinutes : 0};
}

// `fields`, when given, holds the long fields of the two messages.
int CompareHeaders(const SortOrder& sort, const SortedMessage& a, const SortedMessage& b,
                   const ViewFields* fields) {
  if (!IsSortKey(sort.key[0])) return 0;  // no order at all
  int r = 0;
  for (std::size_t level = 0; r == 0 && level < kSortLevels; ++level) {
    const SortKey key = sort.key[level];
    const bool timeKey = key == kSortDate || key == kSortTime;
    r = timeKey && a.hasWritten && b.hasWritten
            ? CompareWrittenKey(key, a.writtenUtcMinutes, b.writtenUtcMinutes)
            : CompareSortKey(key, a.header, b.header);
    const bool nameKey = key == kSortSender || key == kSortReceiver;
    if (r == 0 && nameKey && fields && fields->Count() > 0) {
      r = CompareWholeNames(key, a.header, b.header, fields->Find(a.index), fields->Find(b.index));
    }
    if (level != 0 && sort.descending[level]) r = -r;
  }
  // The primary direction turns whichever level decided.
  if (sort.descending[0]) r = -r;
  return Sign(r);
}

enum class Presorted { kNo, kInOrder, kReversed };

// A view's index usually lists its messages by number, so its headers are
// in order already, or in reverse order for a descending sort. One pass
// tells, stopping at the first pair that rules out both. Reversed
// means every pair strictly so, so that turning the view round gives what
// the stable sort would.
Presorted FindPresorted(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                        const ViewFields& fields, std::size_t count) {
  bool inOrder = true, reversed = true;
  const bool written = UsesTimeKey(sort);
  for (std::size_t i = 1; i < count && (inOrder || reversed); ++i) {
    const int r = CompareHeaders(sort, InView(written, headers, fields, i - 1),
                                 InView(written, headers, fields, i), &fields);
    inOrder = inOrder && r <= 0;
    reversed = reversed && r > 0;
  }
  return inOrder ? Presorted::kInOrder : reversed ? Presorted::kReversed : Presorted::kNo;
}

// Numbers sort as small records: each number is read once, and a header is
// looked at again only when two numbers tie.
void SortByNumber(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                  const ViewFields& fields, std::vector<std::uint16_t>& order) {
  struct Numbered {
    std::int32_t number;
    std::uint16_t messageIndex;
  };
  std::vector<Numbered> items(order.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = {HeaderNumber(headers[i], header::kNumber, header::kNumberWidth),
                static_cast<std::uint16_t>(i)};
  }
  const bool written = UsesTimeKey(sort);
  MergeSort(items, [&sort, &headers, &fields, written](const Numbered& a, const Numbered& b) {
    const int r = CompareNumbers(a.number, b.number);
    // Equal numbers leave the order to the lower levels, on the headers.
    if (r == 0) {
      return CompareHeaders(sort, InView(written, headers, fields, a.messageIndex),
                            InView(written, headers, fields, b.messageIndex), &fields);
    }
    return sort.descending[0] ? -r : r;
  });
  for (std::size_t p = 0; p < items.size(); ++p) order[p] = items[p].messageIndex;
}

// The other keys compare text fields, many bytes per comparison: each
// record carries its own header copy, so that the sort reads memory in
// sequence.
void SortByRecords(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                   const ViewFields& fields, std::vector<std::uint16_t>& order) {
  std::vector<SortRecord> records(order.size());
  const bool written = UsesTimeKey(sort);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].sort = sort;
    records[i].messageIndex = static_cast<std::uint16_t>(i);
    records[i].header = headers[i];
    records[i].fields = &fields;
    const SortedMessage message = InView(written, headers, fields, i);
    records[i].hasWritten = message.hasWritten;
    records[i].writtenUtcMinutes = message.writtenUtcMinutes;
  }
  MergeSort(records,
            [](const SortRecord& a, const SortRecord& b) { return CompareMessages(a, b); });
  for (std::size_t p = 0; p < records.size(); ++p) order[p] = records[p].messageIndex;
}

}  // namespace

int CompareMessages(const SortRecord& a, const SortRecord& b) {
  return CompareHeaders(a.sort, {a.header, a.messageIndex, a.hasWritten, a.writtenUtcMinutes},
                        {b.header, b.messageIndex, b.hasWritten, b.writtenUtcMinutes}, a.fields);
}

void SortMessages(ReadingState& state) {
  state.headersReady.Wait();
  const std::size_t count = std::min<std::size_t>(state.headerCount, state.headers.size());
  if (state.sort.key[0] == kSortThread) {
    ThreadOrder threads = OrderThreads(state.headers, count, ReadViewMessageIds(state), state.sort,
                                       state.selector != kRepliesSelector);
    state.order = std::move(threads.order);
    state.threadDepth = std::move(threads.depth);
    state.threadParentMissing = std::move(threads.parentMissing);
    return;
  }
  state.threadDepth.clear();
  state.threadParentMissing.clear();
  state.order.resize(count);
  switch (FindPresorted(state.sort, state.headers, state.fields, count)) {
    case Presorted::kInOrder:
      for (std::size_t p = 0; p < count; ++p) state.order[p] = static_cast<std::uint16_t>(p);
      break;
    case Presorted::kReversed:
      for (std::size_t p = 0; p < count; ++p) {
        state.order[p] = static_cast<std::uint16_t>(count - 1 - p);
      }
      break;
    case Presorted::kNo:
      if (state.sort.key[0] == kSortNumber) {
        SortByNumber(state.sort, state.headers, state.fields, state.order);
      } else {
        SortByRecords(state.sort, state.headers, state.fields, state.order);
      }
      break;
  }
}

std::uint16_t OrderToIndex(const ReadingState& state, std::uint16_t position) {
  return position < state.order.size() ? state.order[position] : position;
}

std::uint16_t IndexToOrder(const ReadingState& state, std::uint16_t messageIndex) {
  const auto found = std::find(state.order.begin(), state.order.end(), messageIndex);
  return found == state.order.end() ? messageIndex
                                    : static_cast<std::uint16_t>(found - state.order.begin());
}

void LoadSortSettings(ReadingState& state) {
  SortOrder stored = Options().defaultSort;
  state.sort =
      LoadSortInfo(state.control.bbsId, state.selector, stored) ? stored : Options().defaultSort;
}

}  // namespace tavro
