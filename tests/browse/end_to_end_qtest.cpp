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

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"

namespace tavro {

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogUnpacksThePacketChosen();
  void openShowsTheConferencesOfTheUnpackedBbs();
  void viewOpensTheReadingWindowOfTheRow();
  void deleteBbsTakesItsFilesPacketAndWindows();
};

namespace {

QStringList RowTexts(const QAbstractItemModel* model, int row) {
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

// The reader on the three fixture packets, answering Yes, as a user drives
// it from the packet dialog to the conference list of DEMO1.
struct Demo1Reader : BrowseReader {
  Demo1Reader() : BrowseReader(QMessageBox::Yes) {}

  [[nodiscard]] bool StartWithThePackets() {
    for (const char* packet : {"DEMO1.QWK", "MULTICNF.QWK", "ANSI_DEMO.QWK"}) {
      if (!CopyFixture(packet, packet)) return false;
    }
    Start();
    return List() != nullptr;
  }

  // Unpacks DEMO1 through the packet dialog that the BBS list's Unpack
  // opens; `lines` gets the dialog's lines. True once DEMO1's row is listed.
  [[nodiscard]] bool UnpackDemo1(QStringList* lines = nullptr) {
    bool chosen = false;
    RunPacketDialogWith(
        Main(),
        [&](PacketDialog& dialog) {
          QListWidget* packets = dialog.List();
          for (int row = 0; row < packets->count(); ++row) {
            if (lines) *lines << packets->item(row)->text();
            if (packets->item(row)->text().startsWith("DEMO1 ")) packets->setCurrentRow(row);
          }
          chosen = NamedButton(&dialog, "unpackButton")->isEnabled();
          if (chosen) NamedButton(&dialog, "unpackButton")->click();
        },
        NamedButton(List(), "unpackButton"));
    return chosen &&
           QTest::qWaitFor([this] { return List()->Model()->rowCount() == 1; }, kUnarchiverWait);
  }

  // Starts, unpacks DEMO1 and opens its conference list as `conferences`.
  [[nodiscard]] bool OpenDemo1() {
    if (!StartWithThePackets() || !UnpackDemo1()) return false;
    conferences = OpenConferenceList();
    return conferences != nullptr;
  }

  ConferenceList* conferences = nullptr;
};

// Selects the conference list's row `row` and presses View.
QWidget* View(ConferenceList* conferences, int row) {
  conferences->Container()->setCurrentIndex(conferences->Model()->index(row, 0));
  NamedButton(conferences, "viewButton")->click();
  return conferences->Model()->Reader(row);
}

}  // namespace

// The dialog lists the three packets once they are identified; DEMO1 is
// picked and unpacked, and its row appears in the empty BBS list.
void EndToEndTest::dialogUnpacksThePacketChosen() {
  Demo1Reader reader;
  QVERIFY(reader.StartWithThePackets());
  BbsList* list = reader.List();
  QCOMPARE(list->Model()->rowCount(), 0);
  QVERIFY(!NamedButton(list, "openButton")->isEnabled());
  QStringList lines;
  QVERIFY(reader.UnpackDemo1(&lines));
  QCOMPARE(lines, (QStringList{"ANSIDEMO * 26-01-11 12:00 * ANSI_DEMO.QWK",
                               "DEMO1    * 26-01-11 09:00 * DEMO1.QWK",
                               "MULTICNF * 26-01-11 10:00 * MULTICNF.QWK"}));
  QVERIFY(!reader.Main()->Dialog(OwnedDialog::PacketDialog));
  QCOMPARE(RowTexts(list->Model(), 0), (QStringList{"DEMO1", "01-11-2026", "09:00", "Demo BBS"}));
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List"));
  QVERIFY(NamedButton(list, "openButton")->isEnabled());
  QVERIFY(reader.boxes.texts.isEmpty());
}

void EndToEndTest::openShowsTheConferencesOfTheUnpackedBbs() {
  Demo1Reader reader;
  QVERIFY(reader.OpenDemo1());
  ConferenceList* conferences = reader.conferences;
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
}

// View opens the reading window of Main Board, which belongs to the row
// and counts its message read.
void EndToEndTest::viewOpensTheReadingWindowOfTheRow() {
  Demo1Reader reader;
  QVERIFY(reader.OpenDemo1());
  ConferenceList* conferences = reader.conferences;
  QVERIFY(NamedButton(conferences, "viewButton")->isEnabled());
  QVERIFY(View(conferences, 3));
  QCOMPARE(reader.List()->Model()->Entry(0)->lastViewedConference, 0);
  QTRY_COMPARE(RowTexts(conferences->Model(), 3), (QStringList{"0 Main Board", "1", "1", "100%"}));
}

// Delete BBS, both questions answered Yes: the BBS's directory, its packet
// and its windows go; the other packets stay.
void EndToEndTest::deleteBbsTakesItsFilesPacketAndWindows() {
  Demo1Reader reader;
  QVERIFY(reader.OpenDemo1());
  ConferenceList* conferences = reader.conferences;
  QPointer<QWidget> conferenceFrame = conferences->parentWidget();
  QPointer<QWidget> readingWindow = View(conferences, 3);
  QVERIFY(readingWindow);
  BbsList* list = reader.List();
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
