// The "Select QWK packet" dialog: its lines and notices after the
// identification, the questions before an unpack in their order, the
// refusals, and deleting packets.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>
#include <filesystem>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/files/tags.h"
#include "reader/resources/help_table.h"
#include "reader/settings/option_checks.h"
#include "reader/settings/program_options.h"
#include "reader/settings/windows/paths_dialog.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/unpack/windows/unpack_texts.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_tags.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class PacketDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void linesAndNotices_data();
  void linesAndNotices();
  void noticeLeadsToThePathsDialogAndFillsAgain();
  void thePathsDialogsNewInboundPathIsScanned();
  void keysStartOnTheFirstLine();
  void helpShowsTheDialogsPanel();
  void overwriteQuestionComesBeforeTheRepliesQuestion();
  void packetWithoutUsableUnarchiverIsRefused();
  void fileThatIsNoPacketSaysWhyAndCanBeDeleted();
  void hangingUnarchiverLeavesTheDialogResponsive();
  void unpackIntoATakenNameReportsTheFailure();
  void unpackFailuresSayWhy_data();
  void unpackFailuresSayWhy();
  void deleteAsksAndRemovesTheLine();
  void deleteFailureNamesTheSystemError();
  void deletedPacketNoticeRemovesItsLine();
  void selectedPacketIsStagedUntilUnpackOrClose();
};

namespace {

QStringList Lines(const PacketDialog& dialog) {
  QStringList lines;
  for (int row = 0; row < dialog.List()->count(); ++row) lines << dialog.List()->item(row)->text();
  return lines;
}

QStringList SelectedLines(const PacketDialog& dialog) {
  QStringList lines;
  for (const QListWidgetItem* item : dialog.List()->selectedItems()) lines << item->text();
  return lines;
}

// The BBS id of the packet in the staging directory, "" when none is there.
std::string StagedBbs(const BrowseReader& reader) {
  const auto control = ReadControlFile(JoinPath(reader.Home(), kStagingDirectory));
  return control ? control->bbsId : std::string();
}

bool StagingExists(const BrowseReader& reader) {
  return DirectoryExists(JoinPath(reader.Home(), kStagingDirectory));
}

void Select(PacketDialog& dialog, const QString& start) {
  for (int row = 0; row < dialog.List()->count(); ++row) {
    if (dialog.List()->item(row)->text().startsWith(start)) dialog.List()->setCurrentRow(row);
  }
}

}  // namespace

void PacketDialogTest::linesAndNotices_data() {
  QTest::addColumn<QStringList>("inbound");  // fixture name, or "-" + name for a junk file
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("notice");
  const QString demo1 = "DEMO1    * 26-01-11 09:00 * DEMO1.QWK";
  QTest::newRow("empty") << QStringList{} << QStringList{}
                         << "No QWK packets found in inbound directory.\nPress Enter to change "
                            "the inbound path.";
  QTest::newRow("all listed") << QStringList{"MULTICNF.QWK", "DEMO1.QWK"}
                              << QStringList{demo1, "MULTICNF * 26-01-11 10:00 * MULTICNF.QWK"}
                              << QString();
  // Files that are no packets are listed with the reason: the notice about
  // unarchivers is for packets of a kind none is set up for.
  const QString junk = "Not a QWK packet: JUNK.QWK (it is no ZIP, LZH, ARC, ARJ or ZOO archive)";
  const QString brokenZip = "Not a QWK packet: ZIPPED.Q01 (the archive is damaged or cut short)";
  QTest::newRow("one not a packet")
      << QStringList{"DEMO1.QWK", "-JUNK.QWK"} << QStringList{demo1, junk} << QString();
  QTest::newRow("none a packet") << QStringList{"-JUNK.QWK", "-ZIPPED.Q01"}
                                 << QStringList{junk, brokenZip} << QString();
  QTest::newRow("one without unarchiver")
      << QStringList{"DEMO1.QWK", "-JUNK.QWK", "-PACKET.ARJ.QWK"} << QStringList{demo1, junk}
      << "Additional QWK packet(s) found but valid unarchiver for it/them not located.\nPress "
         "Enter to change archiver specifications.";
  QTest::newRow("none with unarchiver")
      << QStringList{"-PACKET.ARJ.QWK"} << QStringList{}
      << "QWK packets found but valid unarchiver not located.\nPress Enter to change archiver "
         "specifications.";
}

