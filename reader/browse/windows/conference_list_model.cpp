#include "reader/browse/windows/conference_list_model.h"

#include "reader/platform/cp437.h"

namespace tavro {

int ConferenceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ConferenceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ConferenceListModel::data(const QModelIndex& index, int role) const {
  const ConferenceRow* row = Row(index.row());
  if (!row) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    const bool right = index.column() != kConferenceColumn;
    return QVariant::fromValue(
        Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case kConferenceColumn:
      return QString::fromStdString(Cp437ToUtf8(row->name));
    case kReadColumn:
      return QVariant::fromValue(row->read);
    case kTotalColumn:
      return QVariant::fromValue(row->total);
    case kPercentColumn:
      return QString::fromStdString(row->percent);
    default:
      return QVariant();
  }
}

QVariant ConferenceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (section == kReadColumn || section == kTotalColumn) alignment = Qt::AlignRight;
    if (section == kPercentColumn) alignment = Qt::AlignHCenter;
    return QVariant::fromValue(alignment | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case kConferenceColumn:
      return QStringLiteral("Conference");
    case kReadColumn:
      return QStringLiteral("Read");
    case kTotalColumn:
      return QStringLiteral("Total");
    case kPercentColumn:
      return QStringLiteral("% Read");
    default:
      return QVariant();
  }
}

void ConferenceListModel::SetRows(std::vector<std::unique_ptr<ConferenceRow>> rows,
                                  std::vector<QPointer<QWidget>> readers) {
  beginResetModel();
  rows_ = std::move(rows);
  readers_ = std::move(readers);
  readers_.resize(rows_.size());
  endResetModel();
}

ConferenceRow* ConferenceListModel::Row(int position) const {
  return position >= 0 && position < rowCount() ? rows_[std::size_t(position)].get() : nullptr;
}

int ConferenceListModel::PositionOfReader(const QWidget* reader) const {
  if (!reader) return -1;
  for (std::size_t i = 0; i < readers_.size(); ++i) {
    if (readers_[i] == reader) return int(i);
  }
  return -1;
}

int ConferenceListModel::PositionOfSelector(ConferenceSelector selector) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->selector == selector) return int(i);
  }
  return -1;
}

QWidget* ConferenceListModel::Reader(int position) const {
  return position >= 0 && position < rowCount() ? readers_[std::size_t(position)].data() : nullptr;
}

void ConferenceListModel::SetReader(int position, QWidget* reader) {
  if (position >= 0 && position < rowCount()) readers_[std::size_t(position)] = reader;
}

void ConferenceListModel::RowChanged(int position) {
  if (position < 0 || position >= rowCount()) return;
  emit dataChanged(index(position, 0), index(position, kColumnCount - 1));
}

}  // namespace tavro
