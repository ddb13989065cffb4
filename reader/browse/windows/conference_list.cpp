#include "reader/browse/windows/conference_list.h"

#include <strings.h>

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

#include "reader/widgets/command_buttons.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/browse/windows/conference_progress.h"
#include "reader/widgets/container_columns.h"
#include "reader/browse/windows/detached_readers.h"
#include "reader/browse/windows/user_icons.h"
#include "reader/platform/cp437.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/dialog_failure.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/control_groups.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/message_box.h"
#include "reader/shell/windows/window_list.h"
#include "reader/shell/windows/window_messages.h"
#include "reader/shell/windows/window_placement.h"

namespace tavro {

namespace {

// The frame is never tracked smaller than this.
constexpr int kMinimumWidth = 342;
constexpr int kMinimumHeight = 200;

QString Display(const std::string& bytes) { return QString::fromStdString(Cp437ToUtf8(bytes)); }

QWidget* Main() { return MainWindow::Instance(); }

}  // namespace

ConferenceList* ConferenceList::Open(MainWindow& main, BbsEntry* bbs) {
  auto* list = new ConferenceList(bbs);
  QMdiSubWindow* frame = main.AddSubWindow(list);
  frame->setMinimumSize(kMinimumWidth, kMinimumHeight);
  frame->resize(frame->sizeHint().expandedTo(QSize(kMinimumWidth + 120, kMinimumHeight + 160)));
  connect(frame, &QMdiSubWindow::windowStateChanged, list,
          [list](Qt::WindowStates, Qt::WindowStates now) {
            const bool minimized = now & Qt::WindowMinimized;
            if (!list->closed_) list->bbs_->listMinimized = minimized;
            ShowControls(list, !minimized,
                         {list->sysop_, list->software_, list->view_, list->viewButton_,
                          list->closeButton_, list->closeAllButton_, list->messageButton_,
                          list->helpButton_});
          });
  frame->installEventFilter(list);
  return list;
}

ConferenceList::ConferenceList(BbsEntry* bbs)
    : bbs_(bbs),
      sysop_(new QLabel(this)),
      software_(new QLabel(this)),
      view_(new QTreeView(this)),
      model_(new ConferenceListModel(this)) {
  setObjectName(QStringLiteral("conferenceListWindow"));
  bbs_->conferenceListWindow = this;
  SetWindowBbsId(this, bbs_->control.bbsId);
  setWindowIcon(LoadBbsIcon(bbs_->directory, kConferenceListIcon));
  // A later opening of the list selects the conference last viewed.
  const bool openedBefore = bbs_->listOpenedBefore;
  bbs_->listOpenedBefore = true;

  const ControlInfo& control = bbs_->control;
  AddWindowListEntry(QStringLiteral("%1 CONFERENCES").arg(Display(control.bbsId)), this);
  setWindowTitle(
      QStringLiteral("%1   ( %2 %3 )")
          .arg(Display(control.bbsName), Display(control.packetDate), Display(control.packetTime)));
  sysop_->setText(Display(control.sysop));
  const bool knownSystem = bbs_->door && !bbs_->door->system.empty();
  software_->setText(knownSystem ? Display(bbs_->door->system) : QStringLiteral("Unknown"));
  sysop_->setObjectName(QStringLiteral("sysopField"));
  software_->setObjectName(QStringLiteral("softwareField"));

  view_->setModel(model_);
  view_->setObjectName(QStringLiteral("conferenceView"));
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
  // New messages come with the editor sessions.
  messageButton_->setEnabled(false);
  connect(viewButton_, &QPushButton::clicked, this, &ConferenceList::ViewConference);
  connect(closeButton_, &QPushButton::clicked, this, [this] { FrameOf(this)->close(); });
  connect(closeAllButton_, &QPushButton::clicked, this, &ConferenceList::CloseAll);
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
    const int last = model_->PositionOfSelector(bbs_->currentConference);
    if (last >= 0) view_->setCurrentIndex(model_->index(last, 0));
  }
  ApplyListColors(view_);
  ApplyListFont(view_);
}

ConferenceList::~ConferenceList() = default;

