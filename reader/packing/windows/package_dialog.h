// The "Package Replies" dialog: the BBSes with stored replies, of which the
// user packs one or more, each through its "Save Packet" dialog.
#pragma once

#include <QDialog>
#include <vector>

#include "reader/packing/windows/save_packet_dialog.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

class QListWidget;
class QPushButton;

namespace tavro {

class MainWindow;

class PackageDialog : public QDialog, public Receives<StoredRepliesChanged> {
 public:
  explicit PackageDialog(MainWindow& main);
  ~PackageDialog() override;

  QListWidget* List() const { return list_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void On(StoredRepliesChanged& message) override;

  void Fill();
  void SelectionChanged();
  void PackSelected();

  MainWindow& main_;
  QListWidget* list_;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  std::vector<PackingBbs> lines_;  // the BBS of each line
};

// The menu's "Pack replies...": focuses the open dialog, or runs a new one
// modally.
void RunPackageDialog(MainWindow& main);

}  // namespace tavro
