#include "reader/browse/windows/conference_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <strings.h>

#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/browse/windows/conference_progress.h"
#include "reader/browse/windows/user_icons.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/dialog_failure.h"
#include "reader/shell/windows/frame_following.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_list.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/container_columns.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"

namespace tavro {

namespace {

// The frame is never tracked smaller than this.
constexpr int kMinimumWidth = 342;
constexpr int kMinimumHeight = 200;

MainWindow* Main() { return MainWindow::Instance(); }

}  // namespace

ConferenceList* ConferenceList::Open(MainWindow& main, BbsEntry& bbs,
                                     ReadingWindowFactory openReader) {
  auto* list = new ConferenceList(bbs, std::move(openReader));
  QMdiSubWindow* frame = main.AddSubWindow(list);
  frame->setMinimumSize(kMinimumWidth, kMinimumHeight);
  frame->resize(frame->sizeHint().expandedTo(QSize(kMinimumWidth + 120, kMinimumHeight + 160)));
  FrameFollower::Handlers handlers;
  handlers.minimizedChanged = [list](bool minimized) { list->bbs_->listMinimized = minimized; };
  list->frameFollower_ = new FrameFollower(
      *list, *frame, list->bbs_->placementState,
      {list->sysop_, list->software_, list->view_, list->viewButton_, list->closeButton_,
       list->closeAllButton_, list->messageButton_, list->helpButton_},
      std::move(handlers));
  return list;
}

ConferenceList::ConferenceList(BbsEntry& bbs, ReadingWindowFactory openReader)
    : bbs_(&bbs),
      openReader_(std::move(openReader)),
      sysop_(new QLabel(this)),
      software_(new QLabel(this)),
      view_(new QTreeView(this)),
      model_(new ConferenceListModel(this)) {
  setObjectName(QStringLiteral("conferenceListWindow"));
  BbsWindows::Instance().SetConferenceList(*bbs_, this);
  SetWindowBbsId(this, bbs_->control.bbsId);
  setWindowIcon(LoadBbsIcon(bbs_->directory, kConferenceListIcon));
  // A later opening of the list selects the conference last viewed.
  const bool openedBefore = bbs_->listOpenedBefore;
  bbs_->listOpenedBefore = true;

  const ControlInfo& control = bbs_->control;
  AddWindowListEntry(QStringLiteral("%1 CONFERENCES").arg(Cp437Display(control.bbsId)), this);
  setWindowTitle(QStringLiteral("%1   ( %2 %3 )")
                     .arg(Cp437Display(control.bbsName), Cp437Display(control.packetDate),
                          Cp437Display(control.packetTime)));
  sysop_->setText(Cp437Display(control.sysop));
  const bool knownSystem = bbs_->door && !bbs_->door->system.empty();
  software_->setText(knownSystem ? Cp437Display(bbs_->door->system) : QStringLiteral("Unknown"));
  sysop_->setObjectName(QStringLiteral("sysopField"));
  software_->setObjectName(QStringLiteral("softwareField"));

  view_->setModel(model_);
  view_->setObjectName(QStringLiteral("conferenceView"));
  view_->setAccessibleName(QStringLiteral("Conferences"));
  std::uint16_t split = kDefaultSplit;
  if (!LoadConferenceListSplit(control.bbsId, split) || split == 0) split = kDefaultSplit;
  SetUpColumns(view_, {16, 6, 6, 6}, ConferenceListModel::kConferenceColumn, split);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, &ConferenceList::ShowContextMenu);

