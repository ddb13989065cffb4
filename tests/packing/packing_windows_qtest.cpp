// The packing windows with the real zip and unzip: "Package Replies",
// "Save Packet" with Append and Overwrite, "Replies" for stored replies
// and for a packet's summary, the path dialog, the note while the archiver
// runs, and what the user is told when packing fails.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "reader/browse/conference_rows.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/files/reply_file.h"
#include "reader/packing/reply_lists.h"
#include "reader/packing/windows/package_dialog.h"
#include "reader/packing/windows/packing_run.h"
#include "reader/packing/windows/save_packet_dialog.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/archivers.h"
#include "tests/support/browse_home.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_widgets.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class PackingWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void packsAppendsAndOverwritesThroughTheDialogs();
  void packageListFollowsStoredReplies();
  void failuresAreReportedAndKeepTheReplies();
  void noUsableArchiverEndsTheRun();
  void failuresOnAFileNameItAndTheReason();
  void conferenceListCountsWhatIsStillStored();
  void unwritableOutboundFallsBackToTheCurrentDirectory();
  void pathDialogTakesOnlyExistingDirectories();
  void noteStandsWhileTheArchiverRuns();
  void fiveHundredRepliesPackAndAreListed();
  void lzhAndArcPack_data();
  void lzhAndArcPack();
};

namespace {

using testsupport::ClickLater;
using testsupport::ModalScript;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Copies the texts out, so they can still be compared after the dialog has gone. An empty list
// gives no lines, so callers that want the first line use value(0), which then gives an empty
// string, or check the size beforehand.
QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
  return lines;
}

// Selects the lines of the BBSes `ids` and clicks OK.
ModalScript::Step ChooseBbses(const QStringList& ids) {
  return {"packageDialog", [ids](QWidget& dialog) {
            auto* list = Named<QListWidget>(&dialog, "packageList");
            QVERIFY(!NamedButton(&dialog, "okButton")->isEnabled());
            // Its lines are columns: id, count, name.
            QVERIFY(KeepsColumns(list->font()));
            for (int row = 0; row < list->count(); ++row) {
              for (const QString& id : ids) {
                if (list->item(row)->text().startsWith(id + " "))
                  list->item(row)->setSelected(true);
              }
            }
            ClickLater(NamedButton(&dialog, "okButton"));
          }};
}

ModalScript::Step Click(const QString& window, const char* button) {
  // The step keeps the pointer `button`, not a copy of the text, and uses it once the window is
  // up. Pass a string literal or something else that lives as long as the script.
  return {window, [button](QWidget& dialog) { ClickLater(NamedButton(&dialog, button)); }};
}

// "Replies" shows `count` lines under `title`; `first`, when given, starts
// the first line's subject.
ModalScript::Step ExpectReplies(const QString& title, int count, const QString& first = {}) {
  return {"repliesDialog", [title, count, first](QWidget& dialog) {
            const auto* list = Named<QListWidget>(&dialog, "repliesList");
            const QStringList lines = Lines(list);
            ClickLater(NamedButton(&dialog, "okButton"));
            QVERIFY(KeepsColumns(list->font()));
            QCOMPARE(dialog.windowTitle(), title);
            QCOMPARE(lines.size(), count);
            if (!first.isEmpty())
              QVERIFY2(lines.first().contains("Sb: " + first), qPrintable(lines.first()));
          }};
}

struct PackingReader : BrowseReader {
  // Two BBSes, each with a packet of one default message, are written before Start. The outbound
  // directory lies beside the home directory, not in it, and the setting is pointed there after
  // Start. A BBS that can't be written ends the whole program through qFatal, since no test could
  // go on without it.
  PackingReader() {
    for (const char* id : {"DEMO1", "DEMO2"}) {
      testsupport::PacketBuilder packet;
      packet.Control().bbsId = id;
      packet.Control().bbsName = std::string(id) + " BBS";
      packet.Add(testsupport::MessageSpec{});
      if (!WriteBbs(id, packet)) qFatal("no BBS directory");
    }
    outbound = Home() + "/../outbound";
    std::filesystem::create_directories(outbound);
    Start();
    Options().outboundPath = outbound;
  }

