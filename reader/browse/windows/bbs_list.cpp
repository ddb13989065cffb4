#include "reader/browse/windows/bbs_list.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "reader/browse/bbs_changes.h"
#include "reader/browse/bbs_list_rows.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/user_icons.h"
#include "reader/compose/utf8_reply.h"
#include "reader/compose/windows/edit_session_messages.h"
#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/frame_following.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_list.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/unpack/windows/unpack_texts.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/container_columns.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

const char* const kTitle = "BBS List";
const char* const kUnpackingTitle = "BBS List - Unpacking";

ConferenceList* ListOf(const BbsEntry& bbs) { return BbsWindows::Instance().ConferenceListOf(bbs); }

// Reading windows told to close when their BBS goes close after the
// current event; the record they were made with outlives them till then.
void FreeLater(std::unique_ptr<BbsEntry> entry) {
  std::shared_ptr<BbsEntry> doomed(std::move(entry));
  QTimer::singleShot(0, qApp, [doomed] {});
}

}  // namespace

QWidget* BbsList::Create(MainWindow& main, ReadingWindowFactory openReader) {
  auto* list = new BbsList(std::move(openReader));
  QMdiSubWindow* frame = main.AddSubWindow(list, false);
  frame->resize(frame->sizeHint().expandedTo(QSize(520, 300)));
  new FrameFollower(
      *list, *frame, list->placement_,
      {list->view_, list->openButton_, list->deleteMessagesButton_, list->deleteBbsButton_,
       list->helpButton_, list->packButton_, list->unpackButton_});
  return list;
}

BbsList::BbsList(ReadingWindowFactory openReader)
    : openReader_(std::move(openReader)),
      view_(new QTreeView(this)),
      model_(new BbsListModel(this)) {
  setObjectName(QStringLiteral("bbsListWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setWindowIcon(BuiltInIcon(kBbsListIcon));
  AddWindowListEntry(QStringLiteral(" SELECT BBS"), this);

  view_->setModel(model_);
  view_->setObjectName(QStringLiteral("bbsView"));
  view_->setAccessibleName(QStringLiteral("BBS list"));
  SetUpColumns(view_, {9, 11, 5, 255}, BbsListModel::kTimeColumn, kSplitPosition);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, &BbsList::ShowContextMenu);
  connect(view_, &QAbstractItemView::activated, this, &BbsList::Open);

  QHBoxLayout* buttons =
      MakeButtonRow(this, {{&openButton_, "openButton", "~Open"},
                           {&deleteMessagesButton_, "deleteMessagesButton", "~Delete Msgs"},
                           {&deleteBbsButton_, "deleteBbsButton", "Delete ~BBS"},
                           {&helpButton_, "helpButton", "~Help"},
                           {&packButton_, "packButton", "~Pack"},
                           {&unpackButton_, "unpackButton", "~Unpack"}});
  openButton_->setDefault(true);
  connect(openButton_, &QPushButton::clicked, this, &BbsList::Open);
  connect(deleteMessagesButton_, &QPushButton::clicked, this, &BbsList::DeleteMessages);
  connect(deleteBbsButton_, &QPushButton::clicked, this, &BbsList::DeleteBbs);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kGeneralHelpPanel); });
  ForwardToMainCommand(packButton_, MainCommand::Pack);
  ForwardToMainCommand(unpackButton_, MainCommand::Unpack);
  auto* deleteKey =
      new QShortcut(QKeySequence(Qt::Key_Delete), view_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteKey, &QShortcut::activated, deleteBbsButton_, &QPushButton::click);

  // The container sits inside a raised frame with a box around it.
  auto* framed = new QVBoxLayout;
  framed->setContentsMargins(13, 13, 13, 13);
  framed->addWidget(view_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(framed, 1);
  layout->addLayout(buttons);

  model_->Reset(ScanBbsDirectories());
  RowsChanged();
  ApplyListColors(view_);
  ApplyListFont(view_);
  FollowListLook(view_);
}

BbsList::~BbsList() {
  for (const BbsEntry* bbs : model_->Entries()) BbsWindows::Instance().Forget(*bbs);
}

BbsEntry* BbsList::Selected() const {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  return selected.isEmpty() ? nullptr : model_->Entry(selected.first().row());
}

bool BbsList::SelectDirectory(const std::string& directory) {
  const int row = model_->FindDirectory(directory);
  if (row < 0) return false;
  view_->setCurrentIndex(model_->index(row, 0));
  return true;
}

void BbsList::Open() {
  BbsEntry* bbs = Selected();
  MainWindow* main = MainWindow::Instance();
  if (!bbs || !main) {
    SoundAlarm(Alarm::Error);
    return;
  }
  ShowConferenceList(*bbs)->Container()->setFocus();
}

