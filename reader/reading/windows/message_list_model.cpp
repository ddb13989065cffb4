#include "reader/reading/windows/message_list_model.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "reader/platform/cp437.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/sort_order.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

// What the bookmark column shows, as the reading window's bookmark button.
const char* const kBookmarkImage = "\u2605";
// Before the subject of a message that answers one not in the packet.
const char* const kParentMissingMark = "\u2026 ";
const char* const kParentMissingTip = "It answers a message that is not in this packet.";
// After the subject of a folded thread's first row.
const char* const kFoldedUnreadFormat = "  (%1 unread)";

StringId TitleOf(int section) {
  switch (section) {
    case MessageListModel::kNumberColumn:
      return kListNumberTitle;
    case MessageListModel::kDateColumn:
      return kListDateTitle;
    case MessageListModel::kTimeColumn:
      return kListTimeTitle;
    case MessageListModel::kFromColumn:
      return kListFromTitle;
    case MessageListModel::kToColumn:
      return kListToTitle;
    case MessageListModel::kSubjectColumn:
      return kListSubjectTitle;
    default:
      return kStringCount;  // the blank titles
  }
}

// `*` opens every thread of the list, not only the current row's replies.
class OpenEveryThread : public QObject {
 public:
  OpenEveryThread(QTreeView& view, MessageListModel& model)
      : QObject(&model), view_(view), model_(model) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk) {
      view_.expandAll();
      model_.OpenedEveryThread();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeView& view_;
  MessageListModel& model_;
};

}  // namespace

MessageListModel::MessageListModel(const ReadingState& state, QObject* parent)
    : QAbstractItemModel(parent), state_(state) {
  firstChild_.assign(2, 0);
}

QModelIndex MessageListModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= kColumnCount || row < 0) return QModelIndex();
  const std::size_t slot =
      parent.isValid() ? static_cast<std::size_t>(parent.internalId()) : rows_.size();
  if (parent.isValid() && (parent.column() != 0 || slot >= rows_.size())) return QModelIndex();
  const int first = firstChild_[slot];
  if (row >= firstChild_[slot + 1] - first) return QModelIndex();
  return createIndex(row, column, static_cast<quintptr>(children_[first + row]));
}

QModelIndex MessageListModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return QModelIndex();
  const auto node = static_cast<std::size_t>(child.internalId());
  if (node >= rows_.size() || parentOf_[node] < 0) return QModelIndex();
  const int up = parentOf_[node];
  return createIndex(rowInParent_[up], 0, static_cast<quintptr>(up));
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return firstChild_[rows_.size() + 1] - firstChild_[rows_.size()];
  const auto node = static_cast<std::size_t>(parent.internalId());
  if (parent.column() != 0 || node >= rows_.size()) return 0;
  return firstChild_[node + 1] - firstChild_[node];
}

int MessageListModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  const std::optional<std::uint16_t> message = MessageAt(index);
  if (!message) return QVariant();
  const auto node = static_cast<std::size_t>(index.internalId());
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  if (role == Qt::ToolTipRole && index.column() == kSubjectColumn && parentMissing_[node]) {
    return QString::fromLatin1(kParentMissingTip);
  }
  if (role != Qt::DisplayRole) return QVariant();
  if (index.column() == kBookmarkColumn) {
    const bool marked =
        *message < state_.index.size() && bookmarks_.Contains(state_.index[*message].block);
    return marked ? QString::fromUtf8(kBookmarkImage) : QString();
  }
  const ListCellText cell = ListCell(state_, *message, static_cast<ListColumn>(index.column()));
  QString text = QString::fromStdString(cell.utf8 ? cell.text : Cp437ToUtf8(cell.text));
  if (index.column() == kSubjectColumn) {
    if (parentMissing_[node]) text.prepend(QString::fromUtf8(kParentMissingMark));
    if (const std::uint32_t unread = FoldedUnread(index)) {
      text += QString::fromLatin1(kFoldedUnreadFormat).arg(unread);
    }
  }
  return text;
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return QVariant();
  const StringId title = TitleOf(section);
  return title == kStringCount ? QStringLiteral(" ") : StringText(title);
}

void MessageListModel::Rebuild() {
  beginResetModel();
  rows_ = ListedMessages(state_);
  const std::size_t count = rows_.size();
  std::size_t messages = state_.headers.size();
  for (const std::uint16_t m : rows_) messages = std::max<std::size_t>(messages, m + 1u);
  nodeOf_.assign(messages, -1);
  for (std::size_t node = 0; node < count; ++node) nodeOf_[rows_[node]] = static_cast<int>(node);

  // The thread order gives each display position its depth and whether
  // what it answers is missing.
  std::vector<std::uint16_t> depthOf(messages, 0);
  std::vector<std::uint8_t> missingOf(messages, 0);
  for (std::size_t position = 0; position < state_.threadDepth.size(); ++position) {
    const std::uint16_t shown = OrderToIndex(state_, static_cast<std::uint16_t>(position));
    if (shown >= messages) continue;
    depthOf[shown] = state_.threadDepth[position];
    if (position < state_.threadParentMissing.size()) {
      missingOf[shown] = state_.threadParentMissing[position];
    }
  }

  // Each row's parent is the nearest row before it that is less deep: the
  // message it answers, or the nearest listed message above that one.
  parentOf_.assign(count, -1);
  rowInParent_.assign(count, 0);
  threadEnd_.assign(count, static_cast<int>(count));
  parentMissing_.assign(count, 0);
  collapsed_.assign(count, 0);
  std::vector<int> childCount(count + 1, 0);  // by node, the top level last
  std::vector<std::pair<int, std::uint16_t>> open;  // (node, depth) of the rows above
  hasThreads_ = false;
  for (std::size_t node = 0; node < count; ++node) {
    const std::uint16_t depth = depthOf[rows_[node]];
    parentMissing_[node] = missingOf[rows_[node]];
    while (!open.empty() && open.back().second >= depth) {
      threadEnd_[open.back().first] = static_cast<int>(node);
      open.pop_back();
    }
    const int up = open.empty() ? -1 : open.back().first;
    parentOf_[node] = up;
    const std::size_t slot = up < 0 ? count : static_cast<std::size_t>(up);
    rowInParent_[node] = childCount[slot]++;
    hasThreads_ = hasThreads_ || up >= 0;
    open.emplace_back(static_cast<int>(node), depth);
  }
  firstChild_.assign(count + 2, 0);
  for (std::size_t slot = 0; slot <= count; ++slot) {
    firstChild_[slot + 1] = firstChild_[slot] + childCount[slot];
  }
  children_.assign(count, 0);
  for (std::size_t node = 0; node < count; ++node) {
    const int up = parentOf_[node];
    const std::size_t slot = up < 0 ? count : static_cast<std::size_t>(up);
    children_[firstChild_[slot] + rowInParent_[node]] = static_cast<int>(node);
  }

  bookmarks_.Refresh(state_.directory);
  totals_ = CountListed(state_, rows_);
  endResetModel();
}