void PacketDialogTest::linesAndNotices() {
  QFETCH(QStringList, inbound);
  QFETCH(QStringList, lines);
  QFETCH(QString, notice);
  // Cancel on the notice: Enter would go on into the paths dialog.
  BrowseReader reader(QMessageBox::Cancel);
  for (const QString& name : inbound) {
    if (name.startsWith('-')) {
      // Plain junk, a broken zip, and an ARJ archive, which nothing unpacks.
      const std::string bytes = name.endsWith("Q01")   ? std::string("PK\x03\x04junk", 8)
                                : name.contains("ARJ") ? std::string("\x60\xEA junk", 7)
                                                       : std::string("junk");
      QVERIFY(
          testsupport::WriteFileBytes(reader.Inbound() + "/" + name.mid(1).toStdString(), bytes));
    } else {
      QVERIFY(reader.CopyFixture(name.toStdString(), name.toStdString()));
    }
  }
  reader.Start();
  QStringList shown, selected;
  bool unpackOn = false, deleteOn = false;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    shown = Lines(dialog);
    selected = SelectedLines(dialog);
    unpackOn = NamedButton(&dialog, "unpackButton")->isEnabled();
    deleteOn = NamedButton(&dialog, "deleteButton")->isEnabled();
    dialog.reject();
  });
  QCOMPARE(shown, lines);
  // The first line is selected when there is one; the buttons follow it.
  QCOMPARE(selected, lines.mid(0, 1));
  QCOMPARE(unpackOn, !lines.isEmpty());
  QCOMPARE(deleteOn, !lines.isEmpty());
  QCOMPARE(reader.boxes.texts, notice.isEmpty() ? QStringList{} : QStringList{notice});
  if (!notice.isEmpty()) QCOMPARE(reader.boxes.captions.first(), QStringLiteral("Notice!"));
}

void PacketDialogTest::noticeLeadsToThePathsDialogAndFillsAgain() {
  BrowseReader reader(QMessageBox::Cancel);
  // Enter on the first notice only: a second one ends the loop of fills.
  reader.boxes.AnswerInTurn({QMessageBox::Ok});
  reader.Start();
  MainWindow* main = reader.Main();
  // Stands in for the paths dialog: the user points at a directory with a packet.
  int pathsShown = 0;
  main->SetCommandHandler(MainCommand::Paths, [&](MainWindow&) {
    ++pathsShown;
    QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  });
  QStringList shown;
  RunPacketDialogWith(main, [&](PacketDialog& dialog) {
    QTRY_COMPARE_WITH_TIMEOUT(dialog.List()->count(), 1, kUnarchiverWait);
    shown = Lines(dialog);
    dialog.reject();
  });
  QCOMPARE(pathsShown, 1);
  QCOMPARE(reader.boxes.texts.size(), 1);  // the second fill finds the packet
  QCOMPARE(shown, QStringList{"DEMO1    * 26-01-11 09:00 * DEMO1.QWK"});
}

