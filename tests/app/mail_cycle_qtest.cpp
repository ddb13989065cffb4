// The whole mail cycle in the reader as the program wires it: a QWK packet
// from the inbound directory unpacked through the packet dialog, a message
// read, answered in an editor (a script) and addressed in the envelope, the
// reply packed into a REP packet by the real zip, and the reader started
// again on the same home.
#include <sys/stat.h>

#include <QAction>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/packing/bbs_snapshot.h"
#include "reader/packing/windows/packing_messages.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/widgets/window_messages.h"
#include "tests/support/browse_home.h"
#include "tests/support/envelope_driver.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_widgets.h"
#include "tests/support/reply_file_walk.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class MailCycleTest : public QObject {
  Q_OBJECT

 private slots:
  void replyTravelsFromThePacketToTheRepPacket();
};

namespace {

using testsupport::ClickLater;
using testsupport::EnvelopeDriver;
using testsupport::ModalScript;
using testsupport::ReadFileBytes;

// Long enough for a sanitizer build on a loaded machine.
constexpr int kEditorWait = 30000;
constexpr const char* kAnswer = "Thanks, it arrived here too.";

QStringList RowTexts(const QAbstractItemModel* model, int row) {
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

// What `program` with `arguments` writes to its standard output; null when
// it did not end with 0.
QByteArray Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(kEditorWait) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return {};
  }
  return process.readAllStandardOutput();
}

// The reader on a home whose inbound directory holds DEMO1.QWK, with an
// outbound directory, TEMP a directory of its own and an editor that
// appends the answer to the file it is given.
struct CycleReader : BrowseReader {
  CycleReader() : BrowseReader(QMessageBox::Yes) {
    std::filesystem::create_directories(outbound);
    const std::string script =
        "#!/bin/sh\nprintf '%s\\n' '" + std::string(kAnswer) + "' >> \"$1\"\n";
    if (!temp.Write("editor", script) || chmod(editor.c_str(), 0755) != 0 ||
        !CopyFixture("DEMO1.QWK", "DEMO1.QWK")) {
      qFatal("The cycle's home could not be prepared.");
    }
  }

  void StartAgain() {
    session.reset();
    Start();
    Options().outboundPath = outbound;
    // The editor of this run only: the profile keeps the user's.
    Options().editorPath = editor;
    Options().editorSessionType = EditorSessionType::Direct;
  }

  // The conference list of DEMO1, from the BBS list.
  ConferenceList* Conferences() const {
    return List()->Model()->rowCount() == 1 ? OpenConferenceList(0) : nullptr;
  }
  static QStringList Row(ConferenceList* conferences, ConferenceSelector selector) {
    return RowTexts(conferences->Model(), conferences->Model()->PositionOfSelector(selector));
  }
  int BbsListReplies() const {
    BbsSnapshotRequest snapshot;
    if (!Send(List(), snapshot) || snapshot.snapshot.size() != 1) return -1;
    return snapshot.snapshot[0].replyCount & ~kSnapshotMark;
  }

  testsupport::TempDir temp;
  testsupport::ScopedEnv tempVariable{"TEMP", temp.Path()};
  std::string editor = temp.File("editor");
  std::string outbound = Home() + "/../outbound";
};

}  // namespace