  QHBoxLayout* buttons = MakeButtonRow(this, {{&viewButton_, "viewButton", "~View"},
                                              {&closeButton_, "closeButton", "~Close"},
                                              {&closeAllButton_, "closeAllButton", "Close ~All"},
                                              {&messageButton_, "messageButton", "~Message"},
                                              {&helpButton_, "helpButton", "~Help"}});
  viewButton_->setDefault(true);
  connect(viewButton_, &QPushButton::clicked, this, &ConferenceList::ViewConference);
  connect(closeButton_, &QPushButton::clicked, this, [this] { FrameOf(this)->close(); });
  connect(closeAllButton_, &QPushButton::clicked, this, &ConferenceList::CloseAll);
  connect(messageButton_, &QPushButton::clicked, this, &ConferenceList::EnterMessage);
  connect(helpButton_, &QPushButton::clicked, this,
          [] { ShowHelpPanel(kConferenceListHelpPanel); });
  connect(view_, &QAbstractItemView::activated, this, [this] {
    viewButton_->setEnabled(true);
    ViewConference();
  });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), view_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(help, &QShortcut::activated, this, [] { ShowHelpPanel(kConferenceListHelpPanel); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { FrameOf(this)->close(); });

  // Inside the raised frame and its box, as in the frame painting below.
  auto* statics = new QHBoxLayout;
  statics->addWidget(sysop_, 1);
  statics->addWidget(software_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addLayout(statics);
  auto* framed = new QVBoxLayout;
  framed->setContentsMargins(12, 13, 12, 12);
  framed->addWidget(view_);
  layout->addLayout(framed, 1);
  layout->addLayout(buttons);

  BuildRows();
  if (openedBefore) {
    const int last = model_->PositionOfSelector(bbs_->lastViewedConference);
    if (last >= 0) view_->setCurrentIndex(model_->index(last, 0));
  }
  ApplyListColors(view_);
  ApplyListFont(view_);
  FollowListLook(view_);
}

ConferenceList::~ConferenceList() = default;

void ConferenceList::BuildRows() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* owner = Main() ? Main()->BbsListWindow() : nullptr;
  ConferenceProgressDialog progress(Cp437Display(bbs_->control.bbsName), owner ? owner : this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    if (progress.width() < area.width() && progress.height() < area.height()) {
      progress.move(area.center() - progress.rect().center());
    }
  }
  progress.show();

  ConferenceRows built = BuildConferenceRows(
      bbs_->directory, bbs_->control, Options().preferences.showOnlyActive,
      [&progress](ConferenceSelector selector, const std::string& name) {
        Send(&progress, ConferenceInserting{static_cast<std::uint16_t>(SelectorNumber(selector)),
                                            Cp437Display(name)});
      });
  BbsWindows& shown = BbsWindows::Instance();
  std::vector<QPointer<QWidget>> readers(built.rows.size());
  for (std::size_t position = 0; position < readers.size(); ++position) {
    if (QWidget* reader = shown.TakeDetached(*bbs_, position)) {
      Send(reader, RelinkReadingWindow{this});
      readers[position] = reader;
    }
  }
  shown.CompactDetached();
  // Without a row with messages there is nothing to view.
  viewButton_->setEnabled(built.anyWithMessages);
  model_->SetRows(std::move(built.rows), std::move(readers));
  progress.close();
  QApplication::restoreOverrideCursor();
}

