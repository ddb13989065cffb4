// The messages of the BBS list, the conference lists and the reading
// windows they open.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

#include "reader/browse/bbs_entry.h"
#include "reader/packing/windows/packing_messages.h"

class QWidget;

namespace tavro {

// A conference list has closed: the BBS list destroys it.
struct ConferenceListClosed {
  BbsEntry& bbs;
};

// Why the windows of a BBS close: an unpack into its directory begins (the
// BBS list), its messages or the whole BBS were deleted (the BBS list), or
// its conference list's "Close ~All".
enum class BbsClosing { kUnpacking, kMessagesDeleted, kCloseAll };

// Broadcast: every window of the BBS directory `directory` closes. Before
// an unpack the conference list and the reading windows say so first;
// otherwise they close without a word.
struct CloseBbsWindows {
  std::string directory;
  BbsClosing reason;
};

// Shown by the progress dialog while a conference list is built.
struct ConferenceInserting {
  std::uint16_t number;  // the pseudo-conferences show as 65533 to 65535
  QString name;
};

// Posted by a reading window to its owner after it showed a message:
// `read` messages of its view are read. The window may be gone by then.
struct ReadCountChanged {
  QPointer<QWidget> reader;
  std::uint16_t read;
};

// A reading window at the end of its view asks its owner for the next
// conference, then closes.
struct NextConference {
  QWidget& reader;
};

// A bookmark was added or removed: the conference list counts it, the
// bookmarks view reloads.
struct BookmarkAdded {};
struct BookmarkRemoved {};

// The conference list tells the reading windows of its BBS which window
// shows the bookmarks now (none when it closed).
struct BookmarksWindowChanged {
  QWidget* window;
};

// A search result was opened: the BBS list opens the BBS's conference
// list, which opens the conference's reading window, which shows the
// message whose header is `block` of Messages.Dat. `shown` answers.
struct ShowFoundMessage {
  std::string directory;
  std::uint16_t conference;
  std::int32_t block;
  bool shown = false;
};

// A reading window now belongs to `owner`: the conference list that took it
// over, or the main window when its list closed (none without one).
struct RelinkReadingWindow {
  QWidget* owner;
};

}  // namespace tavro
