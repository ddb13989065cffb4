// Unpacking packets one after the other: those chosen in the packet
// dialog, and files from elsewhere (named on the command line, dropped on
// the main window, handed over by a second start, arrived in a watched
// directory), which are copied into the inbound directory and identified
// first. Each packet gets the questions of the packet dialog in its turn;
// a batch of several shows one progress note.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "reader/unpack/windows/unpack_messages.h"
#include "reader/widgets/window_messages.h"

class QWidget;

namespace tavro {

class MainWindow;

// An inbound packet to unpack: its BBS id (from its tag) and file name.
struct PacketChoice {
  std::string bbsId;
  std::string fileName;
};

class PacketUnpacking : public QObject,
                        public Receives<OutsidePacketsIdentified>,
                        public Receives<QueuedUnpackEnded> {
  Q_OBJECT

 public:
  // The main window's, made on first use.
  static PacketUnpacking& Of(MainWindow& main);

  // Queues identified inbound packets; the first one's questions are asked
  // before this returns when nothing else is being unpacked.
  void UnpackInbound(const std::vector<PacketChoice>& packets);
  // Copies the files into the inbound directory, identifies them, and
  // queues those that are packets; the others are reported by name.
  void UnpackFiles(const std::vector<std::string>& paths);

  // The packets still waiting, the running one not counted.
  std::size_t Waiting() const { return queue_.size(); }
  bool IsUnpacking() const { return running_; }
  // Nothing copied, identified, waiting or being unpacked.
  bool IsIdle() const { return !running_ && queue_.empty() && pending_.empty(); }
  // Whether this run copied a file of that name into the inbound directory.
  bool BroughtIn(const std::string& fileName) const { return broughtIn_.count(fileName) > 0; }
  QProgressDialog* ProgressNote() const { return note_; }

 private:
  explicit PacketUnpacking(MainWindow& main);

  void On(OutsidePacketsIdentified& message) override;
  void On(QueuedUnpackEnded& message) override;

  struct Pending {
    std::string source;  // the file as named outside
    std::string fileName;
    bool copied = false;  // its inbound copy is ours
  };
  void IdentifyPending();
  void Enqueue(const PacketChoice& packet);
  void StartNext();
  // The questions before an unpack, then the unpack; false when it did not
  // start.
  bool Start(const PacketChoice& packet);
  // The note of a batch of several, at its packet `fileName`; gone when
  // the batch has ended.
  void UpdateNote(const std::string& fileName);
  QWidget* Owner() const;

  MainWindow& main_;
  std::set<std::string> broughtIn_;
  std::vector<Pending> pending_;  // copied, waiting for their identification
  bool identifying_ = false;
  std::deque<PacketChoice> queue_;
  bool running_ = false;
  int batchTotal_ = 0;
  int batchDone_ = 0;
  QPointer<QProgressDialog> note_;
};

}  // namespace tavro
