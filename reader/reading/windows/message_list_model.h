// The rows of a message list for its details view: one per message the
// filter leaves, in the reading window's display order. In the thread
// order each reply is a child of the row it answers (the nearest listed
// one, when the filter hides what it answers), so the tree view indents it
// and draws the thread's lines; every other order is flat. A row is the
// message index alone; its columns are read from the view's headers when
// they are shown, so a list of 65 000 messages costs a few bytes a row.
#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/reading/bookmarks.h"
#include "reader/reading/message_list.h"
#include "reader/reading/reading_state.h"

class QTreeView;

namespace tavro {

class MessageListModel : public QAbstractItemModel {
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

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Builds the rows again from the view; only after waiting for its
  // headers.
  void Rebuild();
  // Reads the bookmarks again and redraws the images when they changed.
  void RefreshBookmarks();
  // The read mark of the message changed: its row, the thread it is
  // collapsed in and the totals follow.
  void ReadMarkChanged(std::uint16_t messageIndex);
  // The view folded the row's replies away or opened them: a folded
  // thread's first row tells how many of its messages are unread.
  void SetCollapsed(const QModelIndex& row, bool collapsed);
  // The view opened every thread at once (it tells of no row then).
  void OpenedEveryThread();

  // Whether some row has replies under it (the thread order).
  bool HasThreads() const { return hasThreads_; }
  // The row of the message in `column`; invalid when it is not listed.
  QModelIndex IndexOfMessage(std::uint16_t messageIndex, int column = 0) const;
  std::optional<std::uint16_t> MessageAt(const QModelIndex& row) const;
  // The row's message is not read yet; never in the replies view.
  bool IsUnread(const QModelIndex& row) const;
  // The unread messages of the row's thread while its replies are folded
  // away; 0 while they show.
  std::uint32_t FoldedUnread(const QModelIndex& row) const;
  const ListTotals& Totals() const { return totals_; }

 private:
  // Every row's cell of the column is to be drawn again.
  void ColumnChanged(int column);
  bool Unread(std::uint16_t messageIndex) const;
  // The unread messages of the row's thread: the row and every reply under
  // it.
  std::uint32_t UnreadInThread(std::size_t node) const;

  // Rows are numbered in display order ("nodes"); a node's replies follow
  // it, so its thread is the nodes from it up to threadEnd_.
  const ReadingState& state_;
  std::vector<std::uint16_t> rows_;         // by node: message index
  std::vector<int> nodeOf_;                 // by message index; -1 when not listed
  std::vector<int> parentOf_;               // by node; -1 for a thread's first row
  std::vector<int> rowInParent_;            // by node
  std::vector<int> firstChild_;             // by node, and the top level last: into children_
  std::vector<int> children_;               // nodes, grouped by parent
  std::vector<int> threadEnd_;              // by node: one past its last reply
  std::vector<std::uint8_t> parentMissing_;  // by node
  std::vector<std::uint8_t> collapsed_;      // by node
  bool hasThreads_ = false;
  BookmarkSet bookmarks_;
  ListTotals totals_;
};

// Shows the model's threads in `view`: thread lines and every thread open
// after each rebuild; `collapsible` lets the user fold threads (Left and
// Right, and `*` opens every one), and folded threads show their unread
// count. Call after setting the model on the view.
void ShowThreads(QTreeView& view, MessageListModel& model, bool collapsible);

}  // namespace tavro
