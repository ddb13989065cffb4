// The reading window's bookmarks: "add ~Bkmrk" and "del ~Bkmrk", the
// bookmarks view reloading after either, and handing over to the
// conference's window when its last bookmark goes.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <strings.h>

#include "reader/reading/bookmarks.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/frame_following.h"

namespace tavro {

using Command = ReadingWindow::Command;

void ReadingWindow::UpdateBookmarkButton() {
  const ReadingState& state = *state_;
  const std::uint16_t messageIndex = OrderToIndex(state, state.position);
  if (state.selector == kBookmarksSelector || messageIndex >= state.index.size()) return;
  Button(Command::AddBookmark)
      ->setEnabled(!IsBookmarked(state.directory, state.index[messageIndex].block));
}

template <typename Message>
void ReadingWindow::NotifyBookmarks() {
  Send(bookmarksWindow_, Message{});
  Offer(owner_, Message{});
}

void ReadingWindow::AddBookmarkHere() {
  Button(Command::AddBookmark)->setEnabled(false);
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  if (messageIndex >= state_->index.size()) return;
  AddBookmark(state_->directory, state_->index[messageIndex]);
  NotifyBookmarks<BookmarkAdded>();
  Send(list_.get(), ShownMessageChanged{});
}

void ReadingWindow::DeleteBookmarkHere() {
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  if (messageIndex >= state_->index.size()) return;
  // The marks set here go to the file first; the removal then takes the
  // removed records' marks out of it, and the reload reads the rest back.
  SaveReadFlags(*state_);
  RemoveBookmark(state_->directory, state_->index[messageIndex].block);
  NotifyBookmarks<BookmarkRemoved>();
}

void ReadingWindow::ReloadBookmarks(bool added) {
  ReadingState& state = *state_;
  // Marks set since the view was loaded stay: an added bookmark goes to
  // the end, so every record keeps its position.
  if (added) SaveReadFlags(state);
  const long noted = Field(HeaderField::Number)->text().trimmed().toLong();
  if (state.loader.joinable()) state.loader.join();
  state.headers.clear();
  state.headerCount = 0;
  state.readFlags.clear();
  state.order.clear();
  state.listEntries.clear();
  if (!added && CountIndex(state.directory, kBookmarksSelector) == 0) {
    // The reading window of the removed message's conference takes over
    // once this one has gone.
    QPointer<ReadingWindow> back = ConferenceWindow(HeaderConference(state.header));
    Quit();
    if (back) QTimer::singleShot(0, back.data(), [back] { back->ComeForward(); });
    return;
  }
  LoadConference(kBookmarksSelector);
  SetUpSlider(MessageCount());
  const std::uint16_t count = MessageCount();
  if (count == 0) return;
  // The message at the same position, the last one when the view got
  // shorter; after an addition the next one when the shown message moved
  // there. The second position is no exception: it keeps its message too.
  const std::uint16_t p = state.position;
  if (p >= count) {
    ShowMessage(OrderToIndex(state, static_cast<std::uint16_t>(count - 1)));
  } else {
    ShowMessage(OrderToIndex(state, p));
    const long number = Field(HeaderField::Number)->text().trimmed().toLong();
    if (added && number != noted && p + 1 < count) {
      ShowMessage(OrderToIndex(state, static_cast<std::uint16_t>(p + 1)));
    }
  }
  header_->ShowPosition(state.position, count);
  Send(list_.get(), RebuildMessageList{});
}

ReadingWindow* ReadingWindow::ConferenceWindow(std::uint16_t conference) const {
  const QMdiArea* workspace = WorkspaceOf(this);
  if (!workspace) return nullptr;
  const QList<QMdiSubWindow*> frames = workspace->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    auto* window = qobject_cast<ReadingWindow*>((*frame)->widget());
    if (!window || window == this || window->closed_) continue;
    const ReadingState& other = *window->state_;
    if (other.selector == static_cast<ConferenceSelector>(conference) &&
        strcasecmp(other.directory.c_str(), state_->directory.c_str()) == 0) {
      return window;
    }
  }
  return nullptr;
}

void ReadingWindow::ComeForward() {
  auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(this));
  if (!frame || closed_) return;
  // Enabled first, so that the focus can return to the button.
  UpdateBookmarkButton();
  if (frame->isMinimized()) frame->showNormal();
  if (QMdiArea* workspace = frame->mdiArea()) workspace->setActiveSubWindow(frame);
  const QWidget* focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) {
    if (defaultButton_ && defaultButton_->isEnabled()) {
      defaultButton_->setFocus();
    } else {
      text_->setFocus();
    }
  }
}

void ReadingWindow::On(BookmarkAdded&) {
  if (state_->selector == kBookmarksSelector) ReloadBookmarks(true);
}

void ReadingWindow::On(BookmarkRemoved&) {
  if (state_->selector == kBookmarksSelector) ReloadBookmarks(false);
}

void ReadingWindow::On(BookmarksWindowChanged& message) { bookmarksWindow_ = message.window; }

void ReadingWindow::On(BookmarkListedMessage& message) {
  if (message.messageIndex >= state_->index.size()) return;
  // The same message may be bookmarked twice from the list.
  AddBookmark(state_->directory, state_->index[message.messageIndex]);
  NotifyBookmarks<BookmarkAdded>();
  UpdateBookmarkButton();
}

}  // namespace tavro
