#include "reader/workspace/windows/one_window_view.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "reader/compose/windows/edit_sessions.h"
#include "reader/files/message_base.h"
#include "reader/reading/bookmarks.h"
#include "reader/reading/message_display.h"
#include "reader/reading/message_list.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/shown_message.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/view_fields.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/shown_view.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/workspace/column_sort.h"
#include "reader/workspace/layout_settings.h"
#include "reader/workspace/windows/filter_field.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/message_list_pane.h"
#include "reader/workspace/windows/search_field.h"

namespace tavro {
namespace {

// The first sizes of a layout that has none saved: the tree, the right
// side; the list, the message.
const QList<int> kFirstOuterSizes = {260, 740};
const QList<int> kFirstRightSizes = {280, 440};

const char* const kStatusFormat = "%1 of %2, %3 unread";
const char* const kReplyText = "Reply";
const char* const kNewMessageText = "New message";
const char* const kNextUnreadText = "Next unread";
const char* const kSortText = "Sort";
const char* const kBookmarkText = "Bookmark";
const char* const kFilterText = "Filter";

}  // namespace

OneWindowView::OneWindowView(QWidget* area) : QWidget(area) {
  setObjectName(QStringLiteral("oneWindowView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  BuildToolBar();
  layout->addWidget(toolbar_);

  outer_ = new QSplitter(Qt::Horizontal, this);
  outer_->setObjectName(QStringLiteral("layoutSplitter"));
  outer_->setChildrenCollapsible(false);
  layout->addWidget(outer_, 1);

  auto* folders = new QSplitter(Qt::Vertical, outer_);
  search_ = new SearchField(folders);
  tree_ = new QTreeView(folders);
  search_->FollowTree(tree_);
  tree_->setObjectName(QStringLiteral("folderTree"));
  treeModel_ = new FolderTreeModel(this);
  treeModel_->Reload();
  tree_->setModel(treeModel_);
  tree_->setUniformRowHeights(true);
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionResizeMode(FolderTreeModel::kNameColumn, QHeaderView::Stretch);
  for (int column : {FolderTreeModel::kTotalColumn, FolderTreeModel::kUnreadColumn}) {
    tree_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  tree_->expandAll();
  ApplyListFont(tree_);

  right_ = new QSplitter(Qt::Vertical, outer_);
  right_->setObjectName(QStringLiteral("messageSplitter"));
  right_->setChildrenCollapsible(false);

  listPane_ = new MessageListPane(right_);
  list_ = listPane_->List();
  connect(listPane_, &MessageListPane::ColumnClicked, this, &OneWindowView::SortByColumn);
  connect(listPane_, &MessageListPane::MessageChosen, this, &OneWindowView::ShowMessage);
  connect(listPane_, &MessageListPane::Filtered, this, &OneWindowView::ShowStatus);

  auto* pane = new QWidget(right_);
  pane->setObjectName(QStringLiteral("messagePane"));
  auto* paneLayout = new QVBoxLayout(pane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  header_ = new MessageHeaderPanel(pane, false);
  paneLayout->addWidget(header_);
  text_ = new QPlainTextEdit(pane);
  text_->setObjectName(QStringLiteral("workspaceMessageText"));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  ApplyMessageFont(text_);
  ApplyMessageColors(text_);
  paneLayout->addWidget(text_, 1);
  presenter_ = std::make_unique<MessageTextPresenter>(text_);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("workspaceStatus"));
  layout->addWidget(status_);

  const LayoutSettings saved = LoadLayoutSettings();
  if (saved.splitSizes.size() == 4) {
    outer_->setSizes({saved.splitSizes[0], saved.splitSizes[1]});
    right_->setSizes({saved.splitSizes[2], saved.splitSizes[3]});
  } else {
    outer_->setSizes(kFirstOuterSizes);
    right_->setSizes(kFirstRightSizes);
  }

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FolderChosen(current); });
  for (QWidget* watched : {static_cast<QWidget*>(list_), static_cast<QWidget*>(text_)}) {
    watched->installEventFilter(this);
  }
  area->installEventFilter(this);
  setGeometry(area->rect());
}

OneWindowView::~OneWindowView() {
  SaveViewState();
  CloseView();
}

void OneWindowView::SaveViewState() const {
  if (state_) SaveReadFlags(*state_);
  LayoutSettings settings = LoadLayoutSettings();
  settings.splitSizes = SplitSizes();
  SaveLayoutSettings(settings);
}

void OneWindowView::On(DesktopSessionEnding&) { SaveViewState(); }

void OneWindowView::BuildToolBar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("workspaceToolBar"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  struct Tool {
    const char* name;
    const char* icon;  // the desktop icon theme's name
    const char* text;
    void (OneWindowView::*run)();
  };
  const Tool tools[] = {
      {"replyAction", "mail-reply-sender", kReplyText, &OneWindowView::Reply},
      {"newMessageAction", "mail-message-new", kNewMessageText, &OneWindowView::EnterMessage},
      {"nextUnreadAction", "go-next", kNextUnreadText, &OneWindowView::NextUnread},
      {"bookmarkAction", "bookmark-new", kBookmarkText, &OneWindowView::Bookmark},
      {"filterAction", "edit-find", kFilterText, &OneWindowView::FocusFilter},
      {"sortAction", "view-sort-ascending", kSortText, &OneWindowView::Sort},
  };
  for (const Tool& tool : tools) {
    QAction* action = toolbar_->addAction(QIcon::fromTheme(QString::fromLatin1(tool.icon)),
                                          QString::fromLatin1(tool.text));
    action->setObjectName(QString::fromLatin1(tool.name));
    connect(action, &QAction::triggered, this, tool.run);
  }
  // The main menu's own commands, as they are there.
  if (MainWindow* main = MainWindow::Instance()) {
    toolbar_->addSeparator();
    for (MainCommand command : {MainCommand::Unpack, MainCommand::Pack}) {
      if (QAction* action = main->CommandAction(command)) toolbar_->addAction(action);
    }
  }
}

FilterField* OneWindowView::Filter() const { return listPane_->Filter(); }

bool OneWindowView::IsUnreadRow(const QModelIndex& row) const {
  return listModel_ && listModel_->IsUnread(row);
}

void OneWindowView::ShowView(const std::string& directory, ConferenceSelector selector) {
  const QModelIndex row = treeModel_->IndexOf(directory, selector);
  if (row.isValid()) tree_->setCurrentIndex(row);
}

std::vector<int> OneWindowView::SplitSizes() const {
  std::vector<int> sizes;
  for (const QSplitter* splitter : {outer_, right_}) {
    for (const int size : splitter->sizes()) sizes.push_back(size);
  }
  return sizes;
}

bool OneWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  if (event->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

bool OneWindowView::HandleKey(QKeyEvent* key) {
  const int code = key->key();
  if (key->modifiers() & Qt::ControlModifier) {
    switch (code) {
      case Qt::Key_K:
        presenter_->ToggleKludgeLines();
        return true;
      case Qt::Key_T:
        presenter_->ToggleRawText();
        return true;
      case Qt::Key_N:
        EnterMessage();
        return true;
      case Qt::Key_R:
        Reply();
        return true;
      default:
        return false;
    }
  }
  if (code == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
    NextPageOrUnread();
    return true;
  }
  const QString typed = key->text();
  if (typed.size() != 1) return false;
  const QChar c = typed.at(0);
  // As the reading window's "add ~Bkmrk".
  if (c.toUpper() == QLatin1Char('B')) {
    Bookmark();
    return true;
  }
  if (c == QLatin1Char('+') || c == QLatin1Char('=')) {
    Next();
    return true;
  }
  if (c == QLatin1Char('-')) {
    Previous();
    return true;
  }
  return false;
}

void OneWindowView::FollowBbsList(const QAbstractItemModel& bbsList) {
  const auto later = [this] {
    if (reloadPosted_) return;
    reloadPosted_ = true;
    QTimer::singleShot(0, this, &OneWindowView::ReloadFolders);
  };
  connect(&bbsList, &QAbstractItemModel::modelReset, this, later);
  connect(&bbsList, &QAbstractItemModel::rowsInserted, this, later);
  connect(&bbsList, &QAbstractItemModel::rowsRemoved, this, later);
}

void OneWindowView::ReloadFolders() {
  reloadPosted_ = false;
  reloadingFolders_ = true;
  treeModel_->Reload();
  tree_->expandAll();
  if (state_) {
    const QModelIndex shown = treeModel_->IndexOf(state_->directory, state_->selector);
    if (shown.isValid()) {
      tree_->setCurrentIndex(shown);
    } else {
      CloseView();
    }
  }
  reloadingFolders_ = false;
}

void OneWindowView::LeaveDirectory(const std::string& directory) {
  if (!state_ || state_->directory != directory) return;
  CloseView();
  text_->clear();
  ShowStatus();
}

void OneWindowView::On(CloseBbsWindows& message) { LeaveDirectory(message.directory); }

void OneWindowView::On(ColorsChanged&) { ApplyMessageColors(text_); }

void OneWindowView::On(FontsChanged&) {
  ApplyMessageFont(text_);
  ApplyListFont(tree_);
  ApplyListFont(list_);
}

void OneWindowView::On(StoredRepliesChanged&) {
  treeModel_->Recount(kRepliesSelector);
  // The replies view shown lists its replies again, where it was.
  if (!state_ || state_->selector != kRepliesSelector) return;
  const std::uint16_t position = state_->position;
  const QModelIndex replies = treeModel_->IndexOf(state_->directory, kRepliesSelector);
  if (const BbsEntry* bbs = treeModel_->BbsAt(replies)) {
    OpenView(*bbs, kRepliesSelector);
    const std::uint16_t count = IndexCount(state_->index);
    if (count > 0) ShowMessage(OrderToIndex(*state_, std::min<std::uint16_t>(position, count - 1)));
  }
}

void OneWindowView::On(ShowFoundMessage& message) {
  foundBlock_ = message.block;
  ShowView(message.directory, message.conference);
  foundBlock_.reset();
  const bool opened = state_ && state_->directory == message.directory &&
                      state_->selector == message.conference;
  const auto found = opened ? MessageOfBlock(*state_, message.block) : std::nullopt;
  if (found && *found != OrderToIndex(*state_, state_->position)) ShowMessage(*found);
  message.shown = found.has_value();
}

void OneWindowView::FolderChosen(const QModelIndex& current) {
  if (reloadingFolders_) return;
  const BbsEntry* bbs = treeModel_->BbsAt(current);
  const std::optional<ConferenceSelector> selector = treeModel_->SelectorAt(current);
  if (!bbs || !selector) return;
  OpenView(*bbs, *selector);
}

void OneWindowView::CloseView() {
  listPane_->Show(nullptr, nullptr);
  listModel_.reset();
  if (state_) SaveReadFlags(*state_);
  state_.reset();
}

void OneWindowView::OpenView(const BbsEntry& bbs, ConferenceSelector selector) {
  CloseView();
  state_ = std::make_unique<ReadingState>();
  ReadingState& state = *state_;
  state.directory = bbs.directory;
  state.control = bbs.control;
  state.selector = selector;
  state.reportHeaderLoad = [this](HeaderLoadFailure failure) {
    ReportHeaderLoadFailure(window(), failure);
  };
  if (std::optional<Index> index = ReadViewIndex(state.directory, selector)) {
    state.index = std::move(*index);
    StartHeaderLoad(state);
    LoadSortSettings(state);
    SortMessages(state);
    LoadReadFlags(state);
  }
  state.headersReady.Wait();
  listModel_ = std::make_unique<MessageListModel>(state, nullptr);
  listModel_->Rebuild();
  listPane_->Show(listModel_.get(), &state);
  header_->Field(MessageHeaderPanel::HeaderField::ReadMark)
      ->setVisible(selector != kRepliesSelector && selector != kBookmarksSelector);
  if (IndexCount(state.index) > 0) {
    const std::optional<std::uint16_t> found =
        foundBlock_ ? MessageOfBlock(state, *foundBlock_) : std::nullopt;
    ShowMessage(found ? *found : OrderToIndex(state, StartPosition(state)));
  } else {
    text_->clear();
    ShowStatus();
  }
}

void OneWindowView::ShowMessage(std::uint16_t messageIndex) {
  if (!state_) return;
  ReadingState& state = *state_;
  if (!LoadShownMessage(state, messageIndex)) return;
  presenter_->Show(state.text, state.header, state.qwke,
                   MessageShownFields(state, messageIndex).utf8);
  const ShownFields whole = DisplayedMessageFields(state, messageIndex, presenter_->Kludges());
  HeaderDisplay shown = DescribeHeader(state.header, state.text, state.control, &whole);
  DescribeInCharset(shown, presenter_->Charset());
  if (state.selector == kRepliesSelector) {
    header_->Field(MessageHeaderPanel::HeaderField::NumberLabel)
        ->setText(StringText(kConferenceLabelText));
  } else if (state.selector >= 0) {
    header_->Field(MessageHeaderPanel::HeaderField::Conference)
        ->setText(Cp437Display(
            ConferenceLabel(state.control, static_cast<std::uint16_t>(state.selector))));
  }
  header_->ShowHeader(shown, state.selector < 0);
  header_->ShowPosition(state.position, IndexCount(state.index));
  if (const std::optional<std::uint16_t> count = RecordDisplayedMessage(state, messageIndex)) {
    treeModel_->SetReadCount(state.directory, state.selector, *count);
  }
  header_->ShowReadMark(IsRead(state.readFlags, messageIndex) != 0);
  if (listModel_) {
    listModel_->ReadMarkChanged(messageIndex);
    listPane_->SelectMessage(messageIndex);
  }
  ShowStatus();
}

void OneWindowView::ShowStatus() {
  if (!state_ || !listModel_) {
    status_->clear();
    return;
  }
  const ListTotals& totals = listModel_->Totals();
  const std::uint16_t count = IndexCount(state_->index);
  const int shown = count == 0 ? 0 : state_->position + 1;
  status_->setText(
      ViewTitle(*state_) + QStringLiteral("  ") +
      QString::fromLatin1(kStatusFormat).arg(shown).arg(totals.total).arg(totals.unread));
}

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
  if (!main || !state_) return;
  StartNewMessage(*main, state_->directory, state_->control, NewMessageConference(*state_));
}

void OneWindowView::Sort() {
  if (!state_) return;
  SortOptionsDialog dialog(this, state_.get());
  if (dialog.exec() == 1) Resort();
}

void OneWindowView::SortByColumn(int column) {
  if (!state_) return;
  const std::optional<SortKey> key = SortKeyOfColumn(static_cast<ListColumn>(column));
  if (!key) return;
  state_->sort = SortByClickedKey(state_->sort, *key);
  SaveSortInfo(state_->control.bbsId, state_->selector, state_->sort);
  Resort();
}

void OneWindowView::FocusFilter() { Filter()->Focus(); }

void OneWindowView::Resort() {
  const std::uint16_t shown = OrderToIndex(*state_, state_->position);
  SortMessages(*state_);
  listModel_->Rebuild();
  if (IndexCount(state_->index) > 0) ShowMessage(shown);
}

}  // namespace tavro
