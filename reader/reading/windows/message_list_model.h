// The rows of a message list for its details view: one per message the
// filter leaves, in the reading window's display order. A row is the
// message index alone; its columns are read from the view's headers when
// they are shown, so a list of 65 000 messages costs two bytes a row.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/reading/bookmarks.h"
#include "reader/reading/message_list.h"
#include "reader/reading/reading_state.h"

namespace tavro {

class MessageListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kMarkColumn,
    kBookmarkColumn,
    kNumberColumn,
    kDateColumn,
    kTimeColumn,
    kFromColumn,
    kToColumn,
    kSubjectColumn,
    kColumnCount
  };

  MessageListModel(const ReadingState& state, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Builds the rows again from the view; only after waiting for its
  // headers.
  void Rebuild();
  // Reads the bookmarks again and redraws the images when they changed.
  void RefreshBookmarks();
  // The read mark of the message changed: its row and the totals follow.
  void ReadMarkChanged(std::uint16_t messageIndex);

  // The row of the message, none when it is not listed.
  std::optional<int> RowOfMessage(std::uint16_t messageIndex) const;
  std::optional<std::uint16_t> MessageAt(int row) const;
  const ListTotals& Totals() const { return totals_; }

 private:
  const ReadingState& state_;
  std::vector<std::uint16_t> rows_;      // message indexes
  std::vector<int> rowOf_;               // by message index; -1 when not listed
  std::vector<std::uint16_t> rowDepth_;  // by row: its depth in the thread order
  BookmarkSet bookmarks_;
  ListTotals totals_;
};

}  // namespace tavro
