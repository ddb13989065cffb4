// How a conference list opens a reading window for one view of its BBS:
// through a factory the program's assembly hands it, since the reading
// windows build on the browsing windows and not the other way round.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "reader/browse/bbs_entry.h"

namespace tavro {

class MainWindow;

// The reading window's creation data.
struct ReadingWindowRequest {
  const BbsEntry& bbs;  // outlives the window: freed only after its close
  // A conference number, or kPersonalSelector, kRepliesSelector,
  // kBookmarksSelector.
  ConferenceSelector selector;
  // The conference list: told of what the window reads, of its bookmarks,
  // of its end and when it asks for the next conference, until a
  // RelinkReadingWindow names another owner.
  QWidget& owner;
  QWidget* bookmarksWindow;  // the open Bookmarks reading window of the BBS, or none
  // The message to show first, by the block of its header in Messages.Dat
  // (a search result); -1 for the view's own start.
  std::int32_t startBlock = -1;
};

// Makes the reading window as a frame child of the main client, not yet
// placed or shown (the conference list then sends ReadingWindowOpened to
// the main window). Null when it cannot be made.
using ReadingWindowFactory =
    std::function<QWidget*(MainWindow& main, const ReadingWindowRequest& request)>;

}  // namespace tavro
