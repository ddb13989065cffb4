#include "reader/reading/message_list.h"

#include <algorithm>

#include "reader/reading/read_marks.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/view_fields.h"

namespace tavro {
namespace {

std::string Trimmed(const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const std::size_t last = field.find_last_not_of(' ');
  return field.substr(first, last - first + 1);
}

}  // namespace

bool ListsConferences(ConferenceSelector selector) {
  return selector == kBookmarksSelector || selector == kRepliesSelector;
}

std::vector<std::uint16_t> ListedMessages(const ReadingState& state) {
  std::vector<std::uint16_t> listed;
  const std::size_t count = std::min<std::size_t>(state.headerCount, state.headers.size());
  listed.reserve(count);
  for (std::size_t position = 0; position < count; ++position) {
    const std::uint16_t m = OrderToIndex(state, static_cast<std::uint16_t>(position));
    if (m >= count) continue;
    if (m < state.listEntries.size() && state.listEntries[m].hidden) continue;
    listed.push_back(m);
  }
  return listed;
}

ListTotals CountListed(const ReadingState& state, const std::vector<std::uint16_t>& listed) {
  ListTotals totals;
  totals.total = static_cast<std::uint32_t>(listed.size());
  for (const std::uint16_t m : listed) {
    if (!IsRead(state.readFlags, m)) ++totals.unread;
  }
  return totals;
}

ListCellText ListCell(const ReadingState& state, std::uint16_t messageIndex, ListColumn column) {
  if (messageIndex >= state.headers.size()) return {};
  const MessageHeader& h = state.headers[messageIndex];
  const auto shown = [&](std::string_view ShownFields::*field) {
    const ShownFields fields = MessageShownFields(state.headers, state.fields, messageIndex);
    return ListCellText{std::string(fields.*field), fields.utf8};
  };
  switch (column) {
    case ListColumn::kMark:
      if (ListsConferences(state.selector)) {
        return {FullConferenceName(state.control, HeaderConference(h))};
      }
      return {IsRead(state.readFlags, messageIndex) ? "\x07" : " "};
    case ListColumn::kBookmark:
      return {};
    case ListColumn::kNumber:
      return {Trimmed(HeaderField(h, header::kNumber, header::kNumberWidth))};
    case ListColumn::kDate:
      return {HeaderField(h, header::kDate, header::kDateWidth)};
    case ListColumn::kTime:
      return {HeaderField(h, header::kTime, header::kTimeWidth)};
    case ListColumn::kFrom:
      return shown(&ShownFields::from);
    case ListColumn::kTo:
      return shown(&ShownFields::to);
    case ListColumn::kSubject:
      return shown(&ShownFields::subject);
  }
  return {};
}

void StartListFilter(ReadingState& state) {
  for (ListEntry& entry : state.listEntries) {
    entry.hidden = 0;
    entry.savedHidden = entry.hidden;
  }
}

void RestoreListFilter(ReadingState& state) {
  for (ListEntry& entry : state.listEntries) entry.hidden = entry.savedHidden;
}

}  // namespace tavro