  // Stores a reply in the BBS `id`, as the envelope's end does.
  static void Store(const std::string& subject, const std::string& text,
                    const std::string& id = "DEMO1", std::uint16_t conference = 3) {
    // The reply ends up in <id>/<id>.MSG below the current directory, which is where the tests
    // read it back. Nothing tells the windows about it; a test that needs an open list to follow
    // must send StoredRepliesChanged itself.
    testsupport::MessageSpec spec;
    spec.conference = conference;
    spec.to = "SYSOP";
    spec.from = "TEST USER";
    spec.subject = subject;
    MessageHeader h = testsupport::PacketBuilder::MakeHeader(spec, 0, std::to_string(conference));
    // The expected 1 is no running count: the test with five hundred replies gets it for each of
    // them. A failure here returns from Store alone, so the test is marked as failed but carries
    // on.
    QCOMPARE(AppendReply(id, h, text, id), 1);
  }

  // Runs "Pack replies..." with `steps` acting on its windows; true when
  // every step ran.
  bool Pack(std::initializer_list<ModalScript::Step> steps) const {
    // The script has to exist before the command starts, as the windows come up inside RunCommand.
    // Done is read as soon as the command returns, so a run that ends early leaves steps over, and
    // the warning names the window that was waited for.
    ModalScript script(steps);
    Main()->RunCommand(MainCommand::Pack);
    if (!script.Done()) qWarning("Packing ended before the window %s", qPrintable(script.Next()));
    return script.Done();
  }

  std::string Packet(const std::string& id = "DEMO1") const { return outbound + "/" + id + ".REP"; }

  // The bytes of the reply file as unzip extracts it from `packet`.
  std::string Unzipped(const std::string& packet, const std::string& name = "DEMO1.MSG") const {
    const std::string into = Home() + "/../unzipped";
    // Clearing the directory keeps a file from an earlier extraction from being taken for this
    // packet's. If unzip fails, the result is empty and so can't equal the bytes of a stored reply
    // file.
    std::filesystem::remove_all(into);
    if (testsupport::RunProgram({"unzip", "-q", "-o", packet, "-d", into}) != 0) return {};
    return ReadFileBytes(into + "/" + name);
  }

  std::string outbound;
};

}  // namespace

