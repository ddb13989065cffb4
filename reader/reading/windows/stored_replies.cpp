#include "reader/reading/windows/stored_replies.h"

#include <QGuiApplication>
#include <QTimer>

#include "reader/files/reply_file.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/reading_messages.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {

bool DiscardStoredReply(ReadingWindow& window, bool ask) {
  if (ask && ShowMessageBox(&window, Alarm::Note, QMessageBox::Warning, StringText(kCautionCaption),
                            StringText(kDiscardMessageText), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    return false;
  }
  ReadingState& state = window.State();
  // The header loader reads the reply file that is about to change.
  if (state.loader.joinable()) state.loader.join();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool deleted =
      DeleteReply(state.directory, OrderToIndex(state, state.position), state.control.bbsId) == 1;
  QGuiApplication::restoreOverrideCursor();
  if (!deleted) {
    ShowMessageBox(&window, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                   StringText(kReplyDeleteFailedText));
    return false;
  }
  if (const std::uint16_t count = CountIndex(state.directory, kRepliesSelector); count == 0) {
    QTimer::singleShot(0, FrameOf(&window), &QWidget::close);
  } else {
    Send(&window, StoredRepliesChanged{});
    if (state.position >= count) state.position = static_cast<std::uint16_t>(count - 1);
    Send(&window, ShowMessage{OrderToIndex(state, state.position)});
  }
  if (MainWindow* main = MainWindow::Instance()) {
    Post(main->BbsListWindow(), StoredRepliesChanged{});
    Post(main, StoredRepliesChanged{});
  }
  return true;
}

}  // namespace tavro
