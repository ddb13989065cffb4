// The folder tree of the one-window layout: every BBS of the home, and
// under each the rows its conference list shows (bookmarks, replies,
// personal messages, then the conferences), with their totals and how many
// of them are unread.
#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/conference_rows.h"

namespace tavro {

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn, kTotalColumn, kUnreadColumn, kColumnCount };

  explicit FolderTreeModel(QObject* parent);

  // Scans the home's BBS directories again and counts their views.
  void Reload();

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The BBS of a row of either level; null for an invalid index.
  const BbsEntry* BbsAt(const QModelIndex& index) const;
  // The view of a conference row; none for a BBS row.
  std::optional<ConferenceSelector> SelectorAt(const QModelIndex& index) const;
  // The row of the view, column 0; invalid when the tree holds none.
  QModelIndex IndexOf(const std::string& directory, ConferenceSelector selector) const;
  // The view's row counts its read messages again.
  void SetReadCount(const std::string& directory, ConferenceSelector selector, std::uint32_t read);
  // The rows of `selector` (the replies or the bookmarks) count their BBS's
  // records again.
  void Recount(ConferenceSelector selector);

 private:
  struct Folder {
    std::unique_ptr<BbsEntry> bbs;
    ConferenceRows views;
  };
  const ConferenceRow* RowAt(const QModelIndex& index) const;

  std::vector<Folder> folders_;
};

}  // namespace tavro
