// The "Save Packet" dialog, once per BBS of a packing run: where the packet
// goes, the archiver, and what becomes of a packet already there; "Pack"
// packs.
#pragma once

#include <QDialog>
#include <QPoint>
#include <array>
#include <optional>
#include <string>

#include "reader/packing/packet_target.h"
#include "reader/packing/windows/packing_messages.h"
#include "reader/widgets/window_messages.h"

class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tavro {

class MainWindow;

// A BBS to pack, as the BBS list named it when the run began.
struct PackingBbs {
  std::string directory;
  std::string bbsId;
  std::string bbsName;
};

// What one packing run keeps from one "Save Packet" to the next.
struct PackingRun {
  bool stopped = false;          // no archiver usable: the run ends
  std::optional<QPoint> placed;  // where the last dialog was left
};

class SavePacketDialog : public QDialog, public Receives<PathChosen> {
 public:
  SavePacketDialog(MainWindow& main, const PackingBbs& bbs, PackingRun& run);

  // Steps of the opening from the packet path on (again after a new path
  // was chosen). False when no archiver is usable: the user has been told
  // and the run is stopped.
  bool Fill();

  QLineEdit* PacketField() const { return packetField_; }
  QListWidget* Archivers() const { return archivers_; }
  const PacketTarget& Target() const { return target_; }

  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void On(PathChosen& message) override;

  void ChangePath();
  void Pack();
  void LetGoOfReplies();

  MainWindow& main_;
  PackingBbs bbs_;
  PackingRun& run_;
  PacketTarget target_;
  QLineEdit* packetField_;
  QListWidget* archivers_;
  QLabel* existingLabel_;
  QRadioButton* appendButton_;
  QRadioButton* overwriteButton_;
  QPushButton* listPendingButton_ = nullptr;
  QPushButton* changePathButton_ = nullptr;
  QPushButton* listExistingButton_ = nullptr;
  QPushButton* packButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  std::array<QLayout*, 3> framedGroups_{};  // packet, archiver, existing packet
};

// Opens "Save Packet" for `bbs` and runs it unless its opening stopped the
// run; 1 when it packed (whatever the outcome), 0 otherwise.
int RunSavePacket(MainWindow& main, const PackingBbs& bbs, PackingRun& run);

}  // namespace tavro
