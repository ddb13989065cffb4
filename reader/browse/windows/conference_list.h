// The conference list of one BBS: its pseudo-conferences and
// conferences with their read figures; opens the reading windows and keeps
// them in step, handing them to the next list of the BBS when it closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "reader/browse/bbs_entry.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace tavro {

class ConferenceListModel;
class MainWindow;

class ConferenceList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultSplit = 100;

  // Makes the list of `bbs` as a sub-window of the workspace; the main
  // window then places it (kPlaceConferenceList).
  static ConferenceList* Open(MainWindow& main, BbsEntry* bbs);

  explicit ConferenceList(BbsEntry* bbs);
  ~ConferenceList() override;

  QTreeView* Container() const { return view_; }
  ConferenceListModel* Model() const { return model_; }

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildRows();
  void ViewConference();
  bool OpenReader(int position, const char* failureName);
  void NextConference(const ConferenceRow* after);
  void CloseAll();
  void CloseSoon();
  void ShowContextMenu(const QPoint& at);
  int SelectedPosition() const;
  // Every row's reading window, in list order.
  void ForEachReader(const std::function<void(QWidget*)>& action) const;
  void BookmarksWindowChanged(QWidget* window);
  std::intptr_t HandleMessage(int message, std::uintptr_t first, std::uintptr_t second);
  bool IsThisBbs(std::uintptr_t directoryParameter) const;

  BbsEntry* bbs_;
  bool closed_ = false;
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
