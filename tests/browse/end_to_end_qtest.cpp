// From an inbound directory holding the fixture packets, through the packet
// dialog, the BBS list and the conference list, with kivex and Info-ZIP
// unzip doing the unpacking.
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "browse_test_home.h"
#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "tests/support/named_widgets.h"

namespace tavro {

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void unpackBrowseAndDeleteDemo1();
};

namespace {

QStringList RowTexts(const QAbstractItemModel* model, int row) {
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

}  // namespace

void EndToEndTest::unpackBrowseAndDeleteDemo1() {
  BrowseReader reader(QMessageBox::Yes);
  for (const char* packet : {"DEMO1.QWK", "MULTICNF.QWK", "ANSI_DEMO.QWK"}) {
    QVERIFY(reader.CopyFixture(packet, packet));
  }
  reader.Start();
  MainWindow* main = reader.Main();
  BbsList* list = reader.List();
  QVERIFY(list);
  QCOMPARE(list->Model()->rowCount(), 0);
  QVERIFY(!NamedButton(list, "openButton")->isEnabled());

  // The dialog lists the three packets once they are identified; pick DEMO1.
  QStringList lines;
  bool unpacked = false;
  QTimer driver;
  connect(&driver, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<PacketDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->IsFilling()) return;
    driver.stop();
    QListWidget* packets = dialog->List();
    for (int row = 0; row < packets->count(); ++row) lines << packets->item(row)->text();
    for (int row = 0; row < packets->count(); ++row) {
      if (packets->item(row)->text().startsWith("DEMO1 ")) packets->setCurrentRow(row);
    }
    unpacked = NamedButton(dialog, "unpackButton")->isEnabled();
    NamedButton(dialog, "unpackButton")->click();
  });
  driver.start(20);
  NamedButton(list, "unpackButton")->click();
  QCOMPARE(lines, (QStringList{"ANSIDEMO * 26-01-11 12:00 * ANSI_DEMO.QWK",
                               "DEMO1    * 26-01-11 09:00 * DEMO1.QWK",
                               "MULTICNF * 26-01-11 10:00 * MULTICNF.QWK"}));
  QVERIFY(unpacked);
  QVERIFY(!main->Data().packetDialog);

  QTRY_COMPARE_WITH_TIMEOUT(list->Model()->rowCount(), 1, kUnarchiverWait);
  QCOMPARE(RowTexts(list->Model(), 0), (QStringList{"DEMO1", "01-11-2026", "09:00", "Demo BBS"}));
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List"));
  QVERIFY(NamedButton(list, "openButton")->isEnabled());
  QVERIFY(reader.boxes.texts.isEmpty());

  // Open shows the conference list of DEMO1.
  list->Container()->setCurrentIndex(list->Model()->index(0, 0));
  NamedButton(list, "openButton")->click();
  BbsEntry* demo = list->Model()->Entry(0);
  auto* conferences = static_cast<ConferenceList*>(demo->conferenceListWindow);
  QVERIFY(conferences);
  QVERIFY(conferences->parentWidget()->isVisible());
  QCOMPARE(conferences->windowTitle(), QStringLiteral("Demo BBS   ( 01-11-2026 09:00:00 )"));
  QCOMPARE(Named<QLabel>(conferences, "sysopField")->text(), QStringLiteral("John Sysop"));
  QCOMPARE(Named<QLabel>(conferences, "softwareField")->text(), QStringLiteral("Unknown"));
  const QAbstractItemModel* rows = conferences->Model();
  QCOMPARE(rows->rowCount(), 4);
  QCOMPARE(RowTexts(rows, 0), (QStringList{"Bookmarks", "0", "0", "0%"}));
  QCOMPARE(RowTexts(rows, 1), (QStringList{"Replies", "0", "0", ""}));
  // DEMO1 has no Personal.NDX: its message to DEMO USER is found in Messages.Dat.
  QCOMPARE(RowTexts(rows, 2), (QStringList{"Personal Msgs", "0", "1", "0%"}));
  QCOMPARE(RowTexts(rows, 3), (QStringList{"0 Main Board", "0", "1", "0%"}));

  // View opens the reading window of Main Board, which belongs to the row.
  conferences->Container()->setCurrentIndex(conferences->Model()->index(3, 0));
  QVERIFY(NamedButton(conferences, "viewButton")->isEnabled());
  NamedButton(conferences, "viewButton")->click();
  QPointer<QWidget> readingWindow = conferences->Model()->Reader(3);
  QVERIFY(readingWindow);
  QCOMPARE(demo->currentConference, 0);
  QTRY_COMPARE(RowTexts(rows, 3), (QStringList{"0 Main Board", "1", "1", "100%"}));

  // Delete BBS: both questions answered Yes; the BBS's windows close.
  QPointer<QWidget> conferenceFrame = conferences->parentWidget();
  NamedButton(list, "deleteBbsButton")->click();
  QCOMPARE(reader.boxes.texts,
           (QStringList{"Are you sure that you want to delete all messages for DEMO1?",
                        "Do you also want to delete the original QWK packet for DEMO1 "
                        "(dated 26-01-11 09:00) from "
                        "your inbound directory?"}));
  QCOMPARE(reader.boxes.defaults,
           (QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::No}));
  QVERIFY(!std::filesystem::exists(reader.Home() + "/DEMO1"));
  QVERIFY(!std::filesystem::exists(reader.Inbound() + "/DEMO1.QWK"));
  QVERIFY(std::filesystem::exists(reader.Inbound() + "/MULTICNF.QWK"));
  QCOMPARE(list->Model()->rowCount(), 0);
  QVERIFY(!NamedButton(list, "openButton")->isEnabled());
  QVERIFY(!NamedButton(list, "deleteBbsButton")->isEnabled());
  QTRY_VERIFY(!conferenceFrame);
  QTRY_VERIFY(!readingWindow);
}

}  // namespace tavro

QTEST_MAIN(tavro::EndToEndTest)
#include "end_to_end_qtest.moc"
