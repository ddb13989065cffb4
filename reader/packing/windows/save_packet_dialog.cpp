#include "reader/packing/windows/save_packet_dialog.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reader/packing/pack_commands.h"
#include "reader/packing/windows/packing_run.h"
#include "reader/packing/windows/replies_dialog.h"
#include "reader/packing/windows/select_path_dialog.h"
#include "reader/resources/help_table.h"
#include "reader/settings/program_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

constexpr int kMaxPathLength = 260;
constexpr int kKindRole = Qt::UserRole;

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// Remembered while the reader runs, not saved: kept by the main window, so
// that each reader session starts from the settings.
class PackingChoices : public QObject {
 public:
  explicit PackingChoices(QObject* main) : QObject(main) {
    setObjectName(QStringLiteral("packingChoices"));
  }
  static PackingChoices& Of(MainWindow& main) {
    auto* choices = dynamic_cast<PackingChoices*>(
        main.findChild<QObject*>(QStringLiteral("packingChoices"), Qt::FindDirectChildrenOnly));
    return choices ? *choices : *new PackingChoices(&main);
  }

  std::optional<std::string> outboundPath;  // from the settings at the first use
  int archiver = 0;                         // the position chosen last
  bool overwrite = false;                   // for an existing packet
};

}  // namespace

SavePacketDialog::SavePacketDialog(MainWindow& main, const PackingBbs& bbs, PackingRun& run)
    : QDialog(&main),
      main_(main),
      bbs_(bbs),
      run_(run),
      packetField_(new QLineEdit(this)),
      archivers_(new QListWidget(this)),
      existingLabel_(new QLabel(this)),
      appendButton_(new QRadioButton(QStringLiteral("Append"), this)),
      overwriteButton_(new QRadioButton(QStringLiteral("Overwrite"), this)) {
  setObjectName(QStringLiteral("savePacketDialog"));
  packetField_->setObjectName(QStringLiteral("packetField"));
  packetField_->setReadOnly(true);
  packetField_->setMaxLength(kMaxPathLength);
  archivers_->setObjectName(QStringLiteral("archiverList"));
  existingLabel_->setObjectName(QStringLiteral("existingLabel"));
  appendButton_->setObjectName(QStringLiteral("appendButton"));
  overwriteButton_->setObjectName(QStringLiteral("overwriteButton"));

  QHBoxLayout* leftButtons =
      MakeButtonRow(this, {{&listPendingButton_, "listPendingButton", "List Replies"},
                           {&changePathButton_, "changePathButton", "Change Path"}});
  QHBoxLayout* rightButtons =
      MakeButtonRow(this, {{&listExistingButton_, "listExistingButton", "List Replies"}});
  QHBoxLayout* buttons = MakeButtonRow(this, {{&packButton_, "packButton", "~Pack"},
                                              {&cancelButton_, "cancelButton", "Cancel"},
                                              {&helpButton_, "helpButton", "Help"}});
  packButton_->setDefault(true);
  connect(packButton_, &QPushButton::clicked, this, &SavePacketDialog::Pack);
  connect(cancelButton_, &QPushButton::clicked, this, &SavePacketDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kPackingHelpPanel); });
  connect(changePathButton_, &QPushButton::clicked, this, &SavePacketDialog::ChangePath);
  connect(listPendingButton_, &QPushButton::clicked, this,
          [this] { ShowPendingReplies(this, bbs_.directory, bbs_.bbsId); });
  connect(listExistingButton_, &QPushButton::clicked, this,
          [this] { ShowPacketReplies(this, target_.packetPath, bbs_.bbsId); });

  // Three framed groups: the packet, the archiver, the existing packet.
  auto* packet = new QVBoxLayout;
  packet->addWidget(new QLabel(QStringLiteral("Packet will be saved as:"), this));
  packet->addWidget(packetField_);
  auto* archiver = new QVBoxLayout;
  archiver->addWidget(new QLabel(QStringLiteral("Archiver:"), this));
  archiver->addWidget(archivers_, 1);
  archiver->addLayout(leftButtons);
  auto* existing = new QVBoxLayout;
  existing->addWidget(existingLabel_);
  existing->addWidget(appendButton_);
  existing->addWidget(overwriteButton_);
  existing->addStretch(1);
  existing->addLayout(rightButtons);
  auto* groups = new QGridLayout;
  groups->setSpacing(14);
  groups->setContentsMargins(8, 8, 8, 8);
  groups->addLayout(packet, 0, 0, 1, 2);
  groups->addLayout(archiver, 1, 0);
  groups->addLayout(existing, 1, 1);
  framedGroups_ = {packet, archiver, existing};
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addLayout(buttons);
  resize(560, 300);
  ApplyListColors(archivers_);
  ApplyListFont(archivers_);
  FollowListLook(archivers_);
}