void PackingWindowsTest::packsAppendsAndOverwritesThroughTheDialogs() {
  PackingReader reader;
  reader.Store("First answer", "Line one\nLine two\n");
  reader.Store("Second answer", std::string(200, 'x') + "\n", "DEMO1", 7);
  // Read before packing, because a successful run removes the file. The size counts 128-byte
  // blocks: one at the start of the file, two for the first reply (header and one text block), and
  // three for the second, whose 201 bytes of text need two blocks.
  const std::string replies = ReadFileBytes("DEMO1/DEMO1.MSG");
  QCOMPARE(replies.size(), std::size_t{128 * (1 + 2 + 3)});

  // "Save Packet" stays up beneath "Replies", so the script names it twice: once to open the list
  // of pending replies and check the fields, and again to pack after that list is closed.
  QVERIFY(reader.Pack(
      {ChooseBbses({"DEMO1"}),
       {"savePacketDialog",
        [&reader](QWidget& dialog) {
          ClickLater(NamedButton(&dialog, "listPendingButton"));
          QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text().toStdString(), reader.Packet());
          QCOMPARE(Lines(Named<QListWidget>(&dialog, "archiverList")).value(0), "zip -j");
          // No packet exists yet, so the label is empty and the controls that deal with an
          // existing one are hidden. The next run, with a packet in place, finds them in use.
          QVERIFY(Named<QLabel>(&dialog, "existingLabel")->text().isEmpty());
          QVERIFY(!Named<QRadioButton>(&dialog, "appendButton")->isVisible());
          QVERIFY(!NamedButton(&dialog, "listExistingButton")->isVisible());
        }},
       ExpectReplies("Pending Replies: DEMO1", 2, "First answer"),
       Click("savePacketDialog", "packButton")}));
  QVERIFY(reader.boxes.texts.contains("Reply packing process is complete."));
  QCOMPARE(reader.boxes.captions.last(), QString("DEMO1"));
  const std::string packed = reader.Unzipped(reader.Packet());
  QCOMPARE(packed, replies);
  // The first reply's text starts after the leading block and its own header, at byte 256. Each
  // line break is stored as the byte E3, which makes 8 + 1 + 8 + 1 = 18 bytes.
  QCOMPARE(packed.substr(2 * 128, 18), std::string("Line one\xE3Line two\xE3"));
  QVERIFY(!FileExists("DEMO1/DEMO1.MSG"));
  QVERIFY(!FileExists("DEMO1/Replies.NDX"));

  // Append: the packet is there; the new reply goes first.
  reader.Store("Third answer", "three\n");
  const std::string third = ReadFileBytes("DEMO1/DEMO1.MSG");
  QVERIFY(reader.Pack(
      {ChooseBbses({"DEMO1"}),
       {"savePacketDialog",
        [](QWidget& dialog) {
          ClickLater(NamedButton(&dialog, "listExistingButton"));
          QCOMPARE(Named<QLabel>(&dialog, "existingLabel")->text(), QString("Existing Packet!"));
          QCOMPARE(dialog.windowTitle(),
                   QString("Pack Replies - EXISTING PACKET: Select overwrite or append"));
          // Append is what the dialog proposes until the user picks something else. The run goes
          // on without touching the choice, so the merge below tests this default.
          QVERIFY(Named<QRadioButton>(&dialog, "appendButton")->isChecked());
        }},
       ExpectReplies("Existing Replies: DEMO1", 2, "First answer"),
       Click("savePacketDialog", "packButton")}));
  // A merged file has a single leading block. The new file is kept whole and the old one follows
  // without its first 128 bytes, so the third reply comes first, then the first and the second.
  QCOMPARE(reader.Unzipped(reader.Packet()), third + packed.substr(128));

  // Overwrite: the packet holds the new reply alone, and the choice stays.
  reader.Store("Fourth answer", "four\n");
  const std::string fourth = ReadFileBytes("DEMO1/DEMO1.MSG");
  // The list of existing replies shows that the append also renewed the packet's summary: three
  // lines, the newest reply first. Only then is Overwrite chosen.
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       Click("savePacketDialog", "listExistingButton"),
                       ExpectReplies("Existing Replies: DEMO1", 3, "Third answer"),
                       {"savePacketDialog", [](QWidget& dialog) {
                          Named<QRadioButton>(&dialog, "overwriteButton")->setChecked(true);
                          ClickLater(NamedButton(&dialog, "packButton"));
                        }}}));
  QCOMPARE(reader.Unzipped(reader.Packet()), fourth);
  reader.Store("Fifth answer", "five\n");
  // The packet now holds the fourth reply alone, so its list has one line. Overwrite is still
  // checked although this is a new dialog, so the choice outlives the run that made it.
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       {"savePacketDialog",
                        [](QWidget& dialog) {
                          ClickLater(NamedButton(&dialog, "listExistingButton"));
                          QVERIFY(Named<QRadioButton>(&dialog, "overwriteButton")->isChecked());
                        }},
                       ExpectReplies("Existing Replies: DEMO1", 1, "Fourth answer"),
                       Click("savePacketDialog", "cancelButton")}));
  QCOMPARE(reader.Unzipped(reader.Packet()), fourth);  // Cancel packs nothing
  QVERIFY(FileExists("DEMO1/DEMO1.MSG"));
}

void PackingWindowsTest::packageListFollowsStoredReplies() {
  PackingReader reader;
  reader.Store("One", "one\n");
  QStringList before, after, selected;
  QVERIFY(reader.Pack({{"packageDialog", [&](QWidget& dialog) {
                          auto* list = Named<QListWidget>(&dialog, "packageList");
                          before = Lines(list);
                          // DEMO1 is the only line so far, as a BBS without stored replies isn't
                          // listed. Selecting it enables OK and gives the refill below a selection
                          // to preserve.
                          list->item(0)->setSelected(true);
                          QVERIFY(NamedButton(&dialog, "okButton")->isEnabled());
                          reader.Store("Two", "two\n", "DEMO2");
                          reader.Store("Three", "three\n", "DEMO2");
                          // Store writes only the files, so the main window has to be told before
                          // the open dialog can show DEMO2. QTRY_COMPARE keeps the event loop
                          // running while it waits, so the list may be refilled later than the
                          // Send.
                          Send(reader.Main(), StoredRepliesChanged{});
                          QTRY_COMPARE(list->count(), 2);
                          after = Lines(list);
                          for (const QListWidgetItem* item : list->selectedItems()) {
                            selected << item->text();
                          }
                          ClickLater(NamedButton(&dialog, "cancelButton"));
                        }}}));
  QCOMPARE(before, QStringList{"DEMO1    *  1 reply   * DEMO1 BBS"});
  QCOMPARE(after,
           (QStringList{"DEMO1    *  1 reply   * DEMO1 BBS", "DEMO2    *  2 replies * DEMO2 BBS"}));
  QCOMPARE(selected, QStringList{"DEMO1    *  1 reply   * DEMO1 BBS"});
  QVERIFY(!FileExists(reader.Packet()));

  // The BBS list's Pack opens the same dialog.
  ModalScript script({Click("packageDialog", "cancelButton")});
  // The script is built by hand here, since Pack would start the run from the menu command instead
  // of this button. Afterwards the main window must no longer hold a package dialog.
  NamedButton(reader.List(), "packButton")->click();
  QVERIFY(script.Done());
  QVERIFY(!reader.Main()->Dialog(OwnedDialog::PackageDialog));
}

