#include "reader/browse/conference_rows.h"

#include <algorithm>

#include "reader/files/read_state_files.h"
#include "reader/shell/string_table.h"

namespace tavro {
namespace {

std::unique_ptr<ConferenceRow> MakeRow(ConferenceSelector selector, std::string name,
                                       std::uint32_t read, std::uint32_t total) {
  auto row = std::make_unique<ConferenceRow>();
  row->selector = selector;
  row->name = std::move(name);
  row->total = total;
  row->read = selector == kBookmarksSelector ? total : read;
  row->percent = ReadPercent(selector, row->read, total);
  return row;
}

}  // namespace

std::string ConferenceRowName(const ConferenceEntry& conference) {
  return std::to_string(conference.number) + " " + FullConferenceName(conference);
}

std::string ReadPercent(ConferenceSelector selector, std::uint32_t read, std::uint32_t total) {
  if (selector == kRepliesSelector) return std::string();
  if (selector == kBookmarksSelector) return total > 0 ? "100%" : "0%";
  const std::uint32_t share =
      total == 0 ? 0
                 : static_cast<std::uint32_t>(std::min<std::uint64_t>(read * 100ull / total, 100));
  return std::to_string(share) + "%";
}

std::uint32_t RecountRow(const std::string& directory, const ConferenceRow& row) {
  if (row.selector == kRepliesSelector || row.selector == kBookmarksSelector) {
    return CountIndex(directory, row.selector);
  }
  return row.total;
}

void SetRowRead(ConferenceRow& row, std::uint32_t read, std::uint32_t recounted) {
  row.read = row.selector == kBookmarksSelector ? recounted : read;
  row.percent = ReadPercent(row.selector, row.read, recounted);
}

ConferenceRows BuildConferenceRows(const std::string& directory, const ControlInfo& control,
                                   bool showOnlyActive, const ConferenceProgress& progress) {
  ConferenceRows result;
  result.rows.reserve(std::size_t{control.conferenceCount} + 3);
  ReadLastReadTable(directory, control);  // made on first use, as AmtRead.Dat is
  const std::vector<std::uint16_t> readCounts =
      ReadReadCountTable(directory, control).value_or(std::vector<std::uint16_t>());
  const auto readCount = [&readCounts](std::size_t slot) -> std::uint32_t {
    return slot < readCounts.size() ? readCounts[slot] : 0;
  };
  // One scan of Messages.Dat serves every view's count: the totals are what
  // the reading windows will show, also where an index is missing or wrong.
  const MessageSurvey survey = SurveyMessages(directory, control.userName);
  const auto add = [&](ConferenceSelector selector, std::string name, std::uint32_t read) {
    if (progress) progress(selector, name);
    const std::uint16_t total = CountViewMessages(directory, selector, survey);
    if (total > 0) result.anyWithMessages = true;
    result.rows.push_back(MakeRow(selector, std::move(name), read, total));
  };
  // The replies are the user's own: never counted as read.
  add(kBookmarksSelector, GetString(kBookmarksViewText), 0);
  add(kRepliesSelector, GetString(kRepliesViewText), 0);
  add(kPersonalSelector, GetString(kPersonalViewText), readCount(2));
  const std::size_t count =
      std::min<std::size_t>(control.conferenceCount, control.conferences.size());
  for (std::size_t k = 0; k < count; ++k) {
    const ConferenceEntry& conference = control.conferences[k];
    const std::uint16_t total = CountViewMessages(directory, conference.number, survey);
    if (total == 0 && showOnlyActive) continue;
    const std::string name = ConferenceRowName(conference);
    if (progress) progress(conference.number, name);
    if (total > 0) result.anyWithMessages = true;
    result.rows.push_back(MakeRow(conference.number, name, readCount(3 + k), total));
  }
  return result;
}

}  // namespace tavro
