// The BBS list: its rows and columns, the questions before deleting, Delete
// Msgs and Delete BBS, the unpack progress in its title, and the snapshot
// it hands the reply packing.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/user_icons.h"
#include "reader/compose/windows/edit_session_messages.h"
#include "reader/files/reply_file.h"
#include "reader/packing/reply_recovery.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/container_columns.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class BbsListTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsColumnsAndOrder();
  void deleteQuestionCountsReplies_data();
  void deleteQuestionCountsReplies();
  void activeEditSessionBlocksDeleting();
  void deleteMessagesKeepsControlFileAndRow();
  void deleteBbsFailureKeepsTheRow();
  void unpackProgressKeepsTheTitleUntilAllEnd();
  void snapshotCountsReplies();
  void packAndUnpackFollowTheirMenuCommands();
  void replyCharsetIsChosenPerBbs();
  void modelRowsComeAndGoInIdOrder();
};

namespace {

testsupport::PacketBuilder Bbs(const std::string& id, const std::string& name) {
  testsupport::PacketBuilder packet;
  packet.Control().bbsId = id;
  packet.Control().bbsName = name;
  packet.Control().packetTime = "23:59:10";
  packet.Add(testsupport::MessageSpec{});
  return packet;
}

QStringList Column(const QAbstractItemModel* model, int column) {
  QStringList texts;
  for (int row = 0; row < model->rowCount(); ++row)
    texts << model->index(row, column).data().toString();
  return texts;
}

std::unique_ptr<BbsEntry> Entry(const std::string& id) {
  auto entry = std::make_unique<BbsEntry>();
  entry->directory = id;
  entry->control.bbsId = id;
  return entry;
}

void SelectFirst(BbsList* list) { list->Container()->setCurrentIndex(list->Model()->index(0, 0)); }

// Stands in for the "Active Edit Sessions" window with a session writing
// into `directory`: answers whether an editor session of a BBS runs.
class SessionsOf : public QWidget, public Receives<BbsEditSessionRequest> {
 public:
  explicit SessionsOf(std::string directory) : directory_(std::move(directory)) {}
  int asked = 0;

 private:
  void On(BbsEditSessionRequest& request) override {
    ++asked;
    request.running = request.directory == directory_;
  }

  std::string directory_;
};

}  // namespace

