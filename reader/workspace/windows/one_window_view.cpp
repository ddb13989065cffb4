#include "reader/workspace/windows/one_window_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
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
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/workspace/layout_settings.h"
#include "reader/workspace/windows/filter_field.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/message_list_pane.h"
#include "reader/workspace/windows/search_field.h"
#include "reader/workspace/windows/workspace_menus.h"

namespace tavro {
namespace {

// The first sizes of a layout that has none saved: the tree, the right
// side; the list, the message.
const QList<int> kFirstOuterSizes = {260, 740};
const QList<int> kFirstRightSizes = {280, 440};

const char* const kStatusFormat = "%1 of %2, %3 unread";

}  // namespace

OneWindowView::OneWindowView(QWidget* area) : QWidget(area) {
  setObjectName(QStringLiteral("oneWindowView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("workspaceToolBar"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
  header_->hide();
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

  menus_ = std::make_unique<WorkspaceMenus>(*this);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FolderChosen(current); });
  for (QWidget* watched :
       {static_cast<QWidget*>(tree_), static_cast<QWidget*>(list_), static_cast<QWidget*>(text_)}) {
    watched->installEventFilter(this);
  }
  area->installEventFilter(this);
  setGeometry(area->rect());
  FollowLook(
      this, [this] { ApplyMessageColors(text_); },
      [this] {
        ApplyMessageFont(text_);
        ApplyListFont(tree_);
        ApplyListFont(list_);
      });
}

OneWindowView::~OneWindowView() {
  SaveViewState();
  CloseView();
}

void OneWindowView::SaveViewState() const {
  if (state_) SaveReadFlags(*state_);
  LayoutSettings settings = LoadLayoutSettings();
  settings.splitSizes = SplitSizes();
  if (state_) settings.view = LayoutView{state_->directory, state_->selector};
  SaveLayoutSettings(settings);
}

void OneWindowView::On(DesktopSessionEnding&) { SaveViewState(); }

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
  if (event->type() == QEvent::KeyPress) {
    return menus_->RunKey(*static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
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

void OneWindowView::On(StoredRepliesChanged&) {
  treeModel_->Recount(kRepliesSelector);
  // The replies view shown lists its replies again, where it was; one that
  // let go for packing comes back. Later: the sender (Edit again, Delete)
  // still works on the view's state.
  QTimer::singleShot(0, this, &OneWindowView::ShowRepliesAgain);
}

void OneWindowView::ShowRepliesAgain() {
  // A question of Edit again or Delete may be open on the view's state.
  if (stateInUse_) {
    repliesChanged_ = true;
    return;
  }
  repliesChanged_ = false;
  if (state_ && state_->selector == kRepliesSelector) {
    ReopenAtPosition(kRepliesSelector);
  } else if (!state_) {
    FolderChosen(tree_->currentIndex());
  }
}

void OneWindowView::On(RepliesPacked& message) {
  if (state_ && state_->selector == kRepliesSelector) LeaveDirectory(message.directory);
}

void OneWindowView::ReopenAtPosition(ConferenceSelector selector) {
  if (!state_) return;
  const std::uint16_t position = state_->position;
  const QModelIndex row = treeModel_->IndexOf(state_->directory, selector);
  if (const BbsEntry* bbs = treeModel_->BbsAt(row)) {
    OpenView(*bbs, selector);
    const std::uint16_t count = IndexCount(state_->index);
    if (count > 0) ShowMessage(OrderToIndex(*state_, std::min<std::uint16_t>(position, count - 1)));
  }
}

void OneWindowView::On(ShowFoundMessage& message) {
  foundBlock_ = message.block;
  ShowView(message.directory, message.conference);
  foundBlock_.reset();
  const bool opened =
      state_ && state_->directory == message.directory && state_->selector == message.conference;
  const auto found = opened ? MessageOfBlock(*state_, message.block) : std::nullopt;
  if (found && *found != OrderToIndex(*state_, state_->position)) ShowMessage(*found);
  message.shown = found.has_value();
}

const BbsEntry* OneWindowView::CurrentBbs() const {
  return treeModel_->BbsAt(tree_->currentIndex());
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
    state.headersReady.Wait();
  }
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
  const HeaderDisplay shown = PresentShownMessage(state, messageIndex, *presenter_);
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
  menus_->FollowView();
  // Without a message the panel would show the texts it is measured by.
  header_->setVisible(state_ && IndexCount(state_->index) > 0);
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

}  // namespace tavro
