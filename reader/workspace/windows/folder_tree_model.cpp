#include "reader/workspace/windows/folder_tree_model.h"

#include <QFont>

#include "reader/browse/bbs_list_rows.h"
#include "reader/settings/settings_io.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

// A BBS row's internal id; a conference row's is its BBS row plus one.
constexpr quintptr kBbsRowId = 0;

const char* const kNameTitle = "Folder";
const char* const kTotalTitle = "Total";
const char* const kUnreadTitle = "Unread";

std::uint32_t UnreadOf(const ConferenceRow& row) {
  return row.read >= row.total ? 0 : row.total - row.read;
}

}  // namespace

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void FolderTreeModel::Reload() {
  beginResetModel();
  folders_.clear();
  for (std::unique_ptr<BbsEntry>& bbs : ScanBbsDirectories()) {
    Folder folder;
    folder.views = BuildConferenceRows(bbs->directory, bbs->control,
                                       Options().preferences.showOnlyActive, nullptr);
    folder.bbs = std::move(bbs);
    folders_.push_back(std::move(folder));
  }
  endResetModel();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount) return QModelIndex();
  if (!parent.isValid()) {
    return static_cast<std::size_t>(row) < folders_.size() ? createIndex(row, column, kBbsRowId)
                                                           : QModelIndex();
  }
  if (parent.internalId() != kBbsRowId || parent.column() != 0) return QModelIndex();
  const std::size_t bbsRow = static_cast<std::size_t>(parent.row());
  if (bbsRow >= folders_.size() ||
      static_cast<std::size_t>(row) >= folders_[bbsRow].views.rows.size()) {
    return QModelIndex();
  }
  return createIndex(row, column, static_cast<quintptr>(bbsRow + 1));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kBbsRowId) return QModelIndex();
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kBbsRowId);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(folders_.size());
  if (parent.internalId() != kBbsRowId || parent.column() != 0) return 0;
  const std::size_t bbsRow = static_cast<std::size_t>(parent.row());
  return bbsRow < folders_.size() ? static_cast<int>(folders_[bbsRow].views.rows.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return kColumnCount; }

const BbsEntry* FolderTreeModel::BbsAt(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  const std::size_t bbsRow = index.internalId() == kBbsRowId
                                 ? static_cast<std::size_t>(index.row())
                                 : static_cast<std::size_t>(index.internalId() - 1);
  return bbsRow < folders_.size() ? folders_[bbsRow].bbs.get() : nullptr;
}

const ConferenceRow* FolderTreeModel::RowAt(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kBbsRowId) return nullptr;
  const std::size_t bbsRow = static_cast<std::size_t>(index.internalId() - 1);
  const std::size_t row = static_cast<std::size_t>(index.row());
  if (bbsRow >= folders_.size() || row >= folders_[bbsRow].views.rows.size()) return nullptr;
  return folders_[bbsRow].views.rows[row].get();
}

std::optional<ConferenceSelector> FolderTreeModel::SelectorAt(const QModelIndex& index) const {
  const ConferenceRow* row = RowAt(index);
  if (!row) return std::nullopt;
  return row->selector;
}

QModelIndex FolderTreeModel::IndexOf(const std::string& directory,
                                     ConferenceSelector selector) const {
  for (std::size_t bbsRow = 0; bbsRow < folders_.size(); ++bbsRow) {
    if (folders_[bbsRow].bbs->directory != directory) continue;
    const auto& rows = folders_[bbsRow].views.rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (rows[row]->selector == selector) {
        return createIndex(static_cast<int>(row), 0, static_cast<quintptr>(bbsRow + 1));
      }
    }
  }
  return QModelIndex();
}

void FolderTreeModel::SetReadCount(const std::string& directory, ConferenceSelector selector,
                                   std::uint32_t read) {
  const QModelIndex found = IndexOf(directory, selector);
  if (!found.isValid()) return;
  const std::size_t bbsRow = static_cast<std::size_t>(found.internalId() - 1);
  ConferenceRow& row = *folders_[bbsRow].views.rows[static_cast<std::size_t>(found.row())];
  SetRowRead(row, read, RecountRow(directory, row));
  emit dataChanged(found, found.siblingAtColumn(kUnreadColumn));
}

void FolderTreeModel::Recount(ConferenceSelector selector) {
  for (const Folder& folder : folders_) {
    const QModelIndex found = IndexOf(folder.bbs->directory, selector);
    if (!found.isValid()) continue;
    ConferenceRow& row = *folder.views.rows[static_cast<std::size_t>(found.row())];
    const std::uint32_t total = RecountRow(folder.bbs->directory, row);
    if (total == row.total) continue;
    row.total = total;
    emit dataChanged(found, found.siblingAtColumn(kUnreadColumn));
  }
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const ConferenceRow* row = RowAt(index);
  if (!row) {
    const BbsEntry* bbs = BbsAt(index);
    if (!bbs) return QVariant();
    if (role == Qt::DisplayRole && index.column() == kNameColumn) {
      return Cp437Display(bbs->control.bbsId);
    }
    if (role == Qt::ToolTipRole) {
      return Cp437Display(bbs->control.bbsName + " " + bbs->control.packetDate);
    }
    return QVariant();
  }
  const std::uint32_t unread = UnreadOf(*row);
  if (role == Qt::FontRole && unread > 0 && row->selector != kRepliesSelector) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role == Qt::TextAlignmentRole && index.column() != kNameColumn) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case kNameColumn:
      return Cp437Display(row->name);
    case kTotalColumn:
      return static_cast<qulonglong>(row->total);
    case kUnreadColumn:
      return row->selector == kRepliesSelector ? QVariant() : QVariant(qulonglong(unread));
    default:
      return QVariant();
  }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case kNameColumn:
      return QString::fromLatin1(kNameTitle);
    case kTotalColumn:
      return QString::fromLatin1(kTotalTitle);
    case kUnreadColumn:
      return QString::fromLatin1(kUnreadTitle);
    default:
      return QVariant();
  }
}

}  // namespace tavro
