#include "reader/unpack/windows/packet_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/packet_arrivals.h"
#include "reader/unpack/packet_staging.h"
#include "reader/unpack/windows/inbound_watch.h"
#include "reader/unpack/windows/packet_unpacking.h"
#include "reader/unpack/windows/unpack_texts.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/list_items.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

// How often the dialog looks again whether the identification has ended;
// the window stays live meanwhile.
constexpr int kScanPollMilliseconds = 50;

constexpr int kBbsIdRole = Qt::UserRole;
constexpr int kFileNameRole = Qt::UserRole + 1;
constexpr int kLineRole = Qt::UserRole + 2;
constexpr int kNotPacketRole = Qt::UserRole + 3;  // a NotPacketReason; None for packets
// Lines of the download directory: the packet's path there.
constexpr int kDownloadRole = Qt::UserRole + 4;

std::string RoleBytes(const QListWidgetItem* item, int role) {
  return item->data(role).toByteArray().toStdString();
}

}  // namespace

PacketDialog::PacketDialog(MainWindow& main)
    : QDialog(&main), main_(main), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("packetDialog"));
  setWindowTitle(QStringLiteral("Select QWK packet"));
  main_.SetDialog(OwnedDialog::PacketDialog, this);
  list_->setObjectName(QStringLiteral("packetList"));
  // Several packets may be unpacked or deleted at once.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QFont fixed = list_->font();
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFamily(QStringLiteral("Monospace"));
  list_->setFont(fixed);

  QHBoxLayout* buttons = MakeButtonRow(this, {{&unpackButton_, "unpackButton", "~Unpack"},
                                              {&deleteButton_, "deleteButton", "Delete"},
                                              {&cancelButton_, "cancelButton", "Cancel"},
                                              {&helpButton_, "helpButton", "~Help"}});
  unpackButton_->setDefault(true);
  connect(unpackButton_, &QPushButton::clicked, this, &PacketDialog::Unpack);
  connect(deleteButton_, &QPushButton::clicked, this, &PacketDialog::Delete);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kHelpPanel); });
  connect(list_, &QListWidget::itemSelectionChanged, this, &PacketDialog::SelectionChanged);
  connect(list_, &QListWidget::itemActivated, this, &PacketDialog::Unpack);
  auto* deleteKey =
      new QShortcut(QKeySequence(Qt::Key_Delete), list_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteKey, &QShortcut::activated, deleteButton_, &QPushButton::click);
  // F5 looks at the inbound directory again, as desktop programs refresh.
  connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
    if (!busy_) Refill();
  });

  // The list sits inside a raised frame (painted below).
  auto* framed = new QVBoxLayout;
  framed->setContentsMargins(8, 8, 8, 8);
  framed->addWidget(list_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(framed, 1);
  layout->addLayout(buttons);
  resize(560, 260);

  SetBusy(true);
  ApplyListColors(list_);
  ApplyListFont(list_);
  unpackButton_->setEnabled(false);
  deleteButton_->setEnabled(false);
  Post(this, FillPacketList{});
  FollowListLook(list_);
}

// A packet staged for an Unpack that did not come is no one's; one being
// unpacked has been claimed and stays.
PacketDialog::~PacketDialog() { DiscardStaging(); }

void PacketDialog::SetBusy(bool busy) {
  busy_ = busy;
  setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

void PacketDialog::On(PacketDeleted& message) {
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "%-8.8s * %-14.14s", message.bbsId.c_str(),
                message.date.c_str());
  for (int row = 0; row < list_->count(); ++row) {
    if (RoleBytes(list_->item(row), kLineRole).rfind(prefix, 0) == 0) {
      RemoveLine(row);
      return;
    }
  }
}

void PacketDialog::On(FillPacketList&) {
  SetBusy(true);
  // Packets that arrived since the last scan are identified by a scan of
  // their own: an unarchiver that hangs must never stop the windows.
  const QPointer<PacketDialog> dialog(this);
  const bool started =
      WaitPacketScan(0) == 0 &&
      StartPacketScan(
          [dialog](const PacketEntry& entry) { PostWhileAlive(dialog, AddPacketLine{entry}); },
          [dialog] { PostWhileAlive(dialog, PacketScanEnded{}); });
  if (!started) {
    // Another scan still runs: look again shortly.
    QTimer::singleShot(kScanPollMilliseconds, this, [this] { Post(this, FillPacketList{}); });
  }
}