bool SavePacketDialog::Fill() {
  PackingChoices& choices = PackingChoices::Of(main_);
  if (!choices.outboundPath) choices.outboundPath = Options().outboundPath;
  target_ = ChoosePacketTarget(*choices.outboundPath, bbs_.bbsId);
  if (target_.fellBack) {
    ShowMessageBox(this, Alarm::None, QMessageBox::Warning, StringText(kWarningCaption),
                   QStringLiteral("The current \"Outbound\" path is not valid!  Defaulting to the "
                                  "current directory."));
    choices.outboundPath = target_.outboundPath;
  }
  packetField_->setText(FromPath(target_.packetPath));

  archivers_->clear();
  for (const PackingArchiver& offered : PackingArchivers(Options())) {
    auto* item = new QListWidgetItem(FromPath(offered.program), archivers_);
    item->setData(kKindRole, static_cast<unsigned>(offered.kind));
  }
  if (archivers_->count() == 0) {
    ShowMessageBox(this, Alarm::None, QMessageBox::Critical, StringText(kErrorCaption),
                   QStringLiteral("No valid archiver programs are defined! Please select "
                                  "\"Options\" from the application menu and define at least one "
                                  "archive program."));
    run_.stopped = true;
    return false;
  }
  archivers_->setCurrentRow(choices.archiver < archivers_->count() ? choices.archiver : 0);

  const std::vector<QWidget*> existingControls = {appendButton_, overwriteButton_,
                                                  listExistingButton_};
  for (QWidget* control : existingControls) control->setVisible(target_.exists);
  if (target_.exists) {
    existingLabel_->setText(QStringLiteral("Existing Packet!"));
    (choices.overwrite ? overwriteButton_ : appendButton_)->setChecked(true);
    setWindowTitle(QStringLiteral("Pack Replies - EXISTING PACKET: Select overwrite or append"));
    QApplication::alert(this);
  } else {
    existingLabel_->clear();
    setWindowTitle(QStringLiteral("Save Packet"));
  }
  archivers_->setFocus();
  if (run_.placed) move(*run_.placed);
  return true;
}

void SavePacketDialog::On(PathChosen& message) {
  PackingChoices::Of(main_).outboundPath = message.path;
  if (!Fill()) QDialog::reject();
}

void SavePacketDialog::ChangePath() { RunSelectPathDialog(this, target_.outboundPath); }

void SavePacketDialog::reject() {
  run_.placed = pos();
  QDialog::reject();
}

void SavePacketDialog::LetGoOfReplies() {
  // The windows compare the BBS list's own record, so it is looked up anew:
  // the list may have changed its rows since the run began.
  BbsSnapshotRequest request;
  Send(main_.BbsListWindow(), request);
  for (const BbsSnapshotRow& row : request.snapshot) {
    if (row.directory && *row.directory == bbs_.directory) {
      main_.Broadcast(RepliesPacked{*row.directory});
      return;
    }
  }
}

void SavePacketDialog::Pack() {
  const QListWidgetItem* archiver = archivers_->currentItem();
  if (!archiver) return;
  LetGoOfReplies();
  PackingChoices& choices = PackingChoices::Of(main_);
  choices.archiver = archivers_->currentRow();
  if (target_.exists) choices.overwrite = overwriteButton_->isChecked();
  const PackRequest request{bbs_.directory, bbs_.bbsId, target_.outboundPath,
                            static_cast<ArchiverKind>(archiver->data(kKindRole).toUInt()),
                            !target_.exists || !overwriteButton_->isChecked()};
  const PackOutcome outcome = PackWithNote(this, request);
  // The reply counts follow what is stored now, packed or not: the BBS
  // list's, and through the main window the one-window layout's.
  Send(main_.BbsListWindow(), StoredRepliesChanged{});
  Post(&main_, StoredRepliesChanged{});
  ReportPackOutcome(this, outcome);
  run_.placed = pos();
  accept();
}

void SavePacketDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const QLayout* group : framedGroups_) {
    DrawFrame(painter, group->geometry().adjusted(-6, -6, 6, 6), Qt::white, Qt::darkGray);
  }
}

int RunSavePacket(MainWindow& main, const PackingBbs& bbs, PackingRun& run) {
  SavePacketDialog dialog(main, bbs, run);
  if (!dialog.Fill()) return 0;
  return dialog.exec();
}

}  // namespace tavro