int ConferenceList::SelectedPosition() const {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void ConferenceList::ViewConference() {
  const int position = SelectedPosition();
  if (position < 0 || !viewButton_->isEnabled()) return;
  if (model_->Row(position)->total == 0) {
    SoundAlarm(Alarm::Note);
    return;
  }
  OpenReader(position, "Read Message (WM) ");
}

void ConferenceList::EnterMessage() {
  MainWindow* main = Main();
  if (!main) return;
  // A pseudo-conference, or no row, proposes none.
  const int position = SelectedPosition();
  const ConferenceRow* row = position >= 0 ? model_->Row(position) : nullptr;
  const std::uint16_t conference =
      row && row->selector >= 0 ? static_cast<std::uint16_t>(FindConference(
                                      bbs_->control, static_cast<std::uint16_t>(row->selector)))
                                : 0;
  StartNewMessage(*main, bbs_->directory, bbs_->control, conference);
}

bool ConferenceList::OpenReader(int position, const char* failureName, std::int32_t startBlock) {
  ConferenceRow* row = model_->Row(position);
  bbs_->lastViewedConference = row->selector;
  bbs_->listMinimized = false;
  if (QWidget* reader = model_->Reader(position)) {
    QWidget* frame = FrameOf(reader);
    if (frame->isMinimized()) frame->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
      sub->mdiArea()->setActiveSubWindow(sub);
    }
    reader->setFocus();
    return true;
  }
  BbsWindows& shown = BbsWindows::Instance();
  MainWindow* main = Main();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* reader = main && openReader_
                        ? openReader_(*main, ReadingWindowRequest{*bbs_, row->selector, *this,
                                                                  shown.BookmarksWindowOf(*bbs_),
                                                                  startBlock})
                        : nullptr;
  QApplication::restoreOverrideCursor();
  if (!reader) {
    ReportDialogFailure(QString::fromLatin1(failureName), this);
    return false;
  }
  model_->SetReader(position, reader);
  if (row->selector == kBookmarksSelector) {
    shown.SetBookmarksWindow(*bbs_, reader);
    TellBookmarksWindow(reader);
  }
  Send(main, ReadingWindowOpened{*reader, row->selector});
  return true;
}

void ConferenceList::On(NextConference& message) {
  if (!Options().prefs2.lastMsgNextConference) return;
  const int from = model_->PositionOfReader(&message.reader);
  if (from < 0) return;
  for (int position = from + 1; position < model_->rowCount(); ++position) {
    if (model_->Row(position)->total == 0) continue;
    OpenReader(position, "Read Message (NC) ");
    return;
  }
}

void ConferenceList::On(ShowFoundMessage& message) {
  const int position = model_->PositionOfSelector(static_cast<ConferenceSelector>(message.conference));
  if (position < 0) return;
  view_->setCurrentIndex(model_->index(position, 0));
  // An open window shows it; a new one starts from it, so that no other
  // message is shown (and marked read) first.
  if (QWidget* open = model_->Reader(position)) {
    OpenReader(position, "Read Message (WM) ");
    Send(open, message);
    return;
  }
  message.shown = OpenReader(position, "Read Message (WM) ", message.block);
}

void ConferenceList::ForEachReader(const std::function<void(QWidget*)>& action) const {
  // Every row takes part, the last one too.
  for (int position = 0; position < model_->rowCount(); ++position) {
    if (QWidget* reader = model_->Reader(position)) action(reader);
  }
}

void ConferenceList::TellBookmarksWindow(QWidget* window) {
  // Every reading window of this BBS hears of it: those of this list's
  // rows and those left open by an earlier list.
  const auto tell = [window](QWidget* reader) {
    if (reader != window) Send(reader, BookmarksWindowChanged{window});
  };
  ForEachReader(tell);
  for (QWidget* reader : BbsWindows::Instance().DetachedWindows(*bbs_)) tell(reader);
}

void ConferenceList::CloseAll() {
  if (MainWindow* main = Main()) {
    main->Broadcast(CloseBbsWindows{bbs_->directory, BbsClosing::kCloseAll});
  } else {
    CloseSoon();
  }
}

void ConferenceList::CloseSoon() { QTimer::singleShot(0, FrameOf(this), &QWidget::close); }

void ConferenceList::ShowContextMenu(const QPoint& at) {
  ShowRowMenu(view_, at,
              {{viewButton_, "~View Conference"},
               {closeButton_, "~Close"},
               {closeAllButton_, "Close ~All"},
               {messageButton_, "Enter ~Message"},
               {helpButton_, "~Help"}});
}

bool ConferenceList::IsThisBbs(const std::string& directory) const {
  return strcasecmp(directory.c_str(), bbs_->directory.c_str()) == 0;
}

