// How a conference list opens a reading window for one view of
// a BBS. The reading window reads `directory`, `control`,
// `currentConference`, `readerOpener` and `readerRecord` of the BbsEntry,
// which the conference list has set just before; it keeps the BbsEntry as
// its creation data.
#pragma once

#include "reader/browse/bbs_entry.h"
#include "reader/files/message_base.h"

class QMdiSubWindow;
class QWidget;

namespace tavro {

// Makes the reading window of `selector` (a conference number, or
// kPersonalSelector, kRepliesSelector, kBookmarksSelector) as a sub-window
// of the workspace (MainWindow::AddSubWindow), with its BBS id set for
// the placements (SetWindowBbsId), not yet placed or shown: the conference
// list then sends kPlaceReadingWindow. Null when it cannot be made. Its
// owner is bbs.readerOpener (the conference list) until kRelinkReadingWindow
// names another; it reports to it with kShowMessage (read count and
// bbs.readerRecord), kReadingWindowClosed, kBookmarkAdded/Removed and
// kNextConference.
QMdiSubWindow* OpenReadingWindow(QWidget* mainWindow, const BbsEntry& bbs,
                                 ConferenceSelector selector);

}  // namespace tavro
