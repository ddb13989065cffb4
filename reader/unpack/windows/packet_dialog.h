// The "Select QWK packet" dialog: the identified packets of the
// inbound directory, unpacked or deleted from here; and the offer to delete
// a BBS's packet once the BBS is gone.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

#include "reader/files/control_file.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/windows/unpack_messages.h"
#include "reader/widgets/window_messages.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tavro {

class MainWindow;

class PacketDialog : public QDialog,
                     public Receives<FillPacketList>,
                     public Receives<RefreshPacketList>,
                     public Receives<AddPacketLine>,
                     public Receives<PacketScanEnded>,
                     public Receives<PacketDeleted> {
  Q_OBJECT

 public:
  // The help panel of the dialog and its Help button.
  static constexpr std::string_view kHelpPanel = "select-packet";

  explicit PacketDialog(MainWindow& main);
  ~PacketDialog() override;

  QListWidget* List() const { return list_; }
  // True until the list has been filled after the identification scan.
  bool IsFilling() const { return busy_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void On(FillPacketList& message) override;
  void On(RefreshPacketList& message) override;
  void On(AddPacketLine& message) override;
  void On(PacketScanEnded& message) override;
  void On(PacketDeleted& message) override;

  void ShowNotice(PacketListNotice notice);
  // With no inbound path set: the packets of the download directory, which
  // Unpack copies into the inbound directory first.
  void AddDownloadLines();
  // The list emptied and filled again from a new scan.
  void Refill();
  // Unpack and Delete take every selected line, top to bottom.
  void Unpack();
  void Delete();
  QList<QListWidgetItem*> SelectedInOrder() const;
  void RemoveLine(int row);
  void SelectionChanged();
  // Stages the one selected inbound packet; discards any staging otherwise.
  void StageSelected(const QList<QListWidgetItem*>& selected);
  void SetBusy(bool busy);

  MainWindow& main_;
  QListWidget* list_;
  QPushButton* unpackButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  bool busy_ = true;
  bool refreshAgain_ = false;
};

// The menu's "Unpack QWK packet...": focuses the open dialog, or runs a new
// one modally.
void RunPacketDialog(MainWindow& main);

// After "Delete BBS": asks whether the inbound packet the BBS came from
// (found by its tags) goes too; true when it was deleted.
bool OfferDeletePacket(QWidget* owner, const ControlInfo& control);

}  // namespace tavro