void PacketDialog::On(PacketScanEnded&) {
  const ProgramOptions& options = Options();
  SetBusy(false);
  if (refreshAgain_) {
    refreshAgain_ = false;
    Post(this, RefreshPacketList{});
    return;
  }
  const int inboundLines = list_->count();
  AddDownloadLines();
  PacketListNotice notice = CheckPacketList(options.inboundPath, std::size_t(inboundLines));
  // Packets in the download directory are found, if none are inbound.
  if (notice == PacketListNotice::NoPackets && list_->count() > inboundLines) {
    notice = PacketListNotice::None;
  }
  list_->clearSelection();
  unpackButton_->setEnabled(false);
  deleteButton_->setEnabled(false);
  ShowNotice(notice);
  // The keys start on the first line, selected, so the first Down moves to
  // the second; a notice that led to a new fill leaves that to the new fill.
  if (!busy_ && list_->count() > 0) list_->setCurrentRow(0);
}

void PacketDialog::On(RefreshPacketList&) {
  // A scan still adding lines would add them twice: the refill waits for it.
  if (busy_) {
    refreshAgain_ = true;
    return;
  }
  Refill();
}

void PacketDialog::AddDownloadLines() {
  const std::string directory = WatchedDownloadDirectory();
  if (directory.empty()) return;
  for (const PacketFileState& file : PacketFileStates(directory)) {
    const QDateTime modified =
        QDateTime::fromMSecsSinceEpoch(file.modifiedNanoseconds / 1000000);
    const QString text = QStringLiteral("%1 * %2 * %3")
                             .arg(QStringLiteral("Download"),
                                  modified.toString(QStringLiteral("yy-MM-dd hh:mm")).leftJustified(14),
                                  QFile::decodeName(QByteArray::fromStdString(file.name)));
    const int row = InsertItemSorted(list_, text, QByteArray());
    list_->item(row)->setData(kFileNameRole, QByteArray::fromStdString(file.name));
    list_->item(row)->setData(kDownloadRole, QByteArray::fromStdString(directory + "/" + file.name));
  }
}

void PacketDialog::ShowNotice(PacketListNotice notice) {
  QString text;
  switch (notice) {
    case PacketListNotice::None:
      return;
    case PacketListNotice::NoPackets:
      text = QStringLiteral(
          "No QWK packets found in inbound directory.\nPress Enter to change the inbound path.");
      break;
    case PacketListNotice::SomeNotUnpackable:
      text = QStringLiteral(
          "Additional QWK packet(s) found but valid unarchiver for it/them not located.\nPress "
          "Enter to change archiver specifications.");
      break;
    case PacketListNotice::NoneUnpackable:
      text = QStringLiteral(
          "QWK packets found but valid unarchiver not located.\nPress Enter to change archiver "
          "specifications.");
      break;
  }
  const QMessageBox::StandardButton answer =
      ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption), text,
                     QMessageBox::Ok | QMessageBox::Cancel);
  // Enter leads to the paths dialog.
  if (answer != QMessageBox::Ok) return;
  main_.RunCommand(MainCommand::Paths);
  Refill();
}

void PacketDialog::Refill() {
  list_->clear();
  SetBusy(true);
  Post(this, FillPacketList{});
}

void PacketDialog::On(AddPacketLine& message) {
  const PacketEntry& entry = message.entry;
  const QString fileName = QFile::decodeName(QByteArray::fromStdString(entry.fileName));
  const bool packet = entry.notPacket == NotPacketReason::None;
  // A file that is no packet is listed with the reason, so that it neither
  // vanishes from the list nor passes for a missing unarchiver.
  const std::string id = entry.line.substr(0, std::min<std::size_t>(entry.line.size(), 28));
  const QString text = packet ? Cp437Display(id) + fileName
                              : QStringLiteral("Not a QWK packet: %1 (%2)")
                                    .arg(fileName, NotPacketText(entry.notPacket));
  const int row = InsertItemSorted(list_, text, QByteArray::fromStdString(entry.bbsId));
  QListWidgetItem* item = list_->item(row);
  item->setData(kFileNameRole, QByteArray::fromStdString(entry.fileName));
  item->setData(kLineRole, packet ? QByteArray::fromStdString(entry.line) : QByteArray());
  item->setData(kNotPacketRole, static_cast<int>(entry.notPacket));
}

void PacketDialog::SelectionChanged() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  StageSelected(selected);
  unpackButton_->setEnabled(!selected.isEmpty());
  // Delete removes inbound packets only; the download directory is the user's.
  deleteButton_->setEnabled(
      !selected.isEmpty() && std::none_of(selected.begin(), selected.end(), [](const QListWidgetItem* item) {
        return item->data(kDownloadRole).isValid();
      }));
}