ConferenceList* BbsList::ShowConferenceList(BbsEntry& bbs) {
  MainWindow* main = MainWindow::Instance();
  if (ConferenceList* list = ListOf(bbs)) {
    auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(list));
    if (frame && frame->isMinimized()) frame->showNormal();
    if (frame) main->Workspace()->setActiveSubWindow(frame);
    return list;
  }
  ConferenceList* list = ConferenceList::Open(*main, bbs, openReader_);
  Send(main, ConferenceListOpened{*list});
  return list;
}

void BbsList::On(ShowFoundMessage& message) {
  BbsEntry* bbs = model_->Entry(model_->FindDirectory(message.directory));
  if (!bbs || !MainWindow::Instance()) return;
  Send(ShowConferenceList(*bbs), message);
}

bool BbsList::ConfirmDelete(const BbsEntry& bbs, bool messagesOnly) {
  BbsEditSessionRequest sessions{bbs.directory};
  const MainWindow* main = MainWindow::Instance();
  Send(main ? main->Dialog(OwnedDialog::EditSessions) : nullptr, sessions);
  if (sessions.running) {
    ShowMessageBox(this, Alarm::Note, QMessageBox::Warning, StringText(kNoticeCaption),
                   QStringLiteral("There is at least one active edit session for this BBS!  "
                                  "Please finish all editing before attempting to delete this "
                                  "BBS."));
    return false;
  }
  const QString question =
      Cp437Display(DeleteQuestion(bbs.control.bbsId, StoredReplyCount(bbs), messagesOnly));
  for (;;) {
    const QMessageBox::StandardButton answer = ShowMessageBox(
        this, Alarm::None, QMessageBox::Warning, StringText(kWarningCaption), question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Help, QMessageBox::No);
    if (answer != QMessageBox::Help) return answer == QMessageBox::Yes;
    ShowHelpPanel(kGeneralHelpPanel);
  }
}

void BbsList::DeleteMessages() {
  BbsEntry* bbs = Selected();
  if (!bbs) {
    SoundAlarm(Alarm::Error);
    return;
  }
  if (!ConfirmDelete(*bbs, true)) return;
  if (MainWindow* main = MainWindow::Instance()) {
    main->Broadcast(CloseBbsWindows{bbs->directory, BbsClosing::kMessagesDeleted});
  }
  const auto failure = ClearMessages(bbs->directory, bbs->control.bbsId);
  ReportBbsChange(bbs->directory, BbsChange::kMessagesDeleted);
  if (failure) {
    ShowMessageBox(this, Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                   QString::asprintf(GetString(kMessagesDeleteFailedText).c_str(),
                                     bbs->control.bbsId.c_str()) +
                       QFile::decodeName(QByteArray::fromStdString(DescribeFileError(*failure))));
  }
}

void BbsList::DeleteBbs() {
  BbsEntry* bbs = Selected();
  if (!bbs) {
    SoundAlarm(Alarm::Error);
    return;
  }
  if (!ConfirmDelete(*bbs, false)) return;
  if (MainWindow* main = MainWindow::Instance()) {
    main->Broadcast(CloseBbsWindows{bbs->directory, BbsClosing::kMessagesDeleted});
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<FileError> failure = RemoveBbsDirectory(bbs->directory);
  QApplication::restoreOverrideCursor();
  if (failure) {
    const QMessageBox::StandardButton answer = ShowMessageBox(
        this, Alarm::None, QMessageBox::Warning, StringText(kWarningCaption),
        QStringLiteral("An error occurred erasing files or removing the directory (%1). The "
                       "state of this BBS is uncertain.")
            .arg(QFile::decodeName(QByteArray::fromStdString(DescribeFileError(*failure)))),
        QMessageBox::Ok | QMessageBox::Help, QMessageBox::Ok);
    if (answer == QMessageBox::Help) ShowHelpPanel(kGeneralHelpPanel);
    return;
  }
  ReportBbsChange(bbs->directory, BbsChange::kDeleted);
  OfferDeletePacket(this, bbs->control);
  RemoveRow(model_->FindEntry(bbs));
  RowsChanged();
}

void BbsList::ForwardToMainCommand(QPushButton* button, MainCommand command) {
  MainWindow* main = MainWindow::Instance();
  QAction* action = main ? main->CommandAction(command) : nullptr;
  // A button for a command nobody has wired yet would do nothing: it follows
  // the menu item's state instead.
  button->setEnabled(action && action->isEnabled());
  if (!action) return;
  connect(action, &QAction::changed, button,
          [button, action] { button->setEnabled(action->isEnabled()); });
  connect(button, &QPushButton::clicked, this, [command] {
    if (MainWindow* main = MainWindow::Instance()) main->RunCommand(command);
  });
}

void BbsList::ShowContextMenu(const QPoint& at) {
  ShowRowMenu(view_, at,
              {{openButton_, "~Open"},
               {deleteBbsButton_, "~Delete"},
               {packButton_, "~Pack"},
               {unpackButton_, "~Unpack"},
               {helpButton_, "~Help"}},
              [this](QMenu& menu) { AddReplyCharsetMenu(menu); });
}

void BbsList::AddReplyCharsetMenu(QMenu& menu) {
  const BbsEntry* bbs = Selected();
  if (!bbs) return;
  QMenu* choices = menu.addMenu(MenuText("~Replies written in"));
  choices->setObjectName(QStringLiteral("replyCharsetMenu"));
  auto* group = new QActionGroup(choices);
  const auto current = static_cast<ReplyCharset>(LoadReplyCharset(bbs->control.bbsId));
  const struct {
    ReplyCharset charset;
    const char* name;
    const char* text;
  } entries[] = {
      {ReplyCharset::kAsPacket, "replyCharsetAsPacket", "~As its packets say"},
      {ReplyCharset::kUtf8, "replyCharsetUtf8", "~UTF-8"},
      {ReplyCharset::kCodePage, "replyCharsetCp437", "~Code page 437"},
  };
  for (const auto& entry : entries) {
    QAction* action = choices->addAction(MenuText(entry.text));
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setCheckable(true);
    action->setChecked(entry.charset == current);
    group->addAction(action);
    const std::string id = bbs->control.bbsId;
    const ReplyCharset charset = entry.charset;
    connect(action, &QAction::triggered, this,
            [id, charset] { SaveReplyCharset(id, static_cast<std::uint16_t>(charset)); });
  }
}

void BbsList::On(UnpackStarted& message) {
  const std::string directory = ShortBbsId(message.bbsId);
  ++unpacks_;
  UpdateTitle();
  if (MainWindow* main = MainWindow::Instance()) {
    main->Broadcast(CloseBbsWindows{directory, BbsClosing::kUnpacking});
  }
  RemoveRow(model_->FindDirectory(directory));
  RowsChanged();
}

void BbsList::On(UnpackEnded& message) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  view_->setUpdatesEnabled(false);
  const std::string directory = ResolveName(ShortBbsId(message.bbsId));
  AddBbs(directory);
  ReportBbsChange(directory, BbsChange::kUnpacked);
  view_->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
  UnpackDone();
}

