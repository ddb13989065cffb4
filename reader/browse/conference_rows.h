// The rows of a conference list: the three pseudo-conferences, then the
// conferences of Control.Dat, with how many messages each holds and how
// many of them the user has read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/message_views.h"

namespace tavro {

// Row positions of the pseudo-conferences; conferences follow from 3.
constexpr std::size_t kBookmarksRow = 0;
constexpr std::size_t kRepliesRow = 1;
constexpr std::size_t kPersonalRow = 2;

struct ConferenceRow {
  ConferenceSelector selector = 0;
  std::string name;  // "%d %s" for a conference (CP437), else the view's name
  std::uint32_t read = 0;
  std::uint32_t total = 0;
  std::string percent;  // "%d%%"; empty for the replies row
};

// "7 Main Board": the number and the whole name (FullConferenceName).
std::string ConferenceRowName(const ConferenceEntry& conference);

// The "% Read" text: none for the replies; 100% for bookmarks while there
// are any; else read * 100 / total, 0% without messages. A read count above
// the total (a stale AmtRead.Dat) shows 100%.
std::string ReadPercent(ConferenceSelector selector, std::uint32_t read, std::uint32_t total);

// The row's messages counted again: the records of Replies.NDX or
// Bookmark.NDX, which change while the list is open; for a conference or
// the personal view its total, since counting those takes a scan of
// Messages.Dat, which stays as it is until the list closes for an unpack.
std::uint32_t RecountRow(const std::string& directory, const ConferenceRow& row);

// Sets the row's read count and recomputes its "% Read" against
// `recounted`, the view's messages counted again; the total stays. The
// bookmarks row reads all of its bookmarks.
void SetRowRead(ConferenceRow& row, std::uint32_t read, std::uint32_t recounted);

// Called before each row is filled with the view's number and name.
using ConferenceProgress = std::function<void(ConferenceSelector, const std::string&)>;

struct ConferenceRows {
  std::vector<std::unique_ptr<ConferenceRow>> rows;  // addresses stay while the list lives
  bool anyWithMessages = false;
};

// Counts every view of the BBS in `directory` as its reading window will
// (CountViewMessages, one scan of Messages.Dat for all) and takes the read
// counts from its AmtRead.Dat (made zeroed when missing, as is LastRead.Dat).
// With `showOnlyActive` conferences without messages are left out.
ConferenceRows BuildConferenceRows(const std::string& directory, const ControlInfo& control,
                                   bool showOnlyActive, const ConferenceProgress& progress);

}  // namespace tavro
