// Packets from outside the inbound directory (named on the command line,
// dropped on the window, arrived in a watched directory) and several chosen
// in the packet dialog: copied in, identified, unpacked one after the other
// under one progress note, and the files that are no packets named.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <filesystem>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/windows/inbound_watch.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/unpack/windows/packet_unpacking.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class PacketUnpackingTest : public QObject {
  Q_OBJECT

 private slots:
  void filesFromOutsideAreUnpackedInTurn();
  void filesDroppedOnTheBbsListAreUnpacked();
  void dialogUnpacksEverySelectedPacket();
  void arrivalsAreNotedAndUnpackedFromTheNote();
  void withoutInboundPathTheDownloadDirectoryIsListedToo();
  void packetsWaitingWithoutABbsAreOfferedAtTheStart_data();
  void packetsWaitingWithoutABbsAreOfferedAtTheStart();
};

namespace {

QString NoteText(MainWindow* main) {
  QToolBar* note = InboundWatch::Of(*main).Note();
  auto* text = note ? note->findChild<QLabel*>(QStringLiteral("packetArrivalText")) : nullptr;
  return text ? text->text() : QString();
}

// Watches a batch until the BBS list holds `rows` rows and nothing is left
// to unpack; notes the most unpacks ever running at once and whether the
// progress note showed.
struct BatchWatch {
  int mostAtOnce = 0;
  bool noteShown = false;
};

bool WaitForBatch(BrowseReader& reader, int rows, BatchWatch& watch) {
  PacketUnpacking& unpacking = PacketUnpacking::Of(*reader.Main());
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    watch.mostAtOnce = std::max(watch.mostAtOnce, reader.List()->UnpacksInProgress());
    if (QProgressDialog* note = unpacking.ProgressNote(); note && note->isVisible()) {
      watch.noteShown = true;
    }
  });
  probe.start(5);
  const bool done = QTest::qWaitFor(
      [&] {
        return reader.List()->Model()->rowCount() == rows && !unpacking.IsUnpacking() &&
               unpacking.Waiting() == 0 && reader.List()->UnpacksInProgress() == 0;
      },
      kUnarchiverWait);
  return done && QTest::qWaitFor([&] { return !unpacking.ProgressNote(); }, kUnarchiverWait);
}

std::string Fixture(const char* name) { return std::string(TAVRO_FIXTURE_DIR) + "/" + name; }

// The widget a drop at `widget` reaches: the first one up its parents that
// takes drops, as the window system's drop goes.
QWidget* DropTarget(QWidget* widget) {
  while (widget && !widget->acceptDrops() && !widget->isWindow()) widget = widget->parentWidget();
  return widget && widget->acceptDrops() ? widget : nullptr;
}

}  // namespace

void PacketUnpackingTest::filesFromOutsideAreUnpackedInTurn() {
  BrowseReader reader;
  testsupport::TempDir outside;
  std::filesystem::copy_file(Fixture("DEMO1.QWK"), outside.File("DEMO1.QWK"));
  std::filesystem::copy_file(Fixture("MULTICNF.QWK"), outside.File("multicnf.qwk"));
  QVERIFY(outside.Write("NOTES.QWK", "plain text, no archive"));
  reader.Start();
  // The inbound directory already holds another packet named DEMO1.QWK: it
  // stays, and the new one takes a name beside it.
  QVERIFY(testsupport::WriteFileBytes(reader.Inbound() + "/DEMO1.QWK", "an older download"));

  reader.Main()->OpenPackets({outside.File("DEMO1.QWK"), outside.File("multicnf.qwk"),
                              outside.File("NOTES.QWK"), outside.File("GONE.QWK")});
  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 2, watch));
  QCOMPARE(watch.mostAtOnce, 1);
  QVERIFY(watch.noteShown);
  QCOMPARE(reader.List()->Model()->Entry(0)->control.bbsId, std::string("DEMO1"));
  QCOMPARE(reader.List()->Model()->Entry(1)->control.bbsId, std::string("MULTICNF"));
  const QString inbound = QDir(QString::fromStdString(reader.Inbound())).canonicalPath();
  QCOMPARE(
      reader.boxes.texts,
      (QStringList{QString::fromStdString("The packet " + outside.File("GONE.QWK") +
                                          " cannot be copied into the inbound directory ") +
                       QString::fromStdString(reader.Inbound()) + ": No such file or directory.",
                   QString::fromStdString(outside.File("NOTES.QWK") +
                                          " is not a QWK packet (it is no ZIP, LZH, ARC, "
                                          "ARJ or ZOO archive).")}));
  // What came in stays in the inbound directory, the non-packet does not.
  QCOMPARE(QDir(inbound).entryList(QDir::Files),
           (QStringList{"DEMO1-2.QWK", "DEMO1.QWK", "multicnf.qwk"}));
  QCOMPARE(testsupport::ReadFileBytes(reader.Inbound() + "/DEMO1.QWK"), "an older download");
  QVERIFY(std::filesystem::exists(outside.File("NOTES.QWK")));
}