void ConferenceList::BuildRows() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto* owner = MessagePointer<QWidget>(
      static_cast<std::uintptr_t>(SendReaderMessage(Main(), kQueryWindow, kBbsListWindow)));
  ConferenceProgressDialog progress(Display(bbs_->control.bbsName), owner ? owner : this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    if (progress.width() < area.width() && progress.height() < area.height()) {
      progress.move(area.center() - progress.rect().center());
    }
  }
  progress.show();

  ConferenceRows built =
      BuildConferenceRows(bbs_->directory, bbs_->control, Options().preferences.showOnlyActive != 0,
                          [&progress](ConferenceSelector selector, const std::string& name) {
                            const QString text = Display(name);
                            SendReaderMessage(&progress, kConferenceProgress,
                                              SelectorNumber(selector), MessageParameter(&text));
                          });
  DetachedReaders& detached = DetachedReaders::Instance();
  std::vector<QPointer<QWidget>> readers(built.rows.size());
  for (std::size_t position = 0; position < readers.size(); ++position) {
    if (QWidget* reader = detached.Take(&bbs_->directory, position)) {
      SendReaderMessage(reader, kRelinkReadingWindow, MessageParameter<QWidget>(this));
      readers[position] = reader;
    }
  }
  detached.Compact();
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

bool ConferenceList::OpenReader(int position, const char* failureName) {
  ConferenceRow* row = model_->Row(position);
  bbs_->currentConference = row->selector;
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
  bbs_->readerOpener = this;
  bbs_->readerRecord = row;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QMdiSubWindow* frame = OpenReadingWindow(Main(), *bbs_, row->selector);
  QApplication::restoreOverrideCursor();
  QWidget* reader = frame ? frame->widget() : nullptr;
  if (!reader) {
    ReportDialogFailure(QString::fromLatin1(failureName), this);
    return false;
  }
  model_->SetReader(position, reader);
  if (row->selector == kBookmarksSelector) {
    bbs_->bookmarksWindow = reader;
    BookmarksWindowChanged(reader);
  }
  SendReaderMessage(Main(), kPlaceReadingWindow, MessageParameter(reader),
                    SelectorNumber(row->selector));
  return true;
}

void ConferenceList::NextConference(const ConferenceRow* after) {
  if (!Options().prefs2.lastMsgNextConference) return;
  const int from = model_->PositionOf(after);
  if (from < 0) return;
  for (int position = from + 1; position < model_->rowCount(); ++position) {
    if (model_->Row(position)->total == 0) continue;
    OpenReader(position, "Read Message (NC) ");
    return;
  }
}

void ConferenceList::ForEachReader(const std::function<void(QWidget*)>& action) const {
  // Every row takes part, the last one too.
  for (int position = 0; position < model_->rowCount(); ++position) {
    if (QWidget* reader = model_->Reader(position)) action(reader);
  }
}

void ConferenceList::BookmarksWindowChanged(QWidget* window) {
  // Every reading window of this BBS hears of it: those of this list's
  // rows and those left open by an earlier list.
  const auto tell = [window](QWidget* reader) {
    if (reader != window) SendReaderMessage(reader, kBookmarkWindow, 0, MessageParameter(window));
  };
  ForEachReader(tell);
  for (QWidget* reader : DetachedReaders::Instance().Windows(&bbs_->directory)) tell(reader);
}