void PacketDialog::StageSelected(const QList<QListWidgetItem*>& selected) {
  // The user reads the line and decides; meanwhile the packet unpacks
  // aside, so that Unpack only has to move it in. One packet at a time.
  const QListWidgetItem* item = selected.size() == 1 ? selected.front() : nullptr;
  ArchiverKind kind = ArchiverKind::Unknown;
  if (!item || item->data(kDownloadRole).isValid() ||
      static_cast<NotPacketReason>(item->data(kNotPacketRole).toInt()) != NotPacketReason::None ||
      !PacketArchiver(PacketPath(Options().inboundPath, RoleBytes(item, kFileNameRole)), kind) ||
      !StartStaging(UnpackRequest{RoleBytes(item, kBbsIdRole), RoleBytes(item, kFileNameRole), kind})) {
    DiscardStaging();
  }
}

void PacketDialog::RemoveLine(int row) {
  if (row < 0 || row >= list_->count()) return;
  delete list_->takeItem(row);
  SelectionChanged();
}

void PacketDialog::Unpack() {
  const QList<QListWidgetItem*> selected = SelectedInOrder();
  if (selected.isEmpty()) return;
  std::vector<PacketChoice> packets;
  std::vector<std::string> downloads;
  for (const QListWidgetItem* item : selected) {
    if (item->data(kDownloadRole).isValid()) {
      downloads.push_back(RoleBytes(item, kDownloadRole));
      continue;
    }
    const auto notPacket = static_cast<NotPacketReason>(item->data(kNotPacketRole).toInt());
    if (notPacket != NotPacketReason::None) {
      const QString fileName = QFile::decodeName(item->data(kFileNameRole).toByteArray());
      ShowMessageBox(this, Alarm::Note, QMessageBox::Warning, StringText(kWarningCaption),
                     QStringLiteral("'%1' cannot be unpacked: it is not a QWK packet (%2).")
                         .arg(fileName, NotPacketText(notPacket)));
      continue;
    }
    packets.push_back(PacketChoice{RoleBytes(item, kBbsIdRole), RoleBytes(item, kFileNameRole)});
  }
  if (packets.empty() && downloads.empty()) return;
  PacketUnpacking& unpacking = PacketUnpacking::Of(main_);
  unpacking.UnpackInbound(packets);
  // Downloads are copied into the inbound directory and identified first.
  unpacking.UnpackFiles(downloads);
  accept();
}

QList<QListWidgetItem*> PacketDialog::SelectedInOrder() const {
  QList<QListWidgetItem*> selected;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) selected << list_->item(row);
  }
  return selected;
}

void PacketDialog::Delete() {
  const QList<QListWidgetItem*> selected = SelectedInOrder();
  if (selected.isEmpty()) return;
  if (ShowMessageBox(this, Alarm::Note, QMessageBox::Question, StringText(kNoticeCaption),
                     QStringLiteral("You are about to delete the QWK packet for the selected item "
                                    "from your InBound directory! Is this what you wish to do?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // Nothing is unpacked from a packet that is going.
  DiscardStaging();
  for (QListWidgetItem* item : selected) {
    if (item->data(kDownloadRole).isValid()) continue;
    const std::string path = PacketPath(Options().inboundPath, RoleBytes(item, kFileNameRole));
    errno = 0;
    if (DeleteFile(path)) {
      RemoveLine(list_->row(item));
      continue;
    }
    const int error = errno;
    ShowMessageBox(this, Alarm::Note, QMessageBox::Warning, StringText(kErrorCaption),
                   QStringLiteral("System Error 0x%1 while attempting to remove file '%2': %3.")
                       .arg(static_cast<unsigned>(error) & 0xFFFF, 4, 16, QLatin1Char('0'))
                       .arg(QFile::decodeName(QByteArray::fromStdString(path)),
                            QString::fromLocal8Bit(std::strerror(error))));
  }
}

void PacketDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawFrame(painter, list_->geometry().adjusted(-6, -6, 6, 6), Qt::white, Qt::darkGray);
}

void RunPacketDialog(MainWindow& main) {
  if (QWidget* open = main.Dialog(OwnedDialog::PacketDialog)) {
    open->raise();
    open->activateWindow();
    return;
  }
  PacketDialog dialog(main);
  dialog.exec();
  main.SetDialog(OwnedDialog::PacketDialog, nullptr);
}

bool OfferDeletePacket(QWidget* owner, const ControlInfo& control) {
  const std::optional<PacketMatch> packet = FindBbsPacket(Options().inboundPath, control);
  if (!packet) return false;
  const std::string id = ShortBbsId(control.bbsId);
  const QString text =
      Cp437Display("Do you also want to delete the original QWK packet for " + id + " (dated " +
                   packet->dateText + ") from your inbound directory?");
  if (ShowMessageBox(owner, Alarm::None, QMessageBox::Question, StringText(kNoticeCaption), text,
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes ||
      !DeleteFile(packet->path)) {
    return false;
  }
  if (const MainWindow* main = MainWindow::Instance()) {
    Send(main->Dialog(OwnedDialog::PacketDialog), PacketDeleted{id, packet->dateText});
  }
  return true;
}

}  // namespace tavro
