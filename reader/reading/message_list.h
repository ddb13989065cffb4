// What a reading window's message list shows: the messages of the view that
// the filter leaves, in display order, the texts of each row's columns and
// the totals under the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/reading/reading_state.h"

namespace tavro {

enum class ListColumn { kMark, kBookmark, kNumber, kDate, kTime, kFrom, kTo, kSubject };

// The message indexes of the rows, in display order. Read only after
// waiting for headersReady.
std::vector<std::uint16_t> ListedMessages(const ReadingState& state);

struct ListTotals {
  std::uint32_t total = 0;   // rows
  std::uint32_t unread = 0;  // rows whose message is not read
};
ListTotals CountListed(const ReadingState& state, const std::vector<std::uint16_t>& listed);

// The bookmarks and replies views gather messages of several conferences:
// their lists name each message's conference where others show the read
// mark, and offer no bookmarking.
bool ListsConferences(ConferenceSelector selector);

struct ListCellText {
  std::string text;
  bool utf8 = false;  // UTF-8 rather than CP437 bytes
};
// The text of a column of the row of `messageIndex`: empty for a message
// without a loaded header and for the bookmark column, which shows an
// image. The mark column holds the byte 7 for a read message and a blank
// otherwise; in the bookmarks and replies views it names the message's
// conference instead. Sender, receiver and subject are the whole fields the
// view found.
ListCellText ListCell(const ReadingState& state, std::uint16_t messageIndex, ListColumn column);

// A new list starts unfiltered, and remembers that state for "~Cancel".
void StartListFilter(ReadingState& state);
// "~Cancel": the marks as they were when the list started.
void RestoreListFilter(ReadingState& state);

}  // namespace tavro
