#include "reader/compose/windows/active_edit_sessions_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "reader/compose/edit_session.h"
#include "reader/compose/windows/editor_window.h"
#include "reader/platform/cp437.h"
#include "reader/resources/help_table.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/control_groups.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

constexpr const char* kWindowName = "editSessionsWindow";
constexpr int kFieldWidth = static_cast<int>(header::kNameWidth);

// "Reply Msg    3, Conf    2, to JOE SMITH ... about "Lunch ..."": the
// recipient (the From position) and the subject, 25 characters each.
QString LineText(const EditSession& session) {
  const std::string recipient = HeaderField(session.header, header::kFrom, header::kNameWidth);
  const std::string subject = HeaderField(session.header, header::kSubject, header::kNameWidth);
  char line[kStringLength + 1];
  std::snprintf(line, sizeof line, GetString(kReplyTitleText).c_str(), session.message,
                session.conference, kFieldWidth, kFieldWidth, recipient.c_str(), kFieldWidth,
                kFieldWidth, subject.c_str());
  return QString::fromStdString(Cp437ToUtf8(line));
}

// Minimized, below every other window of the workspace.
void SendToBottom(QWidget* frame) {
  frame->showMinimized();
  frame->lower();
}

}  // namespace

ActiveEditSessionsDialog* ActiveEditSessionsDialog::Open(MainWindow& main) {
  if (auto* open =
          dynamic_cast<ActiveEditSessionsDialog*>(main.Dialog(OwnedDialog::EditSessions))) {
    return open;
  }
  QMdiArea* workspace = main.Workspace();
  QMdiSubWindow* active = workspace->activeSubWindow();
  auto* dialog = new ActiveEditSessionsDialog;
  QMdiSubWindow* frame = main.AddSubWindow(dialog, false);
  connect(frame, &QMdiSubWindow::windowStateChanged, dialog,
          [dialog](Qt::WindowStates, Qt::WindowStates now) {
            ShowControls(dialog, !(now & Qt::WindowMinimized),
                         {dialog->list_, dialog->switchButton_, dialog->helpButton_});
          });
  frame->resize(frame->sizeHint().expandedTo(QSize(560, 200)));
  SendToBottom(frame);
  if (active) workspace->setActiveSubWindow(active);
  main.SetDialog(OwnedDialog::EditSessions, dialog);
  return dialog;
}

ActiveEditSessionsDialog::ActiveEditSessionsDialog() : list_(new QListWidget(this)) {
  setObjectName(QString::fromLatin1(kWindowName));
  setWindowTitle(QStringLiteral("Active Edit Sessions"));
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  list_->setObjectName(QStringLiteral("sessionList"));
  ApplyListColors(list_);
  ApplyListFont(list_);
  QHBoxLayout* buttons = MakeButtonRow(this, {{&switchButton_, "switchButton", "~Switch To"},
                                              {&helpButton_, "helpButton", "~Help"}});
  switchButton_->setDefault(true);
  connect(switchButton_, &QPushButton::clicked, this, &ActiveEditSessionsDialog::SwitchTo);
  connect(list_, &QListWidget::itemActivated, this, &ActiveEditSessionsDialog::SwitchTo);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kEditSessionsHelpPanel); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  FollowListLook(list_);
}

void ActiveEditSessionsDialog::On(EditSessionStarted& message) {
  sessions_.push_back(&message.session);
  list_->addItem(LineText(message.session));
  SelectFirstWhenNone();
  BringEditorForward(message.session.processId);
}

void ActiveEditSessionsDialog::On(EditSessionEnded& message) {
  const auto found = std::find(sessions_.begin(), sessions_.end(), &message.session);
  if (found != sessions_.end()) {
    delete list_->takeItem(static_cast<int>(found - sessions_.begin()));
    sessions_.erase(found);
  }
  SelectFirstWhenNone();
}

void ActiveEditSessionsDialog::On(BbsEditSessionRequest& message) {
  message.running = std::any_of(
      sessions_.begin(), sessions_.end(),
      [&](const EditSession* session) { return session->directory == message.directory; });
}

void ActiveEditSessionsDialog::SelectFirstWhenNone() {
  if (list_->count() > 0 && list_->selectedItems().isEmpty()) list_->setCurrentRow(0);
}

void ActiveEditSessionsDialog::SwitchTo() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(sessions_.size())) {
    SoundAlarm(Alarm::Error);
    return;
  }
  const EditSession& session = *sessions_[static_cast<std::size_t>(row)];
  const BringForwardResult result = BringEditorForward(session.processId);
  if (result == BringForwardResult::Asked) {
    SendToBottom(FrameOf(this));
    return;
  }
  ShowMessageBox(this, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                 QString::asprintf(GetString(kSessionSwitchFailedText).c_str(),
                                   BringForwardFailure(result).c_str(), unsigned{session.id}));
}

}  // namespace tavro
