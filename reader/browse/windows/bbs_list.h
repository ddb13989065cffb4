// The BBS list: one row per unpacked BBS below the reader's
// current directory, and the commands that act on a whole BBS. It lives
// inside the workspace from start-up until the main window closes.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "reader/browse/windows/browse_messages.h"
#include "reader/browse/windows/reading_window_request.h"
#include "reader/shell/placement_rules.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/unpack/windows/unpack_messages.h"
#include "reader/widgets/window_messages.h"

class QMenu;
class QPushButton;
class QTreeView;

namespace tavro {

class BbsListModel;
class ConferenceList;
struct BbsEntry;

class BbsList : public QWidget,
                public Receives<ConferenceListClosed>,
                public Receives<StoredRepliesChanged>,
                public Receives<OwnerMoved>,
                public Receives<BbsSnapshotRequest>,
                public Receives<UnpackStarted>,
                public Receives<UnpackEnded>,
                public Receives<UnpackFailed>,
                public Receives<ShowFoundMessage> {
  Q_OBJECT

 public:
  static constexpr int kSplitPosition = 175;

  // The main window's BBS list factory: makes the list as a sub-window; its
  // conference lists open their reading windows through `openReader`.
  static QWidget* Create(MainWindow& main, ReadingWindowFactory openReader);

  explicit BbsList(ReadingWindowFactory openReader);
  ~BbsList() override;

  QTreeView* Container() const { return view_; }
  BbsListModel* Model() const { return model_; }
  int UnpacksInProgress() const { return unpacks_; }
  // Selects the row of the BBS in `directory`; false when the list has none.
  // The commands below act on the selected row, as its buttons do; the
  // one-window layout, which hides the list, runs them on its tree's BBS.
  bool SelectDirectory(const std::string& directory);
  // The selected BBS's conference list, opened or brought forward.
  void Open();
  void DeleteMessages();
  void DeleteBbs();
  // The selected BBS's choice of how its replies are written.
  void AddReplyCharsetMenu(QMenu& menu);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void On(ConferenceListClosed& message) override;
  void On(StoredRepliesChanged& message) override;
  void On(OwnerMoved& message) override;
  void On(BbsSnapshotRequest& message) override;
  void On(UnpackStarted& message) override;
  void On(UnpackEnded& message) override;
  void On(UnpackFailed& message) override;
  void On(ShowFoundMessage& message) override;

  BbsEntry* Selected() const;
  // The BBS's conference list, opened when it is not, brought forward.
  ConferenceList* ShowConferenceList(BbsEntry& bbs);
  // The questions before either delete; true to go on.
  bool ConfirmDelete(const BbsEntry& bbs, bool messagesOnly);
  // Makes the button run a main-menu command, enabled while the command is.
  void ForwardToMainCommand(QPushButton* button, MainCommand command);
  void ShowContextMenu(const QPoint& at);
  void UnpackDone();
  void AddBbs(const std::string& directory);
  // Closes the row's conference list and frees its record; returns the
  // rows left.
  int RemoveRow(int row);
  void RowsChanged();
  void UpdateTitle();

  ReadingWindowFactory openReader_;
  QTreeView* view_;
  BbsListModel* model_;
  QPushButton* openButton_ = nullptr;
  QPushButton* deleteMessagesButton_ = nullptr;
  QPushButton* deleteBbsButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* packButton_ = nullptr;
  QPushButton* unpackButton_ = nullptr;
  int unpacks_ = 0;
  RelativePlacement placement_;
};

}  // namespace tavro
