#include "reader/reading/windows/message_list_model.h"

#include <algorithm>

#include "reader/platform/cp437.h"
#include "reader/reading/sort_order.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

// What the bookmark column shows, as the reading window's bookmark button.
const char* const kBookmarkImage = "\u2605";

// A thread's replies are indented by this many spaces per level, down to
// the deepest level shown.
constexpr int kIndentPerLevel = 3;
constexpr std::uint16_t kDeepestIndent = 12;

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

}  // namespace

MessageListModel::MessageListModel(const ReadingState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  const std::optional<std::uint16_t> message = MessageAt(index.row());
  if (!message || index.column() < 0 || index.column() >= kColumnCount) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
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
    const std::uint16_t depth =
        std::min(rowDepth_[static_cast<std::size_t>(index.row())], kDeepestIndent);
    text.prepend(QString(depth * kIndentPerLevel, QLatin1Char(' ')));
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
  rowOf_.assign(state_.headers.size(), -1);
  for (std::size_t row = 0; row < rows_.size(); ++row) rowOf_[rows_[row]] = static_cast<int>(row);
  // The thread order gives each display position its depth in the thread.
  rowDepth_.assign(rows_.size(), 0);
  if (!state_.threadDepth.empty()) {
    std::vector<std::uint16_t> depthOf(rowOf_.size(), 0);
    for (std::size_t position = 0; position < state_.threadDepth.size(); ++position) {
      const std::uint16_t shown = OrderToIndex(state_, static_cast<std::uint16_t>(position));
      if (shown < depthOf.size()) depthOf[shown] = state_.threadDepth[position];
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) rowDepth_[row] = depthOf[rows_[row]];
  }
  bookmarks_.Refresh(state_.directory);
  totals_ = CountListed(state_, rows_);
  endResetModel();
}

void MessageListModel::RefreshBookmarks() {
  if (!bookmarks_.Refresh(state_.directory) || rows_.empty()) return;
  const int last = static_cast<int>(rows_.size()) - 1;
  emit dataChanged(index(0, kBookmarkColumn), index(last, kBookmarkColumn), {Qt::DisplayRole});
}

void MessageListModel::ReadMarkChanged(std::uint16_t messageIndex) {
  totals_ = CountListed(state_, rows_);
  if (const std::optional<int> row = RowOfMessage(messageIndex)) {
    emit dataChanged(index(*row, kMarkColumn), index(*row, kMarkColumn), {Qt::DisplayRole});
  }
}

std::optional<int> MessageListModel::RowOfMessage(std::uint16_t messageIndex) const {
  if (messageIndex >= rowOf_.size() || rowOf_[messageIndex] < 0) return std::nullopt;
  return rowOf_[messageIndex];
}

std::optional<std::uint16_t> MessageListModel::MessageAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
  return rows_[static_cast<std::size_t>(row)];
}

}  // namespace tavro