// The program's own paths dialog behind the notice: the inbound path the
// user gives there is scanned when the dialog fills again.
void PacketDialogTest::thePathsDialogsNewInboundPathIsScanned() {
  BrowseReader reader(QMessageBox::Cancel);
  reader.boxes.AnswerInTurn({QMessageBox::Ok});
  const std::string elsewhere = reader.Home() + "/elsewhere";
  QVERIFY(std::filesystem::create_directory(elsewhere));
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  std::filesystem::rename(reader.Inbound() + "/DEMO1.QWK", elsewhere + "/DEMO1.QWK");
  reader.Start();
  int pathsShown = 0;
  QStringList shown;
  // Both dialogs are answered from their own loops: the paths dialog runs
  // inside the packet dialog's.
  QTimer answer;
  connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* paths = qobject_cast<PathsDialog*>(modal)) {
      ++pathsShown;
      paths->Field(kInboundField)->setText(QString::fromStdString(elsewhere));
      // Archivers this machine lacks would be refused.
      for (std::size_t field = kZipField; field < kPathFieldCount; ++field) {
        QLineEdit* edit = paths->Field(PathField(field));
        if (!NamesProgram(edit->text().toStdString())) edit->clear();
      }
      paths->OkButton()->click();
    } else if (auto* packets = qobject_cast<PacketDialog*>(modal);
               packets && !packets->IsFilling() && packets->List()->count() > 0) {
      shown = Lines(*packets);
      packets->reject();
    }
  });
  answer.start(20);
  // Whatever happens, the test ends.
  QTimer::singleShot(kUnarchiverWait, [] {
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  reader.Main()->RunCommand(MainCommand::Unpack);
  QCOMPARE(pathsShown, 1);
  QCOMPARE(Options().inboundPath, elsewhere);
  QCOMPARE(shown, QStringList{"DEMO1    * 26-01-11 09:00 * DEMO1.QWK"});
}

void PacketDialogTest::keysStartOnTheFirstLine() {
  BrowseReader reader;
  for (const char* packet : {"MULTICNF.QWK", "DEMO1.QWK", "ANSI_DEMO.QWK"}) {
    QVERIFY(reader.CopyFixture(packet, packet));
  }
  reader.Start();
  QList<int> currentRows;
  QStringList selected;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    QApplication::setActiveWindow(&dialog);
    dialog.List()->setFocus();
    currentRows << dialog.List()->currentRow();
    selected << SelectedLines(dialog);
    QTest::keyClick(dialog.List(), Qt::Key_Down);
    currentRows << dialog.List()->currentRow();
    selected << SelectedLines(dialog);
    QTest::keyClick(dialog.List(), Qt::Key_Up);
    currentRows << dialog.List()->currentRow();
    dialog.reject();
  });
  QCOMPARE(currentRows, (QList<int>{0, 1, 0}));
  QCOMPARE(selected, (QStringList{"ANSIDEMO * 26-01-11 12:00 * ANSI_DEMO.QWK",
                                  "DEMO1    * 26-01-11 09:00 * DEMO1.QWK"}));
}

// The help table names the dialog's controls as they are named; its Help
// button shows the same panel.
void PacketDialogTest::helpShowsTheDialogsPanel() {
  BrowseReader reader(QMessageBox::Cancel);  // the notice of the empty inbound
  reader.Start();
  QStringList panels;
  QString shown;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    for (const ControlPanel& entry : ControlPanels()) {
      if (entry.window != dialog.objectName().toStdString()) continue;
      for (std::string_view name : entry.controls) {
        const QString control = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        const auto* widget = dialog.findChild<QWidget*>(control);
        const std::string panel = widget ? std::string(HelpPanelForFocus(widget)) : "missing";
        panels << control + '=' + QString::fromStdString(panel);
      }
    }
    NamedButton(&dialog, "helpButton")->click();
    if (const HelpWindow* help = reader.session->help->Window()) {
      shown = help->Browser()->source().fileName();
    }
    dialog.reject();
  });
  QCOMPARE(panels, (QStringList{"packetList=select-packet", "unpackButton=select-packet",
                                "deleteButton=select-packet", "cancelButton=select-packet",
                                "helpButton=select-packet"}));
  QCOMPARE(shown, QStringLiteral("select-packet.html"));
}