void ConferenceList::On(ReadingWindowClosed& message) {
  const int position = model_->PositionOfReader(&message.window);
  if (position < 0) return;
  FrameOf(&message.window)->deleteLater();
  model_->SetReader(position, nullptr);
  if (model_->Row(position)->selector == kBookmarksSelector) {
    BbsWindows::Instance().SetBookmarksWindow(*bbs_, nullptr);
    TellBookmarksWindow(nullptr);
  }
}

void ConferenceList::On(ReadCountChanged& message) {
  const int position = model_->PositionOfReader(message.reader);
  if (position < 0) return;
  ConferenceRow* row = model_->Row(position);
  SetRowRead(*row, message.read, RecountRow(bbs_->directory, *row));
  model_->RowChanged(position);
}

void ConferenceList::On(StoredRepliesChanged& message) {
  // The BBS list passes a stored reply to every list; only the list whose
  // reply file changed tells its replies view.
  ConferenceRow* replies = model_->Row(kRepliesRow);
  const std::uint16_t total = CountIndex(bbs_->directory, kRepliesSelector);
  const bool ours = !message.directory.empty() &&
                    strcasecmp(message.directory.c_str(), bbs_->directory.c_str()) == 0;
  if (total == replies->total && !ours) return;
  Post(model_->Reader(kRepliesRow), message);
  replies->total = total;
  model_->RowChanged(kRepliesRow);
}

void ConferenceList::On(RepliesPacked& message) {
  if (&message.directory != &bbs_->directory) return;
  model_->Row(kRepliesRow)->total = 0;
  model_->RowChanged(kRepliesRow);
}

void ConferenceList::On(OwnerMoved& message) {
  KeepRelativePlacement(this, &message.owner, bbs_->placementState);
  ForEachReader([&message](QWidget* reader) { Send(reader, message); });
}

void ConferenceList::On(CloseBbsWindows& message) {
  if (!IsThisBbs(message.directory)) return;
  if (message.reason == BbsClosing::kUnpacking) {
    ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption),
                   QStringLiteral("Conference list will be closed before unpacking."));
  }
  CloseSoon();
}

void ConferenceList::On(BookmarkAdded&) { BookmarksCounted(true); }

void ConferenceList::On(BookmarkRemoved&) { BookmarksCounted(false); }

void ConferenceList::BookmarksCounted(bool added) {
  ConferenceRow* bookmarks = model_->Row(kBookmarksRow);
  if (added) {
    ++bookmarks->total;
  } else if (bookmarks->total > 0) {
    --bookmarks->total;
  }
  SetRowRead(*bookmarks, bookmarks->total, bookmarks->total);
  model_->RowChanged(kBookmarksRow);
}

void ConferenceList::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  RemoveWindowListEntry(this);
  const std::string& bbsId = bbs_->control.bbsId;
  const auto* main = MainWindow::Instance();
  const int workspaceHeight = main ? main->Workspace()->viewport()->height() : 0;
  SaveConferenceListPlacement(bbsId, QueryPlacement(this), workspaceHeight);
  SaveConferenceListSplit(bbsId, static_cast<std::uint16_t>(SplitBarPosition(view_, 0)));
  bbs_->listMinimized = false;
  BbsWindows& shown = BbsWindows::Instance();
  for (int position = 0; position < model_->rowCount(); ++position) {
    QWidget* reader = model_->Reader(position);
    if (!reader) continue;
    Send(reader, RelinkReadingWindow{Main()});
    shown.Detach(*bbs_, static_cast<std::size_t>(position), reader);
  }
  BbsEntry& bbs = *bbs_;
  closed_ = true;
  if (frameFollower_) frameFollower_->Stop();
  Send(Main() ? Main()->BbsListWindow() : nullptr, ConferenceListClosed{bbs});
  if (shown.ConferenceListOf(bbs) == this) shown.SetConferenceList(bbs, nullptr);
}

void ConferenceList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawContainerFrame(painter, view_, 11);
}

}  // namespace tavro