void BbsListTest::rowsColumnsAndOrder() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("ZETA", Bbs("zeta", "Zeta \x84 Board")));  // CP437 0x84 is a-umlaut
  QVERIFY(reader.WriteBbs("ALPHA", Bbs("Alpha", "Alpha Board")));
  QVERIFY(reader.WriteBbs("TVRWORK.$$$", Bbs("WORK", "Work")));
  QDir().mkpath(QString::fromStdString(reader.Home() + "/NOCTRL"));
  reader.Start();
  BbsList* list = reader.List();
  const QAbstractItemModel* model = list->Model();
  QStringList titles;
  for (int column = 0; column < model->columnCount(); ++column) {
    titles << model->headerData(column, Qt::Horizontal).toString();
  }
  QCOMPARE(titles, (QStringList{"BBS", "Date", "Time", "Description"}));
  QCOMPARE(Column(model, 0), (QStringList{"Alpha", "zeta"}));
  QCOMPARE(Column(model, 2), (QStringList{"23:59", "23:59"}));
  QCOMPARE(Column(model, 3), (QStringList{"Alpha Board", QString::fromUtf8("Zeta \u00e4 Board")}));
  QVERIFY(SplitBarPosition(list->Container(), BbsListModel::kTimeColumn) >=
          BbsList::kSplitPosition);
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List"));
  QVERIFY(NamedButton(list, "openButton")->isEnabled());
  // Its Close is disabled: it closes only with the main window.
  QVERIFY(!FrameOf(list)->close());
  QVERIFY(!(FrameOf(list)->windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(!TitleBarHasCloseButton(FrameOf(list)));

  // The built-in icons are drawn for the size and scale they are shown at:
  // a title bar at twice the scale gets twice the pixels, not a blown-up
  // image.
  QVERIFY(!FrameOf(list)->windowIcon().isNull());
  for (const char* name : {kBbsListIcon, kConferenceListIcon, kReadingWindowIcon}) {
    const QIcon icon = BuiltInIcon(name);
    for (const int size : {16, 32, 48}) {
      const QPixmap drawn = icon.pixmap(QSize(size, size), 2.0);
      QCOMPARE(drawn.size(), QSize(2 * size, 2 * size));
      QVERIFY2(drawn.toImage().pixelColor(size, size).alpha() > 0, name);
    }
  }
}

void BbsListTest::deleteQuestionCountsReplies_data() {
  QTest::addColumn<int>("replies");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("question");
  const QString keep = "\n(You will still be able to enter messages for this BBS.)";
  QTest::newRow("bbs, none") << 0 << QStringLiteral("deleteBbsButton")
                             << "Are you sure that you want to delete all messages for ONE?";
  QTest::newRow("bbs, one") << 1 << QStringLiteral("deleteBbsButton")
                            << "Are you sure that you want to delete all messages plus 1 "
                               "unpacked reply for ONE?";
  QTest::newRow("msgs, two") << 2 << QStringLiteral("deleteMessagesButton")
                             << "Are you sure that you want to delete all messages plus 2 "
                                "unpacked replies for ONE?" +
                                    keep;
}

void BbsListTest::deleteQuestionCountsReplies() {
  QFETCH(int, replies);
  QFETCH(QString, button);
  QFETCH(QString, question);
  BrowseReader reader(QMessageBox::No);
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/ONE/Replies.NDX",
                                      std::string(std::size_t(replies) * 5, '\0')));
  reader.Start();
  BbsList* list = reader.List();
  list->findChild<QPushButton*>(button)->click();  // nothing selected: only the alarm
  QVERIFY(reader.boxes.texts.isEmpty());
  SelectFirst(list);
  list->findChild<QPushButton*>(button)->click();
  QCOMPARE(reader.boxes.texts, QStringList{question});
  QCOMPARE(reader.boxes.captions, QStringList{"Warning!"});
  QCOMPARE(reader.boxes.defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
  QCOMPARE(list->Model()->rowCount(), 1);
  QVERIFY(std::filesystem::exists(reader.Home() + "/ONE/MESSAGES.DAT"));
}

void BbsListTest::activeEditSessionBlocksDeleting() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  QVERIFY(reader.WriteBbs("TWO", Bbs("TWO", "Two")));
  reader.Start();
  SessionsOf sessions("ONE");
  reader.Main()->SetDialog(OwnedDialog::EditSessions, &sessions);
  BbsList* list = reader.List();
  SelectFirst(list);
  for (const char* button : {"deleteBbsButton", "deleteMessagesButton"}) {
    NamedButton(list, button)->click();
  }
  const QString notice =
      "There is at least one active edit session for this BBS!  Please finish all editing before "
      "attempting to delete this BBS.";
  QCOMPARE(reader.boxes.texts, (QStringList{notice, notice}));
  QCOMPARE(reader.boxes.captions.first(), QStringLiteral("Notice!"));
  QCOMPARE(sessions.asked, 2);
  QCOMPARE(list->Model()->rowCount(), 2);
  QVERIFY(std::filesystem::exists(reader.Home() + "/ONE/MESSAGES.DAT"));
  // Another BBS without a session is asked about as usual.
  list->Container()->setCurrentIndex(list->Model()->index(1, 0));
  reader.boxes.SetAnswer(QMessageBox::No);
  NamedButton(list, "deleteBbsButton")->click();
  QCOMPARE(reader.boxes.texts.last(),
           QStringLiteral("Are you sure that you want to delete all messages for TWO?"));
}