void PacketDialogTest::overwriteQuestionComesBeforeTheRepliesQuestion() {
  BrowseReader reader(QMessageBox::No);
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  testsupport::PacketBuilder older;
  older.Control().bbsId = "DEMO1";
  older.Control().packetDate = "12-24-2025";
  older.Control().packetTime = "18:30:00";
  QVERIFY(reader.WriteBbs("DEMO1", older));
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/DEMO1/Replies.NDX", std::string(5, '\0')));
  const QString overwrite =
      "There already exist unpacked messages for DEMO1 dated 12-24-2025 at 18:30:00. Do you "
      "want to overwrite these messages?";
  const QString replies =
      "Replies exist for DEMO1! If you proceed, they will be erased! If you do not wish this, "
      "press 'Cancel'.";

  reader.Start();
  MainWindow* main = reader.Main();
  const auto unpackDemo1 = [main] {
    RunPacketDialogWith(main, [](PacketDialog& dialog) {
      Select(dialog, "DEMO1");
      NamedButton(&dialog, "unpackButton")->click();
    });
  };
  unpackDemo1();
  QCOMPARE(reader.boxes.texts, QStringList{overwrite});
  QCOMPARE(reader.boxes.defaults.first(), QMessageBox::No);

  // Yes to the first, Cancel to the second.
  reader.boxes.texts.clear();
  reader.boxes.defaults.clear();
  reader.boxes.AnswerInTurn({QMessageBox::Yes, QMessageBox::Cancel});
  unpackDemo1();
  QCOMPARE(reader.boxes.texts, (QStringList{overwrite, replies}));
  QCOMPARE(reader.boxes.defaults.last(), QMessageBox::Cancel);
  // Nothing was unpacked: the old messages and replies are still there.
  QCOMPARE(reader.List()->UnpacksInProgress(), 0);
  QVERIFY(std::filesystem::exists(reader.Home() + "/DEMO1/Replies.NDX"));
  QCOMPARE(QString::fromStdString(reader.List()->Model()->Entry(0)->control.packetDate),
           QStringLiteral("12-24-2025"));
}

void PacketDialogTest::packetWithoutUsableUnarchiverIsRefused() {
  BrowseReader reader;
  const std::string path = reader.Inbound() + "/ODD.QWK";
  QVERIFY(testsupport::WriteFileBytes(path, "not an archive of any kind"));
  // Tagged by an earlier run, so it is listed.
  QVERIFY(testsupport::TagAsIdentified(path, "ODD", "26-01-11 09:00"));
  reader.Start();
  RunPacketDialogWith(reader.Main(), [](PacketDialog& dialog) {
    Select(dialog, "ODD");
    NamedButton(&dialog, "unpackButton")->click();
  });
  QCOMPARE(reader.boxes.texts,
           QStringList{QString::fromStdString("Cannot unpack file '" + path +
                                              "'!\nIt is no archive of a kind tavro knows.")});
  // A kind the reader knows, with no program set up for it.
  QCOMPARE(CannotUnpackText("in/X.QWK", ArchiverKind::Arj),
           QStringLiteral("Cannot unpack file 'in/X.QWK'!\nNo usable unarchiver for ARJ packets "
                          "is set up."));
  QCOMPARE(reader.boxes.captions, QStringList{"Warning!"});
  QVERIFY(!std::filesystem::exists(reader.Home() + "/ODD"));
}

void PacketDialogTest::fileThatIsNoPacketSaysWhyAndCanBeDeleted() {
  BrowseReader reader(QMessageBox::Yes);
  const std::string path = reader.Inbound() + "/EMPTY.QWK";
  QVERIFY(testsupport::WriteFileBytes(path, ""));
  reader.Start();
  bool stillOpen = false;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    Select(dialog, "Not a QWK packet: EMPTY.QWK");
    NamedButton(&dialog, "unpackButton")->click();
    stillOpen = dialog.isVisible();
    NamedButton(&dialog, "deleteButton")->click();
    dialog.reject();
  });
  QVERIFY(stillOpen);
  QCOMPARE(reader.boxes.texts.first(),
           QStringLiteral("'EMPTY.QWK' cannot be unpacked: it is not a QWK packet (the file is "
                          "empty)."));
  QCOMPARE(reader.boxes.texts.size(), 2);  // and the question before deleting
  QVERIFY(!std::filesystem::exists(path));
}