void MessageListModel::RefreshBookmarks() {
  if (bookmarks_.Refresh(state_.directory)) ColumnChanged(kBookmarkColumn);
}

void MessageListModel::OpenedEveryThread() {
  std::fill(collapsed_.begin(), collapsed_.end(), 0);
  ColumnChanged(kSubjectColumn);
}

void MessageListModel::ColumnChanged(int column) {
  // Every row, each level of the threads.
  for (std::size_t slot = 0; slot <= rows_.size(); ++slot) {
    const int rows = firstChild_[slot + 1] - firstChild_[slot];
    if (rows == 0) continue;
    const QModelIndex parent =
        slot == rows_.size() ? QModelIndex()
                             : createIndex(rowInParent_[slot], 0, static_cast<quintptr>(slot));
    emit dataChanged(index(0, column, parent), index(rows - 1, column, parent), {Qt::DisplayRole});
  }
}

void MessageListModel::ReadMarkChanged(std::uint16_t messageIndex) {
  totals_ = CountListed(state_, rows_);
  const QModelIndex row = IndexOfMessage(messageIndex);
  if (!row.isValid()) return;
  emit dataChanged(row, row.siblingAtColumn(kColumnCount - 1), {Qt::DisplayRole});
  for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) {
    if (collapsed_[static_cast<std::size_t>(up.internalId())]) {
      const QModelIndex subject = up.siblingAtColumn(kSubjectColumn);
      emit dataChanged(subject, subject, {Qt::DisplayRole});
    }
  }
}

void MessageListModel::SetCollapsed(const QModelIndex& row, bool collapsed) {
  if (!MessageAt(row)) return;
  collapsed_[static_cast<std::size_t>(row.internalId())] = collapsed ? 1 : 0;
  const QModelIndex subject = row.siblingAtColumn(kSubjectColumn);
  emit dataChanged(subject, subject, {Qt::DisplayRole});
}

QModelIndex MessageListModel::IndexOfMessage(std::uint16_t messageIndex, int column) const {
  if (messageIndex >= nodeOf_.size() || nodeOf_[messageIndex] < 0) return QModelIndex();
  const int node = nodeOf_[messageIndex];
  return createIndex(rowInParent_[node], column, static_cast<quintptr>(node));
}

std::optional<std::uint16_t> MessageListModel::MessageAt(const QModelIndex& row) const {
  if (!row.isValid() || row.model() != this) return std::nullopt;
  const auto node = static_cast<std::size_t>(row.internalId());
  if (node >= rows_.size()) return std::nullopt;
  return rows_[node];
}

bool MessageListModel::Unread(std::uint16_t messageIndex) const {
  return state_.selector != kRepliesSelector && IsRead(state_.readFlags, messageIndex) == 0;
}

bool MessageListModel::IsUnread(const QModelIndex& row) const {
  const std::optional<std::uint16_t> message = MessageAt(row);
  return message && Unread(*message);
}

std::uint32_t MessageListModel::FoldedUnread(const QModelIndex& row) const {
  if (!MessageAt(row)) return 0;
  const auto node = static_cast<std::size_t>(row.internalId());
  return collapsed_[node] ? UnreadInThread(node) : 0;
}

std::uint32_t MessageListModel::UnreadInThread(std::size_t node) const {
  std::uint32_t unread = 0;
  for (std::size_t n = node; n < static_cast<std::size_t>(threadEnd_[node]); ++n) {
    if (Unread(rows_[n])) ++unread;
  }
  return unread;
}

void ShowThreads(QTreeView& view, MessageListModel& model, bool collapsible) {
  view.setItemsExpandable(collapsible);
  const auto open = [&view, &model] {
    view.setRootIsDecorated(model.HasThreads());
    // Laying out every row at once costs a flat list more than it shows.
    if (model.HasThreads()) view.expandAll();
  };
  open();
  QObject::connect(&model, &QAbstractItemModel::modelReset, &view, open);
  if (!collapsible) return;
  QObject::connect(&view, &QTreeView::collapsed, &model,
                   [&model](const QModelIndex& row) { model.SetCollapsed(row, true); });
  QObject::connect(&view, &QTreeView::expanded, &model,
                   [&model](const QModelIndex& row) { model.SetCollapsed(row, false); });
  // One for each model the view shows; it goes with the model.
  view.installEventFilter(new OpenEveryThread(view, model));
}

}  // namespace tavro
