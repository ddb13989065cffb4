#include "reader/unpack/windows/packet_unpacking.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "reader/files/tags.h"
#include "reader/platform/file_system.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/inbound_copy.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/unpack_request.h"
#include "reader/unpack/windows/unpack_texts.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

// How often a scan that could not start, because another one runs, is
// tried again.
constexpr int kScanRetryMilliseconds = 50;

// The texts name packet bytes (CP437) and file paths (the system's own).
template <typename... Args>
std::string Format(const std::string& format, const Args&... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), args...);
  return text;
}

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Where the unpack threads report: the BBS list while it exists. The
// threads may outlive every window, so the record is never destroyed.
class UnpackNotices {
 public:
  static UnpackNotices& Instance() {
    static auto* notices = new UnpackNotices;
    return *notices;
  }

  void SetReceiver(QObject* receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (receiver_ == receiver) return;
    receiver_ = receiver;
    if (!receiver) return;
    QObject::connect(receiver, &QObject::destroyed, [this, receiver] {
      std::lock_guard<std::mutex> gone(mutex_);
      if (receiver_ == receiver) receiver_ = nullptr;
    });
  }

  // On the unpack thread: the unpack has ended (code 0) or failed.
  void Report(const UnpackOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outcome.code == 0) {
      Post(receiver_, UnpackEnded{outcome.bbsId});
    } else {
      Post(receiver_, UnpackFailed{outcome});
    }
  }

 private:
  std::mutex mutex_;
  QObject* receiver_ = nullptr;
};

}  // namespace

PacketUnpacking::PacketUnpacking(MainWindow& main) : QObject(&main), main_(main) {
  setObjectName(QStringLiteral("packetUnpacking"));
}

PacketUnpacking& PacketUnpacking::Of(MainWindow& main) {
  if (auto* existing = main.findChild<PacketUnpacking*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *existing;
  }
  return *new PacketUnpacking(main);
}

QWidget* PacketUnpacking::Owner() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : &main_;
}

void PacketUnpacking::UnpackInbound(const std::vector<PacketChoice>& packets) {
  for (const PacketChoice& packet : packets) Enqueue(packet);
  StartNext();
}

void PacketUnpacking::UnpackFiles(const std::vector<std::string>& paths) {
  const std::string& inbound = Options().inboundPath;
  for (const std::string& path : paths) {
    const InboundCopy copy = CopyIntoInbound(path, inbound);
    if (copy.fileName.empty()) {
      ShowMessageBox(Owner(), Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                     QStringLiteral("The packet %1 cannot be copied into the inbound directory "
                                    "%2: %3.")
                         .arg(PathText(path), PathText(inbound.empty() ? "." : inbound),
                              QString::fromLocal8Bit(std::strerror(copy.error))));
      continue;
    }
    if (copy.copied) broughtIn_.insert(copy.fileName);
    pending_.push_back(Pending{path, copy.fileName, copy.copied});
  }
  IdentifyPending();
}

void PacketUnpacking::IdentifyPending() {
  if (pending_.empty() || identifying_) return;
  // The scan tags every new inbound file, these among them, and lists the
  // packets it finds.
  auto found = std::make_shared<std::vector<PacketEntry>>();
  auto guard = std::make_shared<std::mutex>();
  const QPointer<PacketUnpacking> self(this);
  identifying_ = WaitPacketScan(0) == 0 &&
                 StartPacketScan(
                     [found, guard](const PacketEntry& entry) {
                       std::lock_guard<std::mutex> lock(*guard);
                       found->push_back(entry);
                     },
                     [self, found, guard] {
                       std::lock_guard<std::mutex> lock(*guard);
                       PostWhileAlive(self, OutsidePacketsIdentified{*found});
                     });
  if (!identifying_) {
    QTimer::singleShot(kScanRetryMilliseconds, this, &PacketUnpacking::IdentifyPending);
  }
}

