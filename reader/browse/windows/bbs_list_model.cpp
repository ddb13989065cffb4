/*
 * Feeds the BBS list's view from a vector of owned records kept in BbsRowBefore order. The view
 * pulls its text through data() and headerData(); changes go through Reset, Insert and Take, which
 * wrap each edit of the vector in the begin/end calls Qt needs to keep selections and persistent
 * indexes right. The Find methods turn a directory or a record's address into a row number, which
 * holds only until the next change to the rows.
 */
#include "reader/browse/windows/bbs_list_model.h"

#include <algorithm>
#include <strings.h>

#include "reader/browse/bbs_list_rows.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {}  // namespace

// A valid parent is a row of this flat table and has no children; returning the full count there
// would make a tree view offer every row as expandable.
int BbsListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BbsListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

// Entry() yields null for a row out of range, including the -1 of an invalid index, so such
// requests end as an empty QVariant.
QVariant BbsListModel::data(const QModelIndex& index, int role) const {
  const BbsEntry* entry = Entry(index.row());
  if (!entry || role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case kBbsColumn:
      return Cp437Display(entry->control.bbsId);
    case kDateColumn:
      return Cp437Display(entry->control.packetDate);
    case kTimeColumn:
      return Cp437Display(BbsRowTime(entry->control));
    case kDescriptionColumn:
      return Cp437Display(entry->control.bbsName);
    default:
      return QVariant();
  }
}

QVariant BbsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    const bool centred = section == kDateColumn || section == kTimeColumn;
    return QVariant::fromValue(
        Qt::Alignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case kBbsColumn:
      return QStringLiteral("BBS");
    case kDateColumn:
      return QStringLiteral("Date");
    case kTimeColumn:
      return QStringLiteral("Time");
    case kDescriptionColumn:
      return QStringLiteral("Description");
    default:
      return QVariant();
  }
}

// The rows are taken as they come, without sorting. Insert searches by halves, so rows handed over
// out of order would make later insertions land in the wrong place.
void BbsListModel::Reset(std::vector<std::unique_ptr<BbsEntry>> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// upper_bound puts a new record after those that compare equal: with ids A, B, B, D, another B
// goes in at row 3. The row number is worked out first because beginInsertRows must announce it
// before the vector changes.
int BbsListModel::Insert(std::unique_ptr<BbsEntry> entry) {
  const auto place =
      std::upper_bound(rows_.begin(), rows_.end(), entry,
                       [](const auto& a, const auto& b) { return BbsRowBefore(*a, *b); });
  const int row = static_cast<int>(place - rows_.begin());
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(place, std::move(entry));
  endInsertRows();
  return row;
}

// The record is moved out before its slot is erased, so it keeps its address and lives on with the
// caller. A row out of range gives null and signals nothing.
std::unique_ptr<BbsEntry> BbsListModel::Take(int row) {
  if (row < 0 || row >= rowCount()) return nullptr;
  beginRemoveRows(QModelIndex(), row, row);
  std::unique_ptr<BbsEntry> entry = std::move(rows_[static_cast<std::size_t>(row)]);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  return entry;
}

BbsEntry* BbsListModel::Entry(int row) const {
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].get() : nullptr;
}

int BbsListModel::FindDirectory(const std::string& directory) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (strcasecmp(rows_[row]->directory.c_str(), directory.c_str()) == 0) return int(row);
  }
  return -1;
}

int BbsListModel::FindEntry(const BbsEntry* entry) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].get() == entry) return int(row);
  }
  return -1;
}

// The pointers are borrowed: each is good only while its record stays alive.
std::vector<const BbsEntry*> BbsListModel::Entries() const {
  std::vector<const BbsEntry*> entries;
  for (const auto& row : rows_) entries.push_back(row.get());
  return entries;
}

}  // namespace tavro