void ConferenceList::CloseAll() {
  if (auto* main = MainWindow::Instance()) {
    main->BroadcastToFrameChildren(kCloseBbsWindows, MessageParameter(&bbs_->directory));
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

bool ConferenceList::IsThisBbs(std::uintptr_t directoryParameter) const {
  const auto* directory = MessagePointer<const std::string>(directoryParameter);
  return directory && strcasecmp(directory->c_str(), bbs_->directory.c_str()) == 0;
}

void ConferenceList::customEvent(QEvent* event) {
  if (event->type() != ReaderMessage::Type()) return QWidget::customEvent(event);
  auto* message = static_cast<ReaderMessage*>(event);
  // After closing the BbsEntry may be gone; late messages find nothing.
  if (closed_) return;
  message->setResult(HandleMessage(message->message(), message->first(), message->second()));
}

std::intptr_t ConferenceList::HandleMessage(int message, std::uintptr_t first,
                                            std::uintptr_t second) {
  switch (message) {
    case kReadingWindowClosed: {
      auto* reader = MessagePointer<QWidget>(second);
      int position = model_->PositionOf(MessagePointer<const ConferenceRow>(first));
      if (position < 0 || model_->Reader(position) != reader) return 0;
      FrameOf(reader)->deleteLater();
      model_->SetReader(position, nullptr);
      if (model_->Row(position)->selector == kBookmarksSelector) {
        bbs_->bookmarksWindow = nullptr;
        BookmarksWindowChanged(nullptr);
      }
      return 0;
    }
    case kShowMessage: {
      const int position = model_->PositionOf(MessagePointer<const ConferenceRow>(second));
      if (position < 0) return 0;
      ConferenceRow* row = model_->Row(position);
      SetRowRead(*row, static_cast<std::uint16_t>(first), RecountRow(bbs_->directory, *row));
      model_->RowChanged(position);
      return 0;
    }
    case kEditSession: {
      const int code = static_cast<int>(first & 0xFFFF);
      ConferenceRow* replies = model_->Row(kRepliesRow);
      if (code == kSessionEnded) {
        // The BBS list passes a stored reply to every list; only the list
        // whose reply file grew tells its replies view.
        const std::uint16_t total = CountIndex(bbs_->directory, kRepliesSelector);
        if (total == replies->total) return 0;
        PostReaderMessage(model_->Reader(kRepliesRow), message, first, second);
        replies->total = total;
      } else if (code == kSessionNotice) {
        const auto* notice = MessagePointer<const RepliesPackedNotice>(second);
        if (!notice || notice->directory != &bbs_->directory) return 0;
        replies->total = 0;
      } else {
        return 0;
      }
      model_->RowChanged(kRepliesRow);
      return 0;
    }
    case kColorsChanged:
      ApplyListColors(view_);
      return 0;
    case kFontsChanged:
      ApplyListFont(view_);
      return 0;
    case kOwnerMoved:
      KeepRelativePlacement(this, MessagePointer<OwnerPlacements>(first), bbs_->placementState);
      ForEachReader([first](QWidget* reader) { SendReaderMessage(reader, kOwnerMoved, first); });
      return 0;
    case kUnpackProgress:
      if (second != kUnpackBeginsBroadcast || !IsThisBbs(first)) return 0;
      ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption),
                     QStringLiteral("Conference list will be closed before unpacking."));
      CloseSoon();
      return 0;
    case kPacketDeleted:
      if (second == 0 && IsThisBbs(first)) CloseSoon();
      return 0;
    case kCloseBbsWindows:
      if (IsThisBbs(first)) CloseSoon();
      return 0;
    case kBookmarkAdded:
    case kBookmarkRemoved: {
      ConferenceRow* bookmarks = model_->Row(kBookmarksRow);
      if (message == kBookmarkAdded) {
        ++bookmarks->total;
      } else if (bookmarks->total > 0) {
        --bookmarks->total;
      }
      SetRowRead(*bookmarks, bookmarks->total, bookmarks->total);
      model_->RowChanged(kBookmarksRow);
      return 0;
    }
    case kNextConference:
      NextConference(MessagePointer<const ConferenceRow>(first));
      return 0;
    default:
      return 0;
  }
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
  DetachedReaders& detached = DetachedReaders::Instance();
  for (int position = 0; position < model_->rowCount(); ++position) {
    QWidget* reader = model_->Reader(position);
    if (!reader) continue;
    SendReaderMessage(reader, kRelinkReadingWindow, MessageParameter(Main()));
    detached.Add(&bbs_->directory, static_cast<std::size_t>(position), reader);
  }
  BbsEntry* bbs = bbs_;
  closed_ = true;
  SendReaderMessage(Main(), kConferenceListClosed, MessageParameter(bbs));
  if (bbs->conferenceListWindow == this) bbs->conferenceListWindow = nullptr;
}

bool ConferenceList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FrameOf(this) && event->type() == QEvent::Move && !closed_) {
    KeepRelativePlacement(this, nullptr, bbs_->placementState);
  }
  return QWidget::eventFilter(watched, event);
}

void ConferenceList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawContainerFrame(painter, view_, 11);
}

}  // namespace tavro
