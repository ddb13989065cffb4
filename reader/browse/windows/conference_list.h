// The conference list of one BBS: its pseudo-conferences and
// conferences with their read figures; opens the reading windows and keeps
// them in step, handing them to the next list of the BBS when it closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/browse/windows/reading_window_request.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace tavro {

class ConferenceListModel;
class FrameFollower;
class MainWindow;

class ConferenceList : public QWidget,
                       public MessageGate,
                       public Receives<ReadingWindowClosed>,
                       public Receives<ReadCountChanged>,
                       public Receives<StoredRepliesChanged>,
                       public Receives<RepliesPacked>,
                       public Receives<OwnerMoved>,
                       public Receives<CloseBbsWindows>,
                       public Receives<BookmarkAdded>,
                       public Receives<BookmarkRemoved>,
                       public Receives<NextConference>,
                       public Receives<ShowFoundMessage> {
  Q_OBJECT

 public:
  static constexpr int kDefaultSplit = 100;

  // Makes the list of `bbs` as a sub-window of the workspace; the main
  // window then places it (ConferenceListOpened). It opens its reading
  // windows through `openReader`.
  static ConferenceList* Open(MainWindow& main, BbsEntry& bbs, ReadingWindowFactory openReader);

  ConferenceList(BbsEntry& bbs, ReadingWindowFactory openReader);
  ~ConferenceList() override;

  QTreeView* Container() const { return view_; }
  ConferenceListModel* Model() const { return model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // After closing the BbsEntry may be gone; late messages find nothing.
  bool TakesMessages() const override { return !closed_; }
  void On(ReadingWindowClosed& message) override;
  void On(ReadCountChanged& message) override;
  void On(StoredRepliesChanged& message) override;
  void On(RepliesPacked& message) override;
  void On(OwnerMoved& message) override;
  void On(CloseBbsWindows& message) override;
  void On(BookmarkAdded& message) override;
  void On(BookmarkRemoved& message) override;
  void On(NextConference& message) override;
  void On(ShowFoundMessage& message) override;

  void BuildRows();
  void ViewConference();
  bool OpenReader(int position, const char* failureName, std::int32_t startBlock = -1);
  void CloseAll();
  // "~Message": a new message, proposing the selected row's conference.
  void EnterMessage();
  void CloseSoon();
  void ShowContextMenu(const QPoint& at);
  int SelectedPosition() const;
  // Every row's reading window, in list order.
  void ForEachReader(const std::function<void(QWidget*)>& action) const;
  void TellBookmarksWindow(QWidget* window);
  void BookmarksCounted(bool added);
  bool IsThisBbs(const std::string& directory) const;

  BbsEntry* bbs_;
  ReadingWindowFactory openReader_;
  bool closed_ = false;
  FrameFollower* frameFollower_ = nullptr;
  QLabel* sysop_;
  QLabel* software_;
  QTreeView* view_;
  ConferenceListModel* model_;
  QPushButton* viewButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* closeAllButton_ = nullptr;
  QPushButton* messageButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
};

}  // namespace tavro