void PackingWindowsTest::failuresAreReportedAndKeepTheReplies() {
  struct Row {
    const char* what;
    std::string script;     // the Zip setting's program; empty: zip
    std::string oldPacket;  // "zip": one packed before; else these bytes
    QString text;           // "%1": the packet
  };
  const Row rows[] = {
      {"exits 1", "exit 1\n", "zip",
       "The archiver ended with exit status 1 and did not make %1. Further action is aborted."},
      {"killed by a signal", "kill -9 $$\n", "zip",
       "The archiver was ended by signal 9 (Killed) and did not make %1. Further action is "
       "aborted."},
      {"exits 0 without a packet", "exit 0\n", "zip",
       "Archiver did not create output .REP file %1 and/or did not remove .MSG file. Further "
       "action is aborted."},
      {"an existing packet that is no archive", "", "Just some text",
       "Unable to merge reply packets! Further action is aborted."},
  };
  for (const Row& row : rows) {
    PackingReader reader;
    const std::string zip = Options().zipCommand;
    if (row.oldPacket == "zip") {
      reader.Store("Older", "packed before\n");
      QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "packButton")}));
    } else {
      QVERIFY(WriteFileBytes(reader.Packet(), row.oldPacket));
    }
    reader.Store("First", "one\n");
    const std::string replies = ReadFileBytes("DEMO1/DEMO1.MSG");
    const std::string index = ReadFileBytes("DEMO1/Replies.NDX");
    const std::string old = ReadFileBytes(reader.Packet());
    if (!row.script.empty()) {
      const std::string script = reader.Home() + "/../archiver.sh";
      QVERIFY(WriteFileBytes(script, "#!/bin/sh\n" + row.script));
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
      Options().zipCommand = script;
    }
    reader.boxes.texts.clear();
    QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "packButton")}));
    const QString text =
        row.text.contains("%1") ? row.text.arg(QString::fromStdString(reader.Packet())) : row.text;
    QVERIFY2(reader.boxes.texts == QStringList{text},
             qPrintable(row.what + (": " + reader.boxes.texts.join('|'))));
    QCOMPARE(reader.boxes.captions.last(), QString("Warning!"));
    QCOMPARE(ReadFileBytes("DEMO1/DEMO1.MSG"), replies);
    QCOMPARE(ReadFileBytes("DEMO1/Replies.NDX"), index);
    QCOMPARE(ReadFileBytes(reader.Packet()), old);
    Options().zipCommand = zip;
  }
}

void PackingWindowsTest::failuresOnAFileNameItAndTheReason() {
  MessageBoxDriver boxes;
  struct Row {
    PackResult result;
    FileError problem;
    QString text;
  };
  const Row rows[] = {
      {PackResult::OutboundNotWritable,
       {"out/DEMO1.REP", EACCES},
       "The reply packet out/DEMO1.REP cannot be made in the outbound directory: Permission "
       "denied. Further action is aborted."},
      {PackResult::PacketNotStored,
       {"out/DEMO1.RE$", EIO},
       "Unable to store the new reply packet out/DEMO1.REP in the outbound directory: "
       "out/DEMO1.RE$: Input/output error. Further action is aborted."},
      {PackResult::ArchiverNotStarted,
       {"/usr/bin/zip", EAGAIN},
       "The archiver /usr/bin/zip cannot be started: Resource temporarily unavailable. Further "
       "action is aborted."},
  };
  for (const Row& row : rows) {
    PackOutcome outcome;
    outcome.bbsId = "DEMO1";
    outcome.result = row.result;
    outcome.packet = "out/DEMO1.REP";
    outcome.problem = row.problem;
    boxes.texts.clear();
    ReportPackOutcome(nullptr, outcome);
    QCOMPARE(boxes.texts, QStringList{row.text});
  }
}