void BbsList::On(UnpackFailed& message) {
  QWidget* main = MainWindow::Instance();
  ShowMessageBox(main ? main : this, Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                 UnpackFailureText(message.outcome));
  UnpackDone();
}

void BbsList::UnpackDone() {
  if (unpacks_ > 0) --unpacks_;
  UpdateTitle();
}

void BbsList::AddBbs(const std::string& directory) {
  std::unique_ptr<BbsEntry> entry = LoadBbsEntry(directory);
  if (!entry) return;
  // Two unpacks of one BBS end one after the other: the later replaces.
  RemoveRow(model_->FindDirectory(directory));
  model_->Insert(std::move(entry));
  RowsChanged();
}

int BbsList::RemoveRow(int row) {
  BbsEntry* bbs = model_->Entry(row);
  if (!bbs) return model_->rowCount();
  if (ConferenceList* list = ListOf(*bbs)) FrameOf(list)->close();
  BbsWindows::Instance().Forget(*bbs);
  FreeLater(model_->Take(row));
  return model_->rowCount();
}

void BbsList::RowsChanged() {
  const bool any = model_->rowCount() > 0;
  openButton_->setEnabled(any);
  deleteBbsButton_->setEnabled(any);
}

void BbsList::UpdateTitle() {
  setWindowTitle(QString::fromLatin1(unpacks_ > 0 ? kUnpackingTitle : kTitle));
}

void BbsList::On(ConferenceListClosed& message) {
  const int row = model_->FindEntry(&message.bbs);
  if (row < 0) return;
  const BbsEntry& bbs = *model_->Entry(row);
  if (ConferenceList* list = ListOf(bbs)) FrameOf(list)->deleteLater();
  BbsWindows::Instance().SetConferenceList(bbs, nullptr);
}

void BbsList::On(StoredRepliesChanged& message) {
  // The reply's BBS is found by the list whose reply file grew.
  for (int row = 0; row < model_->rowCount(); ++row) {
    Send(ListOf(*model_->Entry(row)), message);
  }
}

void BbsList::On(OwnerMoved& message) {
  KeepRelativePlacement(this, &message.owner, placement_);
  for (int row = 0; row < model_->rowCount(); ++row) {
    Send(ListOf(*model_->Entry(row)), message);
  }
}

void BbsList::On(BbsSnapshotRequest& message) {
  message.snapshot = MakeBbsSnapshot(model_->Entries());
}

void BbsList::closeEvent(QCloseEvent* event) {
  const MainWindow* main = MainWindow::Instance();
  if (main && !main->IsClosing()) {
    event->ignore();  // it closes only with the main window
    return;
  }
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (ConferenceList* list = ListOf(*model_->Entry(row))) FrameOf(list)->close();
  }
  event->accept();
}

void BbsList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawContainerFrame(painter, view_, 7);
}

}  // namespace tavro
