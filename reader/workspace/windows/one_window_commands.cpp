// The commands of the one-window layout on the view and message it shows:
// the reading window's, through the same core calls and dialogs, and the
// BBS list's commands on the folder tree's BBS.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "reader/browse/windows/bbs_list.h"
#include "reader/compose/windows/copy_dialog.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/reading/bookmarks.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/shown_message.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/reading/windows/shown_view.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/reading/windows/stored_replies.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/column_sort.h"
#include "reader/workspace/windows/filter_field.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/one_window_view.h"
#include "reader/workspace/windows/workspace_menus.h"

namespace tavro {

void OneWindowView::Next() {
  if (!state_ || state_->position + 1 >= IndexCount(state_->index)) return;
  ShowMessage(OrderToIndex(*state_, static_cast<std::uint16_t>(state_->position + 1)));
}

void OneWindowView::Previous() {
  if (!state_ || state_->position == 0 || IndexCount(state_->index) == 0) return;
  ShowMessage(OrderToIndex(*state_, static_cast<std::uint16_t>(state_->position - 1)));
}

void OneWindowView::NextPageOrUnread() {
  if (!state_) return;
  QScrollBar* bar = text_->verticalScrollBar();
  if (bar->value() < bar->maximum()) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    return;
  }
  NextUnread();
}

void OneWindowView::NextUnread() {
  if (!state_) return;
  if (const std::optional<std::uint16_t> next = NextUnreadPosition(*state_, state_->position)) {
    ShowMessage(OrderToIndex(*state_, *next));
  }
}

void OneWindowView::Bookmark() {
  if (!state_ || state_->selector == kRepliesSelector || state_->selector == kBookmarksSelector) {
    return;
  }
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  if (messageIndex >= state_->index.size() ||
      IsBookmarked(state_->directory, state_->index[messageIndex].block) ||
      !AddBookmark(state_->directory, state_->index[messageIndex])) {
    return;
  }
  listModel_->RefreshBookmarks();
  treeModel_->Recount(kBookmarksSelector);
  menus_->FollowView();
}

void OneWindowView::DeleteBookmark() {
  if (!state_ || state_->selector != kBookmarksSelector) return;
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  if (messageIndex >= state_->index.size()) return;
  // The marks set here go to the file first; the removal then takes the
  // removed record's mark out of it, and the view reads the rest back.
  SaveReadFlags(*state_);
  if (!RemoveBookmark(state_->directory, state_->index[messageIndex].block)) return;
  treeModel_->Recount(kBookmarksSelector);
  ReopenAtPosition(kBookmarksSelector);
}

void OneWindowView::Reply() {
  MainWindow* main = MainWindow::Instance();
  if (!main || !state_ || state_->selector == kRepliesSelector || IndexCount(state_->index) == 0) {
    return;
  }
  StartReply(*main, AnsweredMessage(*state_, *presenter_));
}

void OneWindowView::EnterMessage() {
  MainWindow* main = MainWindow::Instance();
  if (!main) return;
  if (state_) {
    StartNewMessage(*main, state_->directory, state_->control, NewMessageConference(*state_));
    return;
  }
  // On the BBS's own row: a new message proposing no conference, as the
  // conference list's "Message" without a conference row.
  if (const BbsEntry* bbs = CurrentBbs()) StartNewMessage(*main, bbs->directory, bbs->control, 0);
}

void OneWindowView::Copy() {
  if (!state_ || IndexCount(state_->index) == 0) return;
  const QTextCursor marked = text_->textCursor();
  CopySource source{text_->toPlainText(),           marked.selectionStart(), marked.selectionEnd(),
                    presenter_->HiddenKludgeText(), &state_->control,        &state_->header};
  CopyDialog dialog(this, std::move(source), state_->copy);
  dialog.exec();
}

void OneWindowView::MarkUnread() {
  if (!state_ || state_->selector == kRepliesSelector || IndexCount(state_->index) == 0) return;
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  const std::optional<std::uint16_t> count = RecordUnread(*state_, messageIndex);
  if (!count) return;
  header_->ShowReadMark(false);
  treeModel_->SetReadCount(state_->directory, state_->selector, *count);
  listModel_->ReadMarkChanged(messageIndex);
  ShowStatus();
}

template <typename Command>
void OneWindowView::OnShownReply(Command command) {
  if (!state_ || state_->selector != kRepliesSelector || IndexCount(state_->index) == 0) return;
  stateInUse_ = true;
  command(*state_);
  stateInUse_ = false;
  if (repliesChanged_) ShowRepliesAgain();
}

void OneWindowView::EditAgain() {
  // An OK reaches this view as StoredRepliesChanged, which shows the reply
  // as the file now holds it.
  OnShownReply([this](ReadingState& state) { ReEditStoredReply(*this, state); });
}

void OneWindowView::DeleteReply() {
  OnShownReply([this](ReadingState& state) { DiscardStoredReply(*this, state, true); });
}

void OneWindowView::ToggleKludgeLines() {
  presenter_->ToggleKludgeLines();
  menus_->FollowView();
}

void OneWindowView::ToggleRawText() {
  presenter_->ToggleRawText();
  menus_->FollowView();
}

void OneWindowView::Sort() {
  if (!state_) return;
  SortOptionsDialog dialog(this, state_.get());
  if (dialog.exec() == 1) Resort();
}

void OneWindowView::FocusFilter() { Filter()->Focus(); }

void OneWindowView::SortByColumn(int column) {
  if (!state_) return;
  const std::optional<SortKey> key = SortKeyOfColumn(static_cast<ListColumn>(column));
  if (!key) return;
  state_->sort = SortByClickedKey(state_->sort, *key);
  SaveSortInfo(state_->control.bbsId, state_->selector, state_->sort);
  Resort();
}

void OneWindowView::Resort() {
  const std::uint16_t shown = OrderToIndex(*state_, state_->position);
  SortMessages(*state_);
  listModel_->Rebuild();
  if (IndexCount(state_->index) > 0) ShowMessage(shown);
}

namespace {

// The hidden BBS list with the tree's BBS selected, so that its commands
// act on it; null when there is none.
BbsList* BbsListOn(const BbsEntry* bbs) {
  MainWindow* main = MainWindow::Instance();
  auto* list = main ? qobject_cast<BbsList*>(main->BbsListWindow()) : nullptr;
  return bbs && list && list->SelectDirectory(bbs->directory) ? list : nullptr;
}

}  // namespace

void OneWindowView::DeleteMessages() {
  BbsList* list = BbsListOn(CurrentBbs());
  if (!list) return;
  list->DeleteMessages();
  // The BBS keeps its row; its counts are those of no messages now.
  ReloadFolders();
}

void OneWindowView::DeleteBbs() {
  // Its row leaves the BBS list, which the tree follows.
  if (BbsList* list = BbsListOn(CurrentBbs())) list->DeleteBbs();
}

}  // namespace tavro