void PacketUnpacking::On(OutsidePacketsIdentified& message) {
  identifying_ = false;
  std::vector<Pending> done;
  done.swap(pending_);
  const std::string& inbound = Options().inboundPath;
  for (const Pending& packet : done) {
    const auto entry = std::find_if(
        message.entries.begin(), message.entries.end(),
        [&packet](const PacketEntry& found) { return found.fileName == packet.fileName; });
    const bool found = entry != message.entries.end();
    if (found && entry->notPacket == NotPacketReason::None) {
      Enqueue(PacketChoice{entry->bbsId, entry->fileName});
      continue;
    }
    // Found to be none by its identification; a packet whose unarchiver is
    // missing is not reported, and stays for when there is one.
    const std::string inboundPath = PacketPath(inbound, packet.fileName);
    // A copy that is no packet has no business in the inbound directory.
    if (packet.copied && found) DeleteFile(inboundPath);
    const QString text = found ? QStringLiteral("%1 is not a QWK packet (%2).")
                                     .arg(PathText(packet.source), NotPacketText(entry->notPacket))
                               : CannotUnpackText(packet.source, TaggedArchiver(inboundPath));
    ShowMessageBox(Owner(), Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption), text);
  }
  StartNext();
  IdentifyPending();  // files that came while the scan ran
}

void PacketUnpacking::Enqueue(const PacketChoice& packet) {
  queue_.push_back(packet);
  ++batchTotal_;
}

void PacketUnpacking::StartNext() {
  while (!running_ && !queue_.empty()) {
    const PacketChoice packet = queue_.front();
    queue_.pop_front();
    ++batchDone_;
    UpdateNote(packet.fileName);
    running_ = Start(packet);
  }
  if (!running_ && queue_.empty()) {
    batchTotal_ = batchDone_ = 0;
    UpdateNote({});
  }
}

void PacketUnpacking::On(QueuedUnpackEnded&) {
  running_ = false;
  StartNext();
}

bool PacketUnpacking::Start(const PacketChoice& packet) {
  const std::string path = PacketPath(Options().inboundPath, packet.fileName);
  ArchiverKind kind = ArchiverKind::Unknown;
  if (!PacketArchiver(path, kind)) {
    ShowMessageBox(Owner(), Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                   CannotUnpackText(path, kind));
    return false;
  }
  const std::string directory = ShortBbsId(packet.bbsId);
  if (const std::optional<PacketStamp> stamp = ExistingMessages(directory)) {
    const QString text = Cp437Display(
        Format(GetString(kMessagesExistText), stamp->bbsId, stamp->packetDate, stamp->packetTime));
    if (ShowMessageBox(Owner(), Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                       text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes) {
      return false;
    }
  }
  if (RepliesExist(directory)) {
    const QString text = Cp437Display(Format(GetString(kRepliesExistText), packet.bbsId.c_str()));
    if (ShowMessageBox(Owner(), Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                       text, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok) {
      return false;
    }
  }
  Send(main_.BbsListWindow(), UnpackStarted{packet.bbsId});
  UnpackNotices::Instance().SetReceiver(main_.BbsListWindow());
  const QPointer<PacketUnpacking> self(this);
  return StartUnpack(UnpackRequest{packet.bbsId, packet.fileName, kind},
                     [self](const UnpackOutcome& outcome) {
                       UnpackNotices::Instance().Report(outcome);
                       PostWhileAlive(self, QueuedUnpackEnded{});
                     });
}

void PacketUnpacking::UpdateNote(const std::string& fileName) {
  if (batchTotal_ < 2 || batchDone_ == 0) {
    if (note_) note_->deleteLater();
    note_ = nullptr;
    return;
  }
  if (!note_) {
    note_ = new QProgressDialog(&main_);
    note_->setObjectName(QStringLiteral("unpackProgress"));
    note_->setWindowTitle(QStringLiteral("Unpacking QWK packets"));
    note_->setWindowModality(Qt::NonModal);
    note_->setAutoClose(false);
    note_->setAutoReset(false);
    note_->setMinimumDuration(0);
    note_->setCancelButtonText(QStringLiteral("Stop"));
    // Stopping leaves the packet being unpacked to finish; the rest wait no more.
    connect(note_, &QProgressDialog::canceled, this, [this] {
      batchTotal_ -= static_cast<int>(queue_.size());
      queue_.clear();
    });
  }
  note_->setLabelText(QStringLiteral("Unpacking %1 (%2 of %3)")
                          .arg(PathText(fileName))
                          .arg(batchDone_)
                          .arg(batchTotal_));
  note_->setRange(0, batchTotal_);
  note_->setValue(batchDone_ - 1);
  note_->show();
}

}  // namespace tavro