void MailCycleTest::replyTravelsFromThePacketToTheRepPacket() {
  CycleReader reader;
  reader.StartAgain();
  QVERIFY(reader.List());

  // Unpacked through the packet dialog of the main menu.
  QVERIFY(UnpackFromPacketDialog(reader.Main(), QStringLiteral("DEMO1")));
  QTRY_COMPARE_WITH_TIMEOUT(reader.List()->Model()->rowCount(), 1, kUnarchiverWait);

  ConferenceList* conferences = reader.Conferences();
  QVERIFY(conferences);
  QCOMPARE(CycleReader::Row(conferences, 0), (QStringList{"0 Main Board", "0", "1", "0%"}));

  // The first message read, answered, and addressed as proposed.
  ConferenceListModel* model = conferences->Model();
  conferences->Container()->setCurrentIndex(model->index(model->PositionOfSelector(0), 0));
  NamedButton(conferences, "viewButton")->click();
  auto* window = qobject_cast<ReadingWindow*>(model->Reader(model->PositionOfSelector(0)));
  QVERIFY(window);
  QTRY_COMPARE(CycleReader::Row(conferences, 0), (QStringList{"0 Main Board", "1", "1", "100%"}));
  EnvelopeDriver envelope;
  envelope.Then(EnvelopeDriver::Ok);
  QVERIFY(window->Button(ReadingWindow::Command::Reply)->isEnabled());
  window->Button(ReadingWindow::Command::Reply)->click();
  QTRY_COMPARE_WITH_TIMEOUT(CycleReader::Row(conferences, kRepliesSelector).value(2), "1",
                            kEditorWait);
  QCOMPARE(envelope.shown, 1);
  QCOMPARE(reader.BbsListReplies(), 1);

  const std::string stored = ReadFileBytes("DEMO1/DEMO1.MSG");
  const std::string index = ReadFileBytes("DEMO1/Replies.NDX");
  const testsupport::ReplyFileWalk walk = testsupport::WalkReplyFile(stored, index, "DEMO1");
  QVERIFY2(walk.error.empty(), walk.error.c_str());
  QCOMPARE(walk.replies.size(), std::size_t{1});
  // Addressed back to the sender, from the user, in the message's conference.
  const MessageHeader& reply = walk.replies[0].header;
  const auto field = [&reply](std::size_t at, std::size_t width) {
    std::string value(reinterpret_cast<const char*>(reply.bytes + at), width);
    return value.erase(value.find_last_not_of(' ') + 1);
  };
  QCOMPARE(field(header::kTo, header::kNameWidth), "SYSOP");
  QCOMPARE(field(header::kFrom, header::kNameWidth), "Demo User");
  QCOMPARE(field(header::kSubject, header::kNameWidth), "Re: TEST MESSAGE");
  QCOMPARE(field(header::kConference, 2), std::string(2, '\0'));
  const std::string& text = walk.replies[0].text;
  QVERIFY2(text.find(" S> Hello from DEMO1!\n S> This is a single test message.\n") != std::string::npos,
           text.c_str());
  QVERIFY2(text.find(std::string(kAnswer) + "\n") != std::string::npos, text.c_str());

  // Packed from the main menu's "Pack replies..." with the proposed packet.
  QAction* pack = reader.Main()->findChild<QAction*>("packAction");
  QVERIFY(pack && pack->isEnabled());
  {
    ModalScript script({{"packageDialog",
                         [](QWidget& dialog) {
                           auto* list = Named<QListWidget>(&dialog, "packageList");
                           QCOMPARE(list->count(), 1);
                           QVERIFY(list->item(0)->text().startsWith("DEMO1 "));
                           list->item(0)->setSelected(true);
                           ClickLater(NamedButton(&dialog, "okButton"));
                         }},
                        {"savePacketDialog",
                         [](QWidget& dialog) { ClickLater(NamedButton(&dialog, "packButton")); }}});
    pack->trigger();
    QVERIFY2(script.Done(), qPrintable("packing ended before " + script.Next()));
  }
  QVERIFY(reader.boxes.texts.contains("Reply packing process is complete."));

  // The packet holds the reply file alone, byte for byte as it was stored.
  const QString packet = QString::fromStdString(reader.outbound + "/DEMO1.REP");
  QCOMPARE(Output("unzip", {"-Z1", packet}), QByteArray("DEMO1.MSG\n"));
  const QByteArray packed = Output("unzip", {"-p", packet, "DEMO1.MSG"});
  QCOMPARE(packed.toStdString(), stored);
  const testsupport::ReplyFileWalk packedWalk =
      testsupport::WalkReplyFile(packed.toStdString(), index, "DEMO1");
  QVERIFY2(packedWalk.error.empty(), packedWalk.error.c_str());
  QCOMPARE(packedWalk.replies.size(), std::size_t{1});
  QVERIFY(!std::filesystem::exists("DEMO1/DEMO1.MSG"));
  QVERIFY(!std::filesystem::exists("DEMO1/Replies.NDX"));
  QTRY_COMPARE(CycleReader::Row(conferences, kRepliesSelector).value(2), "0");
  QCOMPARE(reader.BbsListReplies(), 0);

  // Started again: the read mark stayed and no reply waits.
  reader.StartAgain();
  conferences = reader.Conferences();
  QVERIFY(conferences);
  QTRY_COMPARE(CycleReader::Row(conferences, 0), (QStringList{"0 Main Board", "1", "1", "100%"}));
  QCOMPARE(CycleReader::Row(conferences, kRepliesSelector).value(2), "0");
  QCOMPARE(reader.BbsListReplies(), 0);
  QVERIFY(std::filesystem::exists(packet.toStdString()));
}

}  // namespace tavro

QTEST_MAIN(tavro::MailCycleTest)
#include "mail_cycle_qtest.moc"