void PacketUnpackingTest::filesDroppedOnTheBbsListAreUnpacked() {
  BrowseReader reader;
  testsupport::TempDir outside;
  std::filesystem::copy_file(Fixture("DEMO1.QWK"), outside.File("DEMO1.QWK"));
  reader.Start();
  QWidget* target = DropTarget(reader.List()->Container()->viewport());
  QCOMPARE(target, static_cast<QWidget*>(reader.Main()));

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside.File("DEMO1.QWK")))});
  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  const QPoint at = target->rect().center();
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &refused);
  QVERIFY(!refused.isAccepted());
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QVERIFY(drop.isAccepted());

  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 1, watch));
  QVERIFY(!watch.noteShown);  // one packet needs no note
  QVERIFY(std::filesystem::exists(reader.Inbound() + "/DEMO1.QWK"));
  QCOMPARE(reader.boxes.texts, QStringList{});
}

void PacketUnpackingTest::dialogUnpacksEverySelectedPacket() {
  BrowseReader reader;
  for (const char* name : {"DEMO1.QWK", "MULTICNF.QWK", "ANSI_DEMO.QWK"}) {
    QVERIFY(reader.CopyFixture(name, name));
  }
  reader.Start();
  RunPacketDialogWith(reader.Main(), [](PacketDialog& dialog) {
    QCOMPARE(dialog.List()->count(), 3);
    dialog.List()->item(0)->setSelected(true);
    dialog.List()->item(2)->setSelected(true);
    NamedButton(&dialog, "unpackButton")->click();
  });
  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 2, watch));
  QCOMPARE(watch.mostAtOnce, 1);
  QVERIFY(watch.noteShown);
  QStringList ids;
  for (int row = 0; row < 2; ++row) {
    ids << QString::fromStdString(reader.List()->Model()->Entry(row)->control.bbsId);
  }
  ids.sort();
  QCOMPARE(ids, (QStringList{"ANSIDEMO", "MULTICNF"}));
}

void PacketUnpackingTest::arrivalsAreNotedAndUnpackedFromTheNote() {
  BrowseReader reader;
  reader.Start();
  MainWindow* main = reader.Main();
  InboundWatch::Of(*main).Retarget();  // the test's inbound path is set after the start
  QVERIFY(!InboundWatch::Of(*main).Note());
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  QTRY_COMPARE_WITH_TIMEOUT(NoteText(main),
                            QStringLiteral("New packet DEMO1.QWK in the inbound directory"),
                            kUnarchiverWait);
  QVERIFY(reader.CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  QTRY_COMPARE_WITH_TIMEOUT(
      NoteText(main), QStringLiteral("New packets DEMO1.QWK, MULTICNF.QWK in the inbound directory"),
      kUnarchiverWait);
  // The note sits in the main window and takes no focus.
  QCOMPARE(InboundWatch::Of(*main).Note()->window(), static_cast<QWidget*>(main));

  NamedButton(InboundWatch::Of(*main).Note(), "unpackArrivalsButton")->click();
  QVERIFY(!InboundWatch::Of(*main).Note());
  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 2, watch));
  QCOMPARE(reader.boxes.texts, QStringList{});
}