void BbsListTest::deleteMessagesKeepsControlFileAndRow() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/ONE/AmtRead.Dat", std::string(8, '\0')));
  reader.Start();
  // A stored reply, as the envelope stores one.
  MessageHeader header = testsupport::PacketBuilder::MakeHeader(testsupport::MessageSpec{}, 0, "1");
  QCOMPARE(AppendReply("ONE", header, "a reply deleted with the messages", "ONE"), 1);
  BbsList* list = reader.List();
  SelectFirst(list);
  NamedButton(list, "deleteMessagesButton")->click();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(reader.Home() + "/ONE")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  // The question said the reply goes: nothing is left to pack, and the next
  // start finds no reply cut off while it was stored.
  QCOMPARE(left, (std::vector<std::string>{"CONTROL.DAT"}));
  QVERIFY(RecoverStoredReplies(reader.Home()).empty());
  QCOMPARE(list->Model()->rowCount(), 1);
  QCOMPARE(reader.boxes.texts.size(), 1);  // the question only
}

void BbsListTest::deleteBbsFailureKeepsTheRow() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  // Files go, but a subdirectory keeps the directory from being removed.
  QDir().mkpath(QString::fromStdString(reader.Home() + "/ONE/keep"));
  reader.Start();
  BbsList* list = reader.List();
  SelectFirst(list);
  QApplication::setActiveWindow(reader.Main());
  list->Container()->setFocus();
  QTest::keyClick(list->Container(), Qt::Key_Delete);  // clicks "Delete BBS"
  QCOMPARE(reader.boxes.texts.size(), 2);
  QCOMPARE(reader.boxes.texts.last(),
           QStringLiteral("An error occurred erasing files or removing the directory (ONE: "
                          "Directory not empty). The state of this BBS is uncertain."));
  QCOMPARE(reader.boxes.captions.last(), QStringLiteral("Warning!"));
  QCOMPARE(list->Model()->rowCount(), 1);
}

void BbsListTest::unpackProgressKeepsTheTitleUntilAllEnd() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  reader.Start();
  BbsList* list = reader.List();
  // Two unpacks begin; the first removes its BBS's row.
  Send(list, UnpackStarted{"ONE"});
  Send(list, UnpackStarted{"TWO"});
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List - Unpacking"));
  QCOMPARE(list->Model()->rowCount(), 0);
  QVERIFY(!NamedButton(list, "openButton")->isEnabled());
  QVERIFY(!NamedButton(list, "deleteBbsButton")->isEnabled());

  // The first ends well: its row comes back and Open works again.
  Send(list, UnpackEnded{"ONE"});
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List - Unpacking"));
  QCOMPARE(list->Model()->rowCount(), 1);
  QVERIFY(NamedButton(list, "openButton")->isEnabled());
  QVERIFY(NamedButton(list, "deleteBbsButton")->isEnabled());

  // The second fails: the list says why and the title returns.
  UnpackFailed failed;
  failed.outcome.bbsId = "TWO";
  failed.outcome.code = kUnpackFailed;
  failed.outcome.fileName = "TWO.QWK";
  failed.outcome.failure = UnpackFailure::NoControlFile;
  failed.outcome.end.exitCode = 9;
  Send(list, failed);
  QCOMPARE(reader.boxes.texts,
           QStringList{"Error unpacking QWK packet into 'TWO'!\nThe unarchiver ended with exit "
                       "status 9 and left no Control.Dat: TWO.QWK is damaged or no QWK packet."});
  QCOMPARE(reader.boxes.captions, QStringList{"Warning!"});
  QCOMPARE(list->windowTitle(), QStringLiteral("BBS List"));
  QCOMPARE(list->UnpacksInProgress(), 0);
}

void BbsListTest::snapshotCountsReplies() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  QVERIFY(reader.WriteBbs("TWO", Bbs("TWO", "Two")));
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/TWO/Replies.NDX", std::string(15, '\0')));
  reader.Start();
  BbsList* list = reader.List();
  BbsSnapshotRequest request;
  QVERIFY(Send(list, request));
  const BbsSnapshot& snapshot = request.snapshot;
  QCOMPARE(snapshot.size(), 2u);
  QCOMPARE(*snapshot.at(1).directory, std::string("TWO"));
  QCOMPARE(snapshot.at(1).directory, &list->Model()->Entry(1)->directory);
  QCOMPARE(snapshot.at(0).replyCount, 0);
  QCOMPARE(snapshot.at(1).replyCount, 3);
}

