// The rows of the BBS list for its details view: "BBS", "Date", "Time",
// "Description", kept in BBS id order. The model owns the BbsEntry records.
#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <vector>

#include "reader/browse/bbs_entry.h"

namespace tavro {

class BbsListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kBbsColumn, kDateColumn, kTimeColumn, kDescriptionColumn, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Replaces every row with `rows`, in list order (ScanBbsDirectories).
  void Reset(std::vector<std::unique_ptr<BbsEntry>> rows);
  // Inserts at its place in the order; returns the row.
  int Insert(std::unique_ptr<BbsEntry> entry);
  // Takes the row out of the list; the caller frees the record.
  std::unique_ptr<BbsEntry> Take(int row);

  BbsEntry* Entry(int row) const;
  // The row of the directory (compared ignoring case), or -1.
  int FindDirectory(const std::string& directory) const;
  int FindEntry(const BbsEntry* entry) const;  // -1 when not listed
  std::vector<const BbsEntry*> Entries() const;

 private:
  std::vector<std::unique_ptr<BbsEntry>> rows_;
};

}  // namespace tavro