void PacketUnpackingTest::withoutInboundPathTheDownloadDirectoryIsListedToo() {
  testsupport::TempDir desktop;
  const std::string downloads = desktop.MakeDirectory("Downloads");
  QVERIFY(desktop.Write("user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + downloads + "\"\n"));
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(desktop.Path()));
  BrowseReader reader;
  std::filesystem::copy_file(Fixture("DEMO1.QWK"), downloads + "/DEMO1.QWK");
  reader.Start();
  MainWindow* main = reader.Main();
  Options().inboundPath.clear();  // the home, the current directory
  InboundWatch::Of(*main).Retarget();

  QStringList before, after;
  bool deleteOnDownload = true;
  RunPacketDialogWith(main, [&](PacketDialog& dialog) {
    for (int row = 0; row < dialog.List()->count(); ++row) before << dialog.List()->item(row)->text();
    // A packet arriving in the inbound directory while the dialog is open.
    QVERIFY(std::filesystem::copy_file(Fixture("MULTICNF.QWK"), reader.Home() + "/MULTICNF.QWK"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.List()->count(), 2, kUnarchiverWait);
    for (int row = 0; row < dialog.List()->count(); ++row) after << dialog.List()->item(row)->text();
    dialog.List()->clearSelection();
    dialog.List()->item(0)->setSelected(true);
    deleteOnDownload = NamedButton(&dialog, "deleteButton")->isEnabled();
    NamedButton(&dialog, "unpackButton")->click();
  });
  qputenv("XDG_CONFIG_HOME", savedConfig);
  QCOMPARE(before.size(), 1);
  QVERIFY(before.first().startsWith("Download * "));
  QVERIFY(before.first().endsWith(" * DEMO1.QWK"));
  QCOMPARE(after.size(), 2);
  QVERIFY(after.last().startsWith("MULTICNF * 26-01-11 10:00 * MULTICNF.QWK"));
  QVERIFY(!deleteOnDownload);

  // The download was copied into the inbound directory and unpacked; the
  // file in the download directory stays.
  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 1, watch));
  QCOMPARE(reader.List()->Model()->Entry(0)->control.bbsId, std::string("DEMO1"));
  QVERIFY(std::filesystem::exists(reader.Home() + "/DEMO1.QWK"));
  QVERIFY(std::filesystem::exists(downloads + "/DEMO1.QWK"));
  // The note names what arrived, not the copy the reader made itself.
  QTest::qWait(3 * InboundWatch::kSettleMilliseconds);
  QCOMPARE(NoteText(main), QStringLiteral("New packet MULTICNF.QWK in the inbound directory"));
}

void PacketUnpackingTest::packetsWaitingWithoutABbsAreOfferedAtTheStart_data() {
  QTest::addColumn<bool>("bbsUnpacked");
  QTest::newRow("no BBS yet") << false;
  QTest::newRow("a BBS unpacked") << true;
}

void PacketUnpackingTest::packetsWaitingWithoutABbsAreOfferedAtTheStart() {
  QFETCH(bool, bbsUnpacked);
  BrowseReader reader;
  // The profile names the inbound directory, so that the start-up scan
  // identifies its packets.
  QDir().mkpath(QString::fromStdString(reader.Home()));
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/tavro.ini",
                                      "[Vandrel TAVRO]\n\"Inbound Path\" = \"" +
                                          reader.Inbound() + "\"\n"));
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  QVERIFY(reader.CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  testsupport::PacketBuilder older;  // an older packet of DEMO1 is left out
  older.Control().bbsId = "DEMO1";
  older.Control().packetDate = "12-24-2025";
  QVERIFY(older.WritePacket(reader.Inbound() + "/OLDDEMO1.QWK"));
  if (bbsUnpacked) {
    testsupport::PacketBuilder other;
    other.Control().bbsId = "HARBOR";
    QVERIFY(reader.WriteBbs("HARBOR", other));
  }
  reader.Start();
  MainWindow* main = reader.Main();
  if (bbsUnpacked) {
    QCOMPARE(WaitPacketScan(kUnarchiverWait), 0);
    QTest::qWait(100);  // the offer would be made from the event loop
    QVERIFY(!InboundWatch::Of(*main).Note());
    return;
  }
  QTRY_COMPARE_WITH_TIMEOUT(NoteText(main),
                            QStringLiteral("No BBS has been unpacked yet. 2 packets wait in the "
                                           "inbound directory: DEMO1.QWK, MULTICNF.QWK."),
                            kUnarchiverWait);
  QAbstractButton* unpackAll = NamedButton(InboundWatch::Of(*main).Note(), "unpackArrivalsButton");
  QCOMPARE(unpackAll->text(), QStringLiteral("Unpack all"));
  unpackAll->click();
  BatchWatch watch;
  QVERIFY(WaitForBatch(reader, 2, watch));
  QVERIFY(watch.noteShown);
  QCOMPARE(reader.List()->Model()->Entry(0)->control.packetDate, std::string("01-11-2026"));
  QCOMPARE(reader.boxes.texts, QStringList{});
}

}  // namespace tavro

QTEST_MAIN(tavro::PacketUnpackingTest)
#include "packet_unpacking_qtest.moc"