void BbsListTest::packAndUnpackFollowTheirMenuCommands() {
  BrowseReader reader;
  reader.Start();
  MainWindow* main = reader.Main();
  BbsList* list = reader.List();
  QVERIFY(NamedButton(list, "packButton")->isEnabled());
  QVERIFY(NamedButton(list, "unpackButton")->isEnabled());

  int packs = 0;
  main->SetCommandHandler(MainCommand::Pack, [&packs](MainWindow&) { ++packs; });
  NamedButton(list, "packButton")->click();
  QCOMPARE(packs, 1);
  // A command that is not offered leaves its button off too.
  main->CommandAction(MainCommand::Pack)->setEnabled(false);
  QVERIFY(!NamedButton(list, "packButton")->isEnabled());
}

// The row menu's "Replies written in" choice is kept for its BBS alone,
// and the menu shows the choice made.
void BbsListTest::replyCharsetIsChosenPerBbs() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("ONE", Bbs("ONE", "One")));
  QVERIFY(reader.WriteBbs("TWO", Bbs("TWO", "Two")));
  reader.Start();
  BbsList* list = reader.List();
  QTreeView* view = list->Container();
  const auto choose = [&](int row, const char* choice, const char* checked) {
    const QPoint at = view->visualRect(list->Model()->index(row, 0)).center();
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      auto* choices = menu->findChild<QMenu*>("replyCharsetMenu");
      QVERIFY(choices);
      QAction* was = choices->findChild<QAction*>(checked);
      QVERIFY(was && was->isChecked());
      choices->findChild<QAction*>(choice)->trigger();
      seen = true;
      menu->close();
    });
    emit view->customContextMenuRequested(at);
    QVERIFY(seen);
  };
  choose(0, "replyCharsetUtf8", "replyCharsetAsPacket");
  QCOMPARE(LoadReplyCharset("ONE"), std::uint16_t(1));
  QCOMPARE(LoadReplyCharset("TWO"), std::uint16_t(0));
  choose(0, "replyCharsetCp437", "replyCharsetUtf8");
  choose(1, "replyCharsetUtf8", "replyCharsetAsPacket");
  QCOMPARE(LoadReplyCharset("ONE"), std::uint16_t(2));
  QCOMPARE(LoadReplyCharset("TWO"), std::uint16_t(1));
}

// Rows inserted at each end and between, and taken from the middle, as
// unpacking and deleting do, with the model's signals checked throughout.
void BbsListTest::modelRowsComeAndGoInIdOrder() {
  BbsListModel model;
  CheckModel(&model);
  std::vector<std::unique_ptr<BbsEntry>> rows;
  rows.push_back(Entry("BRAVO"));
  rows.push_back(Entry("delta"));
  model.Reset(std::move(rows));
  QCOMPARE(model.Insert(Entry("echo")), 2);
  QCOMPARE(model.Insert(Entry("alpha")), 0);
  QCOMPARE(model.Insert(Entry("Charlie")), 2);
  QCOMPARE(Column(&model, 0), (QStringList{"alpha", "BRAVO", "Charlie", "delta", "echo"}));

  const std::unique_ptr<BbsEntry> taken = model.Take(2);
  QVERIFY(taken);
  QCOMPARE(taken->directory, std::string("Charlie"));
  QVERIFY(!model.Take(4));
  QVERIFY(!model.Take(-1));
  QCOMPARE(Column(&model, 0), (QStringList{"alpha", "BRAVO", "delta", "echo"}));
}

}  // namespace tavro

QTEST_MAIN(tavro::BbsListTest)
#include "bbs_list_qtest.moc"
