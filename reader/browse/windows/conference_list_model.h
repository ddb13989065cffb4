// The rows of a conference list for its details view: "Conference",
// "Read", "Total", "% Read", unsorted. Besides its columns each row keeps
// its reading window.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "reader/browse/conference_rows.h"

namespace tavro {

class ConferenceListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kConferenceColumn, kReadColumn, kTotalColumn, kPercentColumn, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Takes the rows over, in list order, with their reading windows.
  void SetRows(std::vector<std::unique_ptr<ConferenceRow>> rows,
               std::vector<QPointer<QWidget>> readers);

  ConferenceRow* Row(int position) const;
  // The position of the row whose reading window `reader` is; -1 for none.
  int PositionOfReader(const QWidget* reader) const;
  int PositionOfSelector(ConferenceSelector selector) const;
  QWidget* Reader(int position) const;
  void SetReader(int position, QWidget* reader);
  // Redraws the row after its figures changed.
  void RowChanged(int position);

 private:
  std::vector<std::unique_ptr<ConferenceRow>> rows_;
  std::vector<QPointer<QWidget>> readers_;
};

}  // namespace tavro
