// The BBS list: one row per unpacked BBS below the reader's
// current directory, and the commands that act on a whole BBS. It lives
// inside the workspace from start-up until the main window closes.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "reader/shell/placement_rules.h"
#include "reader/shell/windows/main_window.h"

class QPushButton;
class QTreeView;

namespace tavro {

class BbsListModel;
struct BbsEntry;

class BbsList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSplitPosition = 175;

  // The main window's BBS list factory: makes the list as a sub-window.
  static QWidget* Create(MainWindow& main);

  BbsList();
  ~BbsList() override;

  QTreeView* Container() const { return view_; }
  BbsListModel* Model() const { return model_; }
  int UnpacksInProgress() const { return unpacks_; }

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BbsEntry* Selected() const;
  void Open();
  void DeleteMessages();
  void DeleteBbs();
  // The questions before either delete; true to go on.
  bool ConfirmDelete(const BbsEntry& bbs, bool messagesOnly);
  // Makes the button run a main-menu command, enabled while the command is.
  void ForwardToMainCommand(QPushButton* button, MainCommand command);
  void ShowContextMenu(const QPoint& at);
  void UnpackProgress(std::uintptr_t first, std::uintptr_t second);
  void AddBbs(const std::string& directory);
  // Closes the row's conference list and frees its record; returns the
  // rows left.
  int RemoveRow(int row);
  void RowsChanged();
  void UpdateTitle();
  std::intptr_t HandleMessage(int message, std::uintptr_t first, std::uintptr_t second);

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