void PackingWindowsTest::noUsableArchiverEndsTheRun() {
  PackingReader reader;
  reader.Store("One", "one\n");
  reader.Store("Two", "two\n", "DEMO2");
  // All three settings must name missing programs, so that no archiver is left to offer. Both
  // BBSes are chosen to show that the run ends at the first problem: the message below appears
  // once, not once per BBS.
  Options().zipCommand = "no-such-zip";
  Options().lzhCommand = "no-such-lha";
  Options().arcCommand = "no-such-arc";
  // No "Save Packet" comes up, for either BBS.
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1", "DEMO2"})}));
  QCOMPARE(reader.boxes.texts,
           QStringList{"No valid archiver programs are defined! Please select \"Options\" from "
                       "the application menu and define at least one archive program."});
  QCOMPARE(reader.boxes.captions, QStringList{"TAVRO Error!"});
  QVERIFY(FileExists("DEMO1/DEMO1.MSG"));
  QVERIFY(FileExists("DEMO2/DEMO2.MSG"));
}

void PackingWindowsTest::conferenceListCountsWhatIsStillStored() {
  PackingReader reader;
  reader.Store("One", "one\n");
  ConferenceList* conferences = reader.OpenConferenceList(0);
  QVERIFY(conferences);
  // Asks the model for its row anew on each call, so the checks see the count as it stands after
  // each run and not a value saved when the list was opened.
  const auto replies = [conferences] { return conferences->Model()->Row(kRepliesRow)->total; };
  QCOMPARE(replies(), 1);
  const std::string zip = Options().zipCommand;
  // `false` is a standard program that does nothing and exits with 1. Because it can be found,
  // "Save Packet" still comes up, and the run fails only when the archiver is started.
  Options().zipCommand = "false";
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "packButton")}));
  QCOMPARE(replies(), 1);  // the replies are still there
  Options().zipCommand = zip;
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "packButton")}));
  QCOMPARE(replies(), 0);
}

void PackingWindowsTest::unwritableOutboundFallsBackToTheCurrentDirectory() {
  PackingReader reader;
  reader.Store("One", "one\n");
  // A regular file in place of the directory can't hold a packet whoever runs the test, whereas a
  // directory without write permission would not stop root.
  const std::string blocked = reader.Home() + "/../blocked";
  QVERIFY(WriteFileBytes(blocked, "a file, not a directory"));
  Options().outboundPath = blocked;
  QVERIFY(reader.Pack(
      {ChooseBbses({"DEMO1"}), {"savePacketDialog", [](QWidget& dialog) {
                                  ClickLater(NamedButton(&dialog, "packButton"));
                                  QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text(),
                                           QString("./DEMO1.REP"));
                                }}}));
  // The order matters: the warning comes first, and the run then goes on to its normal end instead
  // of stopping. The packet lies in the current directory and holds three blocks: the leading one,
  // the reply's header and its text.
  QCOMPARE(reader.boxes.texts,
           (QStringList{"The current \"Outbound\" path is not valid!  Defaulting to the current "
                        "directory.",
                        "Reply packing process is complete."}));
  QCOMPARE(reader.boxes.captions.first(), QString("Warning!"));
  QCOMPARE(reader.Unzipped("DEMO1.REP").size(), std::size_t{3 * 128});
  QCOMPARE(ReadFileBytes(blocked), std::string("a file, not a directory"));
}

