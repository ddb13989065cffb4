// Packets arriving while the reader runs: the inbound directory is watched
// (and, with no inbound path set, the user's download directory too); a
// packet that has settled refreshes the open packet dialog and is shown in
// a note on the main window, whose Unpack button unpacks it.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>
#include <vector>

#include "reader/unpack/packet_arrivals.h"

class QLabel;
class QPushButton;
class QToolBar;

namespace tavro {

class MainWindow;

// The user's download directory (XDG DOWNLOAD) when no inbound path is set
// and it exists apart from the current directory; empty otherwise.
std::string WatchedDownloadDirectory();

class InboundWatch : public QObject {
  Q_OBJECT

 public:
  // How long a directory must stay quiet before its new files are looked at.
  static constexpr int kSettleMilliseconds = 1000;

  // The main window's, made on first use; it watches from then on.
  static InboundWatch& Of(MainWindow& main);
  // Watches the directories the paths now name (after the paths changed).
  void Retarget();
  // The note, while it shows.
  QToolBar* Note() const;
  // While no BBS has been unpacked: the note offers to unpack the packets
  // waiting in the inbound directory (`paths`), all at once.
  void OfferWaiting(const std::vector<std::string>& paths);

 private:
  explicit InboundWatch(MainWindow& main);

  struct Watched {
    std::string directory;
    bool download = false;
    PacketArrivals arrivals;
  };
  struct Arrival {
    std::string path;
    std::string name;
    bool download = false;
  };
  void Look();
  void ShowNote(const std::vector<Arrival>& arrivals);
  void MakeNote();
  void UnpackNoted();
  void CloseNote();

  MainWindow& main_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::vector<Watched> watched_;
  std::vector<Arrival> noted_;
  QPointer<QToolBar> note_;
  QLabel* noteText_ = nullptr;
  QPushButton* unpackButton_ = nullptr;
};

}  // namespace tavro