void PacketDialogTest::hangingUnarchiverLeavesTheDialogResponsive() {
  BrowseReader reader;
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "NEW.QWK"));  // not tagged yet: the dialog identifies it
  const std::string hang = reader.Home() + "/hang";
  QVERIFY(testsupport::WriteFileBytes(hang, "#!/bin/sh\nexec sleep 60\n"));
  QVERIFY(std::filesystem::exists(hang));
  std::filesystem::permissions(hang, std::filesystem::perms::owner_all);
  reader.Start();
  Options().unzipCommand = hang;
  // While the unarchiver hangs the dialog keeps handling events, busy; the
  // user can still cancel it.
  int ticks = 0;
  bool busyWhileTicking = false;
  QTimer probe;
  connect(&probe, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<PacketDialog*>(QApplication::activeModalWidget());
    if (!dialog || ++ticks < 10) return;
    probe.stop();
    busyWhileTicking = dialog->IsFilling() && dialog->List()->count() == 0;
    dialog->reject();
  });
  probe.start(20);
  reader.Main()->RunCommand(MainCommand::Unpack);
  QVERIFY(busyWhileTicking);
}

void PacketDialogTest::unpackIntoATakenNameReportsTheFailure() {
  BrowseReader reader;
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  // A file holds the name the BBS directory needs.
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/DEMO1", "in the way"));
  reader.Start();
  MainWindow* main = reader.Main();
  RunPacketDialogWith(main, [](PacketDialog& dialog) {
    Select(dialog, "DEMO1");
    NamedButton(&dialog, "unpackButton")->click();
  });
  QTRY_COMPARE_WITH_TIMEOUT(
      reader.boxes.texts,
      QStringList{"Error unpacking QWK packet into 'DEMO1'!\nThe BBS directory DEMO1 cannot be "
                  "made or emptied: Not a directory."},
      kUnarchiverWait);
  QCOMPARE(reader.boxes.captions, QStringList{"Warning!"});
  QTRY_COMPARE_WITH_TIMEOUT(reader.List()->UnpacksInProgress(), 0, kUnarchiverWait);
  QCOMPARE(reader.List()->windowTitle(), QStringLiteral("BBS List"));
  QCOMPARE(reader.List()->Model()->rowCount(), 0);
}

void PacketDialogTest::unpackFailuresSayWhy_data() {
  QTest::addColumn<int>("failure");
  QTest::addColumn<int>("check");
  QTest::addColumn<qulonglong>("found");
  QTest::addColumn<qulonglong>("limit");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<int>("signal");
  QTest::addColumn<QString>("why");
  const auto row = [&](const char* what, UnpackFailure failure, PacketCheck check,
                       std::uint64_t found, std::uint64_t limit, const QByteArray& name, int signal,
                       const QString& why) {
    QTest::newRow(what) << static_cast<int>(failure) << static_cast<int>(check) << qulonglong(found)
                        << qulonglong(limit) << name << signal << why;
  };
  row("declared size", UnpackFailure::PacketRefused, PacketCheck::TooLarge, 3ull << 30, 1ull << 30,
      "", 0,
      "The packet unpacks to 3 GB, more than the 1 GB that may be unpacked here (at most 1 "
      "GB, and no more than the disk holds less a reserve of 64 MB).");
  row("past every size", UnpackFailure::PacketRefused, PacketCheck::TooLarge, ~0ull, 5000, "", 0,
      "The packet unpacks to more than 16 million TB, more than the 4.9 KB that may be "
      "unpacked here (at most 1 GB, and no more than the disk holds less a reserve of 64 MB).");
  row("entries", UnpackFailure::PacketRefused, PacketCheck::TooManyEntries, 16385, 16384, "", 0,
      "The packet holds 16385 files and directories or more; at most 16384 are unpacked.");
  row("unsafe name, escaped", UnpackFailure::PacketRefused, PacketCheck::UnsafeName, 0, 0,
      "../\x1b[2J\\x\xe9", 0,
      "The packet names a file \"../\\x1b[2J\\x5cx\\xe9\" that would be written outside the "
      "BBS directory.");
  row("written outside", UnpackFailure::PacketRefused, PacketCheck::WroteOutside, 0, 0,
      "../escaped\n", 0,
      "The unarchiver wrote \"../escaped\\x0a\" outside the BBS directory; it has been removed.");
  row("a link leading outside", UnpackFailure::PacketRefused, PacketCheck::LinkOutside, 0, 0,
      "NEWS", 0,
      "The packet holds a link \"NEWS\" that leads outside the BBS directory; it has been "
      "removed.");
  row("the unarchiver's refusal, without figures", UnpackFailure::PacketRefused,
      PacketCheck::TooLarge, 0, 0, "", 0,
      "The packet unpacks to more than may be unpacked here (at most 1 GB, and no more than the "
      "disk holds less a reserve of 64 MB), or a file in it is larger than the packet says.");
  row("damaged", UnpackFailure::PacketRefused, PacketCheck::Unreadable, 0, 0, "", 0,
      "The packet's list of files cannot be read: it is damaged or cut short.");
  row("signal", UnpackFailure::NoControlFile, PacketCheck::Fits, 0, 0, "", 9,
      "The unarchiver was ended by signal 9 (Killed) and left no Control.Dat: BAD.QWK is damaged "
      "or no QWK packet.");
}