void PackingWindowsTest::pathDialogTakesOnlyExistingDirectories() {
  PackingReader reader;
  reader.Store("One", "one\n");
  const std::string other = reader.Home() + "/../other";
  std::filesystem::create_directories(other);
  // reader.outbound contains "/../", and absoluteFilePath removes that. The path dialog shows the
  // cleaned form, while the packet field of "Save Packet" shows the path as it was set, so that
  // field is compared with Packet().
  const QString outbound = QFileInfo(QString::fromStdString(reader.outbound)).absoluteFilePath();
  bool stayedOpen = false;
  QString treeAt;
  // Types a path, clicks OK and notes whether the dialog refused it. The text is copied because
  // the step runs later; stayedOpen is a reference and must outlive the script.
  const auto typeAndOk = [&stayedOpen](const QString& text) {
    return ModalScript::Step{"selectPathDialog", [text, &stayedOpen](QWidget& dialog) {
                               Named<QLineEdit>(&dialog, "pathField")->setText(text);
                               // Clicked directly and not through ClickLater, because the next
                               // line reads whether OK has closed the dialog. If it stayed open,
                               // Cancel is asked for so that the script can go on.
                               NamedButton(&dialog, "okButton")->click();
                               stayedOpen = dialog.isVisible();
                               if (stayedOpen) ClickLater(NamedButton(&dialog, "cancelButton"));
                             }};
  };
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       Click("savePacketDialog", "changePathButton"),
                       {"selectPathDialog",
                        [&](QWidget& dialog) {
                          auto* tree = Named<QTreeView>(&dialog, "directoryTree");
                          treeAt =
                              tree->currentIndex().data(QFileSystemModel::FilePathRole).toString();
                          QCOMPARE(Named<QLineEdit>(&dialog, "pathField")->text(), outbound);
                          QCOMPARE(Named<QLineEdit>(&dialog, "currentPathField")->text(),
                                   QDir::currentPath());
                          // The step's action is called by hand, since this dialog is already
                          // being handled by the current step. A wildcard at the end is refused
                          // even though the directory before it exists.
                          typeAndOk(QString::fromStdString(other) + "/*").act(dialog);
                          QVERIFY(stayedOpen);
                        }},
                       Click("savePacketDialog", "changePathButton"),
                       {"selectPathDialog",
                        [&](QWidget& dialog) {
                          typeAndOk(QString::fromStdString(other) + "/missing").act(dialog);
                          QVERIFY(stayedOpen);
                        }},
                       {"savePacketDialog",
                        [&](QWidget& dialog) {
                          // Two refused paths and two Cancels later, the packet must still go to
                          // the outbound directory. The dialog is then opened a third time for a
                          // path that exists.
                          ClickLater(NamedButton(&dialog, "changePathButton"));
                          QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text().toStdString(),
                                   reader.Packet());  // Cancel kept the path
                        }},
                       typeAndOk(QString::fromStdString(other)),
                       {"savePacketDialog", [&](QWidget& dialog) {
                          QVERIFY(!stayedOpen);
                          ClickLater(NamedButton(&dialog, "packButton"));
                          QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text().toStdString(),
                                   other + "/DEMO1.REP");
                        }}}));
  QCOMPARE(treeAt, outbound);
  QCOMPARE(reader.Unzipped(other + "/DEMO1.REP").size(), std::size_t{3 * 128});

  // The path chosen stays for the next run; Default takes the setting again.
  reader.Store("Two", "two\n");
  // The second run starts with the directory chosen in the first. After Default the packet goes to
  // the outbound directory, where none exists yet, so its three blocks are the second reply alone.
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       {"savePacketDialog",
                        [&](QWidget& dialog) {
                          ClickLater(NamedButton(&dialog, "changePathButton"));
                          QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text().toStdString(),
                                   other + "/DEMO1.REP");
                        }},
                       Click("selectPathDialog", "defaultButton"),
                       {"savePacketDialog", [&](QWidget& dialog) {
                          ClickLater(NamedButton(&dialog, "packButton"));
                          QCOMPARE(Named<QLineEdit>(&dialog, "packetField")->text().toStdString(),
                                   reader.Packet());
                        }}}));
  QCOMPARE(reader.Unzipped(reader.Packet()).size(), std::size_t{3 * 128});
}

void PackingWindowsTest::noteStandsWhileTheArchiverRuns() {
  PackingReader reader;
  reader.Store("One", "one\n");
  const std::string script = reader.Home() + "/../slow-zip";
  // The pause keeps the note on screen long enough for the step to act on it. The script replaces
  // the whole setting, so it adds -j itself to store the name without a directory. `exec` lets zip
  // take the shell's place, so its exit status is the one reported.
  QVERIFY(WriteFileBytes(script, "#!/bin/sh\nsleep 1\nexec zip -q -j \"$@\"\n"));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  Options().zipCommand = script;
  bool waitPointer = false, stayed = false;
  QString text;
  // -1 can't be mistaken for the expected 0 if the step never runs.
  int buttons = -1;
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       Click("savePacketDialog", "packButton"),
                       {"packingNote", [&](QWidget& note) {
                          text = Named<QLabel>(&note, "packingText")->text();
                          buttons = note.findChildren<QAbstractButton*>().size();
                          waitPointer = QApplication::overrideCursor() &&
                                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                          // The note must ignore both ways of dismissing it, the Escape key and a
                          // close request, because the archiver is still at work.
                          QTest::keyClick(&note, Qt::Key_Escape);
                          note.close();
                          stayed = note.isVisible();
                        }}}));
  QCOMPARE(text, QString("Packing DEMO1..."));
  QCOMPARE(buttons, 0);
  QVERIFY(waitPointer);
  QVERIFY(stayed);
  // The wait pointer seen during the run has to be taken back afterwards, or the whole application
  // would keep it.
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(reader.boxes.texts.contains("Reply packing process is complete."));
}

