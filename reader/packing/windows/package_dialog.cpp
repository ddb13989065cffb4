#include "reader/packing/windows/package_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "reader/packing/reply_lists.h"
#include "reader/packing/windows/packing_messages.h"
#include "reader/platform/cp437.h"
#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {

PackageDialog::PackageDialog(MainWindow& main)
    : QDialog(&main), main_(main), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("packageDialog"));
  setWindowTitle(QStringLiteral("Package Replies"));
  main_.SetDialog(OwnedDialog::PackageDialog, this);
  list_->setObjectName(QStringLiteral("packageList"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);

  QHBoxLayout* buttons = MakeButtonRow(this, {{&okButton_, "okButton", "OK"},
                                              {&cancelButton_, "cancelButton", "Cancel"},
                                              {&helpButton_, "helpButton", "Help"}});
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &PackageDialog::PackSelected);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kPackingHelpPanel); });
  connect(list_, &QListWidget::itemSelectionChanged, this, &PackageDialog::SelectionChanged);
  connect(list_, &QListWidget::itemActivated, this, &PackageDialog::PackSelected);

  auto* framed = new QVBoxLayout;
  framed->setContentsMargins(8, 8, 8, 8);
  framed->addWidget(new QLabel(QStringLiteral("Replies exist for the following BBS(es)"), this));
  framed->addWidget(new QLabel(QStringLiteral("Please select one or more for packaging"), this));
  framed->addWidget(list_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(framed, 1);
  layout->addLayout(buttons);
  resize(520, 260);
  ApplyListColors(list_);
  ApplyColumnListFont(list_);
  Fill();
  FollowLook(
      list_, [this] { ApplyListColors(list_); }, [this] { ApplyColumnListFont(list_); });
}

PackageDialog::~PackageDialog() = default;

void PackageDialog::Fill() {
  // The lines selected now are selected again once the list is new.
  std::set<std::string> marked;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected())
      marked.insert(lines_[static_cast<std::size_t>(row)].directory);
  }
  BbsSnapshotRequest request;
  Send(main_.BbsListWindow(), request);
  const QSignalBlocker quiet(list_);
  list_->clear();
  lines_.clear();
  for (const BbsSnapshotRow& row : request.snapshot) {
    const unsigned replies = row.replyCount & ~kSnapshotMark;
    if (replies == 0 || !row.directory || !row.control) continue;
    const std::string line = PackageLine(row.control->bbsId, replies, row.control->bbsName);
    auto* item = new QListWidgetItem(QString::fromStdString(Cp437ToUtf8(line)), list_);
    item->setSelected(marked.count(*row.directory) > 0);
    lines_.push_back({*row.directory, row.control->bbsId, row.control->bbsName});
  }
  SelectionChanged();
}

void PackageDialog::SelectionChanged() { okButton_->setEnabled(!list_->selectedItems().isEmpty()); }

void PackageDialog::On(StoredRepliesChanged&) { Fill(); }

void PackageDialog::PackSelected() {
  std::vector<PackingBbs> chosen;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) chosen.push_back(lines_[static_cast<std::size_t>(row)]);
  }
  if (chosen.empty()) return;
  hide();
  PackingRun run;
  for (const PackingBbs& bbs : chosen) {
    if (run.stopped) break;
    RunSavePacket(main_, bbs, run);
  }
  done(1);
}

void PackageDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawFrame(painter, list_->geometry().adjusted(-6, -6, 6, 6), Qt::white, Qt::darkGray);
}

void RunPackageDialog(MainWindow& main) {
  if (QWidget* open = main.Dialog(OwnedDialog::PackageDialog)) {
    open->raise();
    open->activateWindow();
    return;
  }
  PackageDialog dialog(main);
  dialog.exec();
  main.SetDialog(OwnedDialog::PackageDialog, nullptr);
}

}  // namespace tavro
