#include "reader/unpack/windows/inbound_watch.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>
#include <algorithm>

#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_unpacking.h"
#include "reader/unpack/windows/unpack_messages.h"

namespace tavro {
namespace {

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string InboundDirectory() {
  const std::string& inbound = Options().inboundPath;
  return inbound.empty() ? QFile::encodeName(QDir::currentPath()).toStdString() : inbound;
}

// "New packet A.QWK in the inbound directory", the names of one place.
QString NoteLine(const QStringList& names, const char* place) {
  return QStringLiteral("New %1 %2 in the %3 directory")
      .arg(names.size() == 1 ? QStringLiteral("packet") : QStringLiteral("packets"),
           names.join(QStringLiteral(", ")), QString::fromLatin1(place));
}

}  // namespace

std::string WatchedDownloadDirectory() {
  if (!Options().inboundPath.empty()) return {};
  const QString download = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (download.isEmpty() || !QDir(download).exists()) return {};
  const QString canonical = QDir(download).canonicalPath();
  if (canonical == QDir::current().canonicalPath()) return {};
  return QFile::encodeName(canonical).toStdString();
}

InboundWatch::InboundWatch(MainWindow& main) : QObject(&main), main_(main) {
  setObjectName(QStringLiteral("inboundWatch"));
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &InboundWatch::Look);
  // Every change starts the delay again: a download still being written
  // keeps it waiting.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_,
          static_cast<void (QTimer::*)()>(&QTimer::start));
  Retarget();
}

InboundWatch& InboundWatch::Of(MainWindow& main) {
  if (auto* existing = main.findChild<InboundWatch*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *existing;
  }
  return *new InboundWatch(main);
}

void InboundWatch::Retarget() {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  watched_.clear();
  const std::string download = WatchedDownloadDirectory();
  for (const std::string& directory : {InboundDirectory(), download}) {
    if (directory.empty() || !watcher_.addPath(PathText(directory))) continue;
    Watched watched;
    watched.directory = directory;
    watched.download = directory == download;
    watched.arrivals.Begin(PacketFileStates(directory));
    watched_.push_back(std::move(watched));
  }
}

QToolBar* InboundWatch::Note() const { return note_ && note_->isVisible() ? note_.data() : nullptr; }

void InboundWatch::Look() {
  const PacketUnpacking& unpacking = PacketUnpacking::Of(main_);
  std::vector<Arrival> arrivals;
  bool unsettled = false;
  for (Watched& watched : watched_) {
    const PacketArrivals::Look look = watched.arrivals.Next(PacketFileStates(watched.directory));
    unsettled = unsettled || look.unsettled;
    for (const std::string& name : look.arrived) {
      // A packet the reader copied in itself is being unpacked already.
      if (!watched.download && unpacking.BroughtIn(name)) continue;
      arrivals.push_back(Arrival{watched.directory + "/" + name, name, watched.download});
    }
  }
  if (unsettled) settle_.start();
  if (arrivals.empty()) return;
  Post(main_.Dialog(OwnedDialog::PacketDialog), RefreshPacketList{});
  ShowNote(arrivals);
}

void InboundWatch::ShowNote(const std::vector<Arrival>& arrivals) {
  for (const Arrival& arrival : arrivals) {
    const bool known = std::any_of(noted_.begin(), noted_.end(), [&](const Arrival& noted) {
      return noted.path == arrival.path;
    });
    if (!known) noted_.push_back(arrival);
  }
  MakeNote();
  QStringList inbound, download;
  for (const Arrival& arrival : noted_) (arrival.download ? download : inbound) << PathText(arrival.name);
  QStringList lines;
  if (!inbound.isEmpty()) lines << NoteLine(inbound, "inbound");
  if (!download.isEmpty()) lines << NoteLine(download, "download");
  noteText_->setText(lines.join(QStringLiteral("; ")));
  unpackButton_->setText(QStringLiteral("Unpack"));
  note_->show();
}

void InboundWatch::OfferWaiting(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  noted_.clear();
  QStringList names;
  for (const std::string& path : paths) {
    const std::string name = path.substr(path.rfind('/') + 1);
    noted_.push_back(Arrival{path, name, false});
    names << PathText(name);
  }
  MakeNote();
  noteText_->setText(
      QStringLiteral("No BBS has been unpacked yet. %1 in the inbound directory: %2.")
          .arg(names.size() == 1 ? QStringLiteral("One packet waits")
                                 : QStringLiteral("%1 packets wait").arg(names.size()),
               names.join(QStringLiteral(", "))));
  unpackButton_->setText(names.size() == 1 ? QStringLiteral("Unpack") : QStringLiteral("Unpack all"));
  note_->show();
}

void InboundWatch::MakeNote() {
  if (note_) return;
  // Inside the main window, so that it takes no focus from the work.
  note_ = new QToolBar(&main_);
  note_->setObjectName(QStringLiteral("packetArrivalNote"));
  note_->setWindowTitle(QStringLiteral("New packets"));
  note_->setMovable(false);
  note_->setFloatable(false);
  note_->toggleViewAction()->setVisible(false);
  noteText_ = new QLabel(note_);
  noteText_->setObjectName(QStringLiteral("packetArrivalText"));
  note_->addWidget(noteText_);
  unpackButton_ = new QPushButton(QStringLiteral("Unpack"), note_);
  unpackButton_->setObjectName(QStringLiteral("unpackArrivalsButton"));
  unpackButton_->setFocusPolicy(Qt::TabFocus);
  connect(unpackButton_, &QPushButton::clicked, this, &InboundWatch::UnpackNoted);
  note_->addWidget(unpackButton_);
  auto* close = new QPushButton(QStringLiteral("Close"), note_);
  close->setObjectName(QStringLiteral("closeArrivalsButton"));
  close->setFocusPolicy(Qt::TabFocus);
  connect(close, &QPushButton::clicked, this, &InboundWatch::CloseNote);
  note_->addWidget(close);
  main_.addToolBar(Qt::TopToolBarArea, note_);
}

void InboundWatch::UnpackNoted() {
  std::vector<std::string> paths;
  for (const Arrival& arrival : noted_) paths.push_back(arrival.path);
  CloseNote();
  PacketUnpacking::Of(main_).UnpackFiles(paths);
}

void InboundWatch::CloseNote() {
  noted_.clear();
  if (note_) note_->hide();
}

}  // namespace tavro