void PackingWindowsTest::fiveHundredRepliesPackAndAreListed() {
  PackingReader reader;
  // Each text is 1901 bytes and fills 15 blocks; with its header a reply takes 16 blocks, or 2048
  // bytes. Five hundred of them and the leading block make 1,024,128 bytes. The letter changes
  // from one reply to the next, so swapped neighbours would show up.
  for (int i = 0; i < 500; ++i) {
    reader.Store("Reply " + std::to_string(i),
                 std::string(1900, static_cast<char>('a' + i % 26)) + "\n");
  }
  const std::string replies = ReadFileBytes("DEMO1/DEMO1.MSG");
  QVERIFY(replies.size() > 1000000);
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "packButton")}));
  QCOMPARE(reader.Unzipped(reader.Packet()), replies);
  // All replies have been packed, so without a new one DEMO1 would not be in the list to choose.
  // It is never packed, as the run ends with Cancel. Five hundred entries stay below the summary's
  // limit, so every one is listed.
  reader.Store("One more", "text\n");
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}), Click("savePacketDialog", "listExistingButton"),
                       ExpectReplies("Existing Replies: DEMO1", 500, "Reply 0 "),
                       Click("savePacketDialog", "cancelButton")}));
}

void PackingWindowsTest::lzhAndArcPack_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<int>("kind");
  QTest::newRow("lzh") << "lha" << static_cast<int>(ArchiverKind::Lzh);
  QTest::newRow("arc") << "arc" << static_cast<int>(ArchiverKind::Arc);
}

void PackingWindowsTest::lzhAndArcPack() {
  QFETCH(QString, program);
  QFETCH(int, kind);
  if (FindProgram(program.toStdString()).empty()) {
    QSKIP(qPrintable(program + " is not installed (tools/install-deps.sh installs it)"));
  }
  PackingReader reader;
  reader.Store("First", "one\n");
  reader.Store("Second", "two\n");
  QVERIFY(reader.Pack(
      {ChooseBbses({"DEMO1"}), {"savePacketDialog", [&](QWidget& dialog) {
                                  auto* archivers = Named<QListWidget>(&dialog, "archiverList");
                                  archivers->setCurrentRow(kind);
                                  ClickLater(NamedButton(&dialog, "packButton"));
                                  QCOMPARE(Lines(archivers), (QStringList{"zip -j", "lha", "arc"}));
                                }}}));
  QVERIFY(reader.boxes.texts.contains("Reply packing process is complete."));
  QCOMPARE(static_cast<int>(DetectArchiver(reader.Packet())), kind);
  // Replaced with the same archiver, which is remembered.
  reader.Store("Third", "three\n");
  QVERIFY(reader.Pack({ChooseBbses({"DEMO1"}),
                       {"savePacketDialog", [&](QWidget& dialog) {
                          Named<QRadioButton>(&dialog, "overwriteButton")->setChecked(true);
                          ClickLater(NamedButton(&dialog, "packButton"));
                          QCOMPARE(Named<QListWidget>(&dialog, "archiverList")->currentRow(), kind);
                        }}}));
  QCOMPARE(reader.boxes.texts.last(), QString("Reply packing process is complete."));
  QCOMPARE(static_cast<int>(DetectArchiver(reader.Packet())), kind);
  const auto lines = PacketReplyLines(reader.Packet());
  QVERIFY(lines);
  QCOMPARE(lines->size(), std::size_t{1});
  QVERIFY(QString::fromStdString(lines->front()).contains("Sb: Third"));
  QVERIFY(!FileExists("DEMO1/DEMO1.MSG"));
}

}  // namespace tavro

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included here, after
// the definition. Without it the test would not link.
QTEST_MAIN(tavro::PackingWindowsTest)
#include "packing_windows_qtest.moc"
