// The reading window's commands: its buttons and the keys that stand for
// them, moving through the view, sorting it, the message list, copying,
// replying and a new message.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <optional>
#include <utility>

#include "reader/compose/windows/copy_dialog.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/shown_message.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/shown_view.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/reading/windows/stored_replies.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"

namespace tavro {

using Command = ReadingWindow::Command;

void ReadingWindow::RunCommand(Command command) {
  switch (command) {
    case Command::Previous:
      Previous();
      return;
    case Command::Next:
      Next();
      return;
    case Command::PageUp:
      text_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    case Command::PageDown:
      text_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Command::NextScreen:
      NextScreen();
      return;
    case Command::Sort:
      Sort();
      return;
    case Command::Help:
      ShowHelpPanel(kReadingHelpPanel);
      return;
    case Command::AddBookmark:
      AddBookmarkHere();
      return;
    case Command::DeleteBookmark:
      DeleteBookmarkHere();
      return;
    case Command::Quit:
      Quit();
      return;
    case Command::List:
      ShowList();
      return;
    case Command::Copy:
      CopyMessage();
      return;
    case Command::Reply:
      if (state_->selector != kRepliesSelector) {
        Reply();
      } else if (ReEditStoredReply(*this, *state_) && MessageCount() > 0) {
        ShowMessage(OrderToIndex(*state_, state_->position));
      }
      return;
    case Command::Enter:
      if (state_->selector == kRepliesSelector) {
        DiscardStoredReply(*this, *state_, true);
      } else {
        EnterMessage();
      }
      return;
  }
}

void ReadingWindow::CopyMessage() {
  const QTextCursor marked = text_->textCursor();
  CopySource source{text_->toPlainText(),  marked.selectionStart(),
                    marked.selectionEnd(), textPresenter_->HiddenKludgeText(),
                    &state_->control,      &state_->header};
  CopyDialog dialog(this, std::move(source), state_->copy);
  dialog.exec();
}

void ReadingWindow::Next() {
  if (IsLast()) {
    if (Options().prefs2.lastMsgNextConference) {
      GoToNextConference();
    } else {
      for (int tone = 0; tone < 3; ++tone) Beep();
    }
    return;
  }
  ShowMessage(OrderToIndex(*state_, static_cast<std::uint16_t>(state_->position + 1)));
}

void ReadingWindow::Previous() {
  if (state_->position == 0) {
    Beep();
    return;
  }
  ShowMessage(OrderToIndex(*state_, static_cast<std::uint16_t>(state_->position - 1)));
}

void ReadingWindow::NextScreen() {
  QScrollBar* bar = text_->verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int lastLine = text_->document()->blockCount() - 1;
  if (bar->value() < lastLine) return;
  if (!IsLast()) {
    Next();
  } else if (Options().prefs2.lastMsgNextConference) {
    GoToNextConference();
  } else {
    Button(Command::NextScreen)->setEnabled(false);
    Beep();
  }
}

void ReadingWindow::GoToNextConference() {
  Offer(owner_, NextConference{*this});
  Quit();
}

void ReadingWindow::Quit() { QTimer::singleShot(0, FrameOf(this), &QWidget::close); }

void ReadingWindow::Resort() {
  SortMessages(*state_);
  ShowMessage(OrderToIndex(*state_, 0));
  Send(list_.get(), RebuildMessageList{});
}

void ReadingWindow::ShowList() {
  if (!list_) {
    list_ = std::make_unique<MessageListWindow>(*state_, *this);
  } else if (list_->isHidden()) {
    Send(list_.get(), RebuildMessageList{});
    list_->show();
  }
  list_->raise();
  list_->activateWindow();
  list_->Container()->setFocus();
}

void ReadingWindow::Reply() {
  MainWindow* main = MainWindow::Instance();
  if (!main || MessageCount() == 0) {
    Beep();
    return;
  }
  StartReply(*main, AnsweredMessage(*state_, *textPresenter_));
}

void ReadingWindow::EnterMessage() {
  MainWindow* main = MainWindow::Instance();
  if (!main) return;
  const ReadingState& state = *state_;
  StartNewMessage(*main, state.directory, state.control, NewMessageConference(state));
}

void ReadingWindow::Sort() {
  SortOptionsDialog dialog(this, state_.get());
  if (dialog.exec() == 1) Resort();
}

void ReadingWindow::TakeDefaultSort() {
  state_->sort = Options().defaultSort;
  SaveSortInfo(state_->control.bbsId, state_->selector, state_->sort);
  Resort();
}

void ReadingWindow::NextUnread() {
  if (const std::optional<std::uint16_t> next = NextUnreadPosition(*state_, state_->position)) {
    ShowMessage(OrderToIndex(*state_, *next));
  } else if (Options().prefs2.lastMsgNextConference) {
    GoToNextConference();
  } else {
    Beep();
  }
}

void ReadingWindow::MarkShownUnread() {
  const std::uint16_t messageIndex = OrderToIndex(*state_, state_->position);
  const std::optional<std::uint16_t> count = RecordUnread(*state_, messageIndex);
  if (!count) {
    Beep();
    return;
  }
  header_->ShowReadMark(false);
  PostOffer(owner_, ReadCountChanged{this, *count});
  Send(list_.get(), ShownMessageChanged{});
}

}  // namespace tavro
