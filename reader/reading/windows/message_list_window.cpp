#include "reader/reading/windows/message_list_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include "reader/platform/cp437.h"
#include "reader/reading/message_list.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/filter_dialog.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/container_columns.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"

namespace tavro {
namespace {

// The column after which the split bar stands ("Time").
constexpr int kSplitAfter = MessageListModel::kTimeColumn;
// Room of the columns in characters; the mark column names a conference
// in the bookmarks and replies views.
constexpr int kMarkRoom = 1, kConferenceRoom = 10;
constexpr int kOtherRooms[] = {2, 7, 8, 5, 20, 20, 25};
// Where the frame around the container stands, outside it.
constexpr int kFrameDistance = 10;
// The size the list opens at when no placement of it is stored.
constexpr QSize kFirstSize(640, 400);

// The image of the bookmark button, as the reading window's "add ~Bkmrk".
const char* const kBookmarkImage = "\u2605+";

QString ListTitle(const ReadingState& state) {
  switch (state.selector) {
    case kPersonalSelector:
      return StringText(kPersonalViewText);
    case kRepliesSelector:
      return StringText(kRepliesViewText);
    case kBookmarksSelector:
      return StringText(kBookmarksViewText);
    default: {
      const std::string name =
          FullConferenceName(state.control, static_cast<std::uint16_t>(state.selector));
      return StringText(kMessagesText) + QStringLiteral(": ") +
             QString::fromStdString(Cp437ToUtf8(name));
    }
  }
}

}  // namespace

MessageListWindow::MessageListWindow(ReadingState& state, ReadingWindow& reader)
    : QDialog(nullptr), state_(state), reader_(reader) {
  setObjectName(QStringLiteral("messageListWindow"));
  setFont(FontFromNameSize("8.Helv").value_or(font()));
  setSizeGripEnabled(true);
  state_.headersReady.Wait();
  StartListFilter(state_);

  model_ = new MessageListModel(state_, this);
  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("messageList"));
  view_->setAccessibleName(QStringLiteral("Messages"));
  view_->setModel(model_);
  view_->setUniformRowHeights(true);
  ShowThreads(*view_, *model_, false);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  ApplyListColors(view_);
  ApplyListFont(view_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(21, 37, 22, 8);
  layout->setSpacing(2 * kFrameDistance + 2);
  layout->addWidget(view_, 1);
  QHBoxLayout* row = MakeButtonRow(this, {{&goToButton_, "goToButton", "~Go To..."},
                                          {&cancelButton_, "cancelButton", "~Cancel"},
                                          {&filterButton_, "filterButton", "~Filter"},
                                          {&helpButton_, "helpButton", "~Help"},
                                          {&refreshButton_, "refreshButton", "~Refresh"},
                                          {&bookmarkButton_, "bookmarkButton", ""}});
  bookmarkButton_->setText(QString::fromUtf8(kBookmarkImage));
  bookmarkButton_->setToolTip(QStringLiteral("Bookmark"));
  bookmarkButton_->setAccessibleName(QStringLiteral("Bookmark"));
  keepOpen_ = new QCheckBox(MenuText("~Leave dialog open"), this);
  keepOpen_->setObjectName(QStringLiteral("keepOpenBox"));
  row->addWidget(keepOpen_);
  row->addStretch(1);
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("totalField"));
  unread_ = new QLabel(this);
  unread_->setObjectName(QStringLiteral("unreadField"));
  row->addWidget(total_);
  row->addWidget(unread_);
  layout->addLayout(row);
  goToButton_->setDefault(true);