void PacketDialogTest::unpackFailuresSayWhy() {
  QFETCH(int, failure);
  QFETCH(int, check);
  QFETCH(qulonglong, found);
  QFETCH(qulonglong, limit);
  QFETCH(QByteArray, name);
  QFETCH(int, signal);
  QFETCH(QString, why);
  UnpackOutcome outcome;
  outcome.bbsId = "DEMO1";
  outcome.code = kUnpackFailed;
  outcome.fileName = "BAD.QWK";
  outcome.failure = static_cast<UnpackFailure>(failure);
  outcome.refusal =
      PacketVerdict{static_cast<PacketCheck>(check), found, limit, name.toStdString()};
  outcome.end.signal = signal;
  QCOMPARE(UnpackFailureText(outcome), "Error unpacking QWK packet into 'DEMO1'!\n" + why);
}

void PacketDialogTest::deleteAsksAndRemovesTheLine() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  QVERIFY(reader.CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  reader.Start();
  QStringList left;
  bool enabledAfterLast = true;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    Select(dialog, "DEMO1");
    QApplication::setActiveWindow(&dialog);
    dialog.List()->setFocus();
    QTest::keyClick(dialog.List(), Qt::Key_Delete);  // the Delete key clicks "Delete"
    left = Lines(dialog);
    Select(dialog, "MULTICNF");
    NamedButton(&dialog, "deleteButton")->click();
    enabledAfterLast = NamedButton(&dialog, "unpackButton")->isEnabled() ||
                       NamedButton(&dialog, "deleteButton")->isEnabled();
    dialog.reject();
  });
  QCOMPARE(left, QStringList{"MULTICNF * 26-01-11 10:00 * MULTICNF.QWK"});
  QVERIFY(!enabledAfterLast);
  QCOMPARE(reader.boxes.texts.size(), 2);
  QCOMPARE(reader.boxes.texts.first(),
           QStringLiteral("You are about to delete the QWK packet for the selected item from "
                          "your InBound directory! Is this what you wish to do?"));
  QCOMPARE(reader.boxes.defaults.first(), QMessageBox::No);
  QVERIFY(!std::filesystem::exists(reader.Inbound() + "/DEMO1.QWK"));
  QVERIFY(!std::filesystem::exists(reader.Inbound() + "/MULTICNF.QWK"));
}

