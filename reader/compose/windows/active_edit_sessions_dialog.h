// The "Active Edit Sessions" window: one line for each editor session that
// runs, from which the user brings an editor to the front. It lives inside
// the workspace while any session runs; the user cannot close it, it goes
// when its last session ends.
#pragma once

#include <QWidget>
#include <vector>

#include "reader/compose/windows/edit_session_messages.h"
#include "reader/widgets/window_messages.h"

class QListWidget;
class QPushButton;

namespace tavro {

class MainWindow;

class ActiveEditSessionsDialog : public QWidget,
                                 public Receives<EditSessionStarted>,
                                 public Receives<EditSessionEnded>,
                                 public Receives<BbsEditSessionRequest> {
  Q_OBJECT

 public:
  // The main window's dialog; made when it has none, minimized at the
  // bottom of the workspace, without taking the active window's place.
  static ActiveEditSessionsDialog* Open(MainWindow& main);

  QListWidget* List() const { return list_; }

 private:
  ActiveEditSessionsDialog();

  void On(EditSessionStarted& message) override;
  void On(EditSessionEnded& message) override;
  void On(BbsEditSessionRequest& message) override;

  // "~Switch To": the selected line's editor to the front; the dialog then
  // goes to the bottom, minimized.
  void SwitchTo();
  void SelectFirstWhenNone();

  QListWidget* list_;
  QPushButton* switchButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  std::vector<const EditSession*> sessions_;  // the record of each line, in line order
};

}  // namespace tavro
