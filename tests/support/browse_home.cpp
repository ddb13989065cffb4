#include "tests/support/browse_home.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "reader/app/window_wiring.h"
#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/unpack/workers.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"

namespace tavro {

BrowseHome::BrowseHome(std::optional<Layout> layout) : home_(layout) {
  QDir().mkpath(home_.Path());
  QDir().mkpath(QString::fromStdString(Inbound()));
}

BrowseHome::~BrowseHome() { StopPacketWork(); }

std::string BrowseHome::Inbound() const { return Home() + "/../inbound"; }

bool BrowseHome::CopyFixture(const std::string& fixture, const std::string& name) const {
  const std::string source = std::string(TAVRO_FIXTURE_DIR) + "/" + fixture;
  const std::string bytes = testsupport::ReadFileBytes(source);
  if (bytes.empty()) {
    qWarning("The fixture packet %s is missing or empty.", source.c_str());
    return false;
  }
  const std::string target = Inbound() + "/" + name;
  if (!testsupport::WriteFileBytes(target, bytes)) {
    qWarning("The fixture packet could not be copied to %s.", target.c_str());
    return false;
  }
  return true;
}

bool BrowseHome::WriteBbs(const std::string& directory,
                          const testsupport::PacketBuilder& packet) const {
  const std::string path = Home() + "/" + directory;
  if (QDir().mkpath(QString::fromStdString(path)) && packet.WriteDirectory(path)) return true;
  qWarning("The BBS directory %s could not be written.", path.c_str());
  return false;
}

void RunPacketDialogWith(MainWindow* main, const std::function<void(PacketDialog&)>& action,
                         QAbstractButton* opener) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&timer, &action] {
    auto* dialog = qobject_cast<PacketDialog*>(QApplication::activeModalWidget());
    // A notice box of the dialog may exist a moment before it is the active
    // modal window: the dialog is ready only once no box of its own is open.
    if (!dialog || dialog->IsFilling() || dialog->findChild<QMessageBox*>()) return;
    timer.stop();
    action(*dialog);
    // A failed check returns from the action early: the dialog must still
    // close, or its event loop would keep the test waiting forever.
    if (dialog->isVisible()) dialog->reject();
  });
  timer.start(20);
  if (opener) {
    opener->click();
  } else {
    main->RunCommand(MainCommand::Unpack);
  }
}

bool UnpackFromPacketDialog(MainWindow* main, const QString& bbsId) {
  bool chosen = false;
  RunPacketDialogWith(main, [&chosen, &bbsId](PacketDialog& dialog) {
    QListWidget* packets = dialog.List();
    for (int row = 0; row < packets->count(); ++row) {
      if (packets->item(row)->text().startsWith(bbsId + ' ')) packets->setCurrentRow(row);
    }
    chosen = NamedButton(&dialog, "unpackButton")->isEnabled();
    if (chosen) NamedButton(&dialog, "unpackButton")->click();
  });
  return chosen;
}

BbsList* BrowseReader::List() const {
  MainWindow* main = Main();
  return main ? qobject_cast<BbsList*>(main->BbsListWindow()) : nullptr;
}

void BrowseReader::Start() {
  session = StartReader({}, WireReaderWindows);
  Options().inboundPath = Inbound();
  if (BbsList* list = List()) CheckModel(list->Model());
}

ConferenceList* BrowseReader::OpenConferenceList(int row) const {
  BbsList* list = List();
  list->Container()->setCurrentIndex(list->Model()->index(row, 0));
  NamedButton(list, "openButton")->click();
  ConferenceList* conferences = BbsWindows::Instance().ConferenceListOf(*list->Model()->Entry(row));
  if (conferences) CheckModel(conferences->Model());
  return conferences;
}

}  // namespace tavro