void PacketDialogTest::deleteFailureNamesTheSystemError() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  reader.Start();
  const std::string path = reader.Inbound() + "/DEMO1.QWK";
  int lines = -1;
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    Select(dialog, "DEMO1");
    std::filesystem::remove(path);  // gone before the user deletes it
    NamedButton(&dialog, "deleteButton")->click();
    lines = dialog.List()->count();
    dialog.reject();
  });
  QCOMPARE(lines, 1);
  QCOMPARE(reader.boxes.texts.last(),
           QString::fromStdString("System Error 0x0002 while attempting to remove file '" + path +
                                  "': No such file or directory."));
  QCOMPARE(reader.boxes.captions.last(), QStringLiteral("TAVRO Error!"));
}

void PacketDialogTest::deletedPacketNoticeRemovesItsLine() {
  BrowseReader reader;
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  QVERIFY(reader.CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  reader.Start();
  MainWindow* main = reader.Main();
  QStringList left;
  RunPacketDialogWith(main, [&](PacketDialog& dialog) {
    const std::string id = "MULTICNF", date = "26-01-11 10:00", otherDate = "26-01-11 11:00";
    // To the main window's packet dialog, as the BBS list's offer sends it.
    QCOMPARE(main->Dialog(OwnedDialog::PacketDialog), &dialog);
    Send(main->Dialog(OwnedDialog::PacketDialog), PacketDeleted{id, otherDate});
    // The BBS's messages deleted, not its packet.
    main->Broadcast(CloseBbsWindows{id, BbsClosing::kMessagesDeleted});
    left = Lines(dialog);
    Send(main->Dialog(OwnedDialog::PacketDialog), PacketDeleted{id, date});
    left += Lines(dialog);
    dialog.reject();
  });
  const QString demo1 = "DEMO1    * 26-01-11 09:00 * DEMO1.QWK";
  QCOMPARE(left, (QStringList{demo1, "MULTICNF * 26-01-11 10:00 * MULTICNF.QWK", demo1}));
}

// The selected packet unpacks aside while the user decides; another
// selection, Delete and closing the dialog remove it, Unpack moves it in.
void PacketDialogTest::selectedPacketIsStagedUntilUnpackOrClose() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  QVERIFY(reader.CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  reader.Start();
  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsFilling(), kUnarchiverWait);
    Select(dialog, "DEMO1");
    QTRY_COMPARE_WITH_TIMEOUT(StagedBbs(reader), std::string("DEMO1"), kUnarchiverWait);
    Select(dialog, "MULTICNF");
    QTRY_COMPARE_WITH_TIMEOUT(StagedBbs(reader), std::string("MULTICNF"), kUnarchiverWait);
    NamedButton(&dialog, "deleteButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!StagingExists(reader), kUnarchiverWait);
    Select(dialog, "DEMO1");
    QTRY_COMPARE_WITH_TIMEOUT(StagedBbs(reader), std::string("DEMO1"), kUnarchiverWait);
    dialog.reject();
  });
  QTRY_VERIFY_WITH_TIMEOUT(!StagingExists(reader), kUnarchiverWait);
  QCOMPARE(reader.List()->Model()->rowCount(), 0);

  RunPacketDialogWith(reader.Main(), [&](PacketDialog& dialog) {
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsFilling(), kUnarchiverWait);
    Select(dialog, "DEMO1");
    QTRY_COMPARE_WITH_TIMEOUT(StagedBbs(reader), std::string("DEMO1"), kUnarchiverWait);
    NamedButton(&dialog, "unpackButton")->click();
  });
  QTRY_COMPARE_WITH_TIMEOUT(reader.List()->UnpacksInProgress(), 0, kUnarchiverWait);
  QTRY_COMPARE_WITH_TIMEOUT(reader.List()->Model()->rowCount(), 1, kUnarchiverWait);
  QVERIFY(!StagingExists(reader));
  const auto unpacked = ReadControlFile(JoinPath(reader.Home(), "DEMO1"));
  QVERIFY(unpacked);
  QCOMPARE(unpacked->bbsId, std::string("DEMO1"));
}

}  // namespace tavro

QTEST_MAIN(tavro::PacketDialogTest)
#include "packet_dialog_qtest.moc"