  connect(goToButton_, &QPushButton::clicked, this, &MessageListWindow::GoTo);
  connect(cancelButton_, &QPushButton::clicked, this, &MessageListWindow::reject);
  connect(filterButton_, &QPushButton::clicked, this, &MessageListWindow::Filter);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated,
          filterButton_, &QPushButton::click);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kMessageListHelpPanel); });
  connect(refreshButton_, &QPushButton::clicked, this, &MessageListWindow::Rebuild);
  connect(bookmarkButton_, &QPushButton::clicked, this, &MessageListWindow::Bookmark);
  connect(view_, &QTreeView::doubleClicked, this, &MessageListWindow::GoTo);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ShowRowMenu(view_, at,
                {{goToButton_, "~Go To"},
                 {filterButton_, "~Filter"},
                 {refreshButton_, "~Refresh"},
                 {helpButton_, "~Help"},
                 {bookmarkButton_, "~Bookmark"}});
  });

  setWindowTitle(ListTitle(state_));
  const bool gathered = ListsConferences(state_.selector);
  unread_->setVisible(!gathered);
  bookmarkButton_->setVisible(!gathered);
  bookmarkButton_->setEnabled(!gathered);

  resize(kFirstSize);
  WindowPlacement placement;
  if (LoadMessageListPlacement(placement)) {
    // Moved and sized only: the list opens neither minimized nor hidden.
    placement.fl = kPlaceMove | kPlaceSize;
    RestorePlacement(this, placement);
  }
  std::int32_t split = 0;
  LoadMessageListSplit(split);
  std::uint16_t keepOpen = 0;
  if (LoadMessageListKeepOpen(keepOpen)) keepOpen_->setChecked(keepOpen != 0);

  layout->activate();  // the container's width decides the split bar's default
  std::vector<int> rooms = {gathered ? kConferenceRoom : kMarkRoom};
  rooms.insert(rooms.end(), std::begin(kOtherRooms), std::end(kOtherRooms));
  SetUpColumns(view_, rooms, kSplitAfter, split);
  Rebuild();
  show();
  FollowListLook(view_);
}

MessageListWindow::~MessageListWindow() = default;

void MessageListWindow::Rebuild() {
  state_.headersReady.Wait();
  model_->Rebuild();
  ShowTotals();
  SelectShownMessage();
}

void MessageListWindow::ShowTotals() {
  const ListTotals& totals = model_->Totals();
  goToButton_->setEnabled(totals.total > 0);
  total_->setText(QStringLiteral("%1 Total").arg(totals.total));
  unread_->setText(QStringLiteral("%1 Unread").arg(totals.unread));
}

std::uint16_t MessageListWindow::ShownMessage() const {
  return OrderToIndex(state_, state_.position);
}

void MessageListWindow::SelectShownMessage() {
  const QModelIndex index = model_->IndexOfMessage(ShownMessage());
  if (!index.isValid()) return;
  view_->setCurrentIndex(index);
  view_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

std::optional<std::uint16_t> MessageListWindow::SelectedMessage() const {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return model_->MessageAt(selected.first());
}

void MessageListWindow::GoTo() {
  const std::optional<std::uint16_t> m = SelectedMessage();
  if (!m) return;
  if (!keepOpen_->isChecked()) {
    SavePlacement();
    Send(&reader_, HideMessageList{});
  }
  if (*m != ShownMessage()) Post(&reader_, tavro::ShowMessage{*m});
  ReturnToReader();
}

void MessageListWindow::reject() {
  RestoreListFilter(state_);
  SavePlacement();
  Send(&reader_, HideMessageList{});
}

void MessageListWindow::Filter() {
  const QPointer<MessageListWindow> alive(this);
  auto* dialog = new FilterDialog(this, state_);
  const int result = dialog->exec();
  // The reading window, and this list with it, may have gone meanwhile.
  if (!alive) return;
  delete dialog;
  if (result != 0) {
    Rebuild();
    view_->setFocus();
  }
}

void MessageListWindow::Bookmark() {
  const std::optional<std::uint16_t> m = SelectedMessage();
  if (!m || ListsConferences(state_.selector)) return;
  Send(&reader_, BookmarkListedMessage{*m});
  model_->RefreshBookmarks();
}

void MessageListWindow::SavePlacement() {
  SaveMessageListPlacement(QueryPlacement(this));
  SaveMessageListSplit(SplitBarPosition(view_, kSplitAfter));
  SaveMessageListKeepOpen(keepOpen_->isChecked() ? 1 : 0);
}

void MessageListWindow::ReturnToReader() {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(&reader_))) {
    if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
    frame->window()->activateWindow();
  }
  reader_.Button(ReadingCommand::List)->setFocus();
}

void MessageListWindow::On(RebuildMessageList&) { Rebuild(); }

void MessageListWindow::On(ShownMessageChanged&) {
  model_->ReadMarkChanged(ShownMessage());
  model_->RefreshBookmarks();
  ShowTotals();
  SelectShownMessage();
}

void MessageListWindow::changeEvent(QEvent* event) {
  // Bookmarks may have been added or removed in other windows meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) model_->RefreshBookmarks();
  QDialog::changeEvent(event);
}

void MessageListWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  DrawContainerFrame(painter, view_, kFrameDistance);
}

}  // namespace tavro
