// The conference list: its rows and figures, the messages that update or
// close it, the reading windows it keeps and hands on through the
// detached-readers table, its saved split bar, and its icon.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/browse/windows/conference_progress.h"
#include "reader/browse/windows/user_icons.h"
#include "reader/reading/read_marks.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/container_columns.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class ConferenceListTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsFollowShowOnlyActive_data();
  void rowsFollowShowOnlyActive();
  void viewIsDisabledWithoutMessages();
  void readCountsAndBookmarksUpdateTheirRows();
  void storedAndPackedRepliesUpdateTheRepliesRow();
  void closingMessagesOfThisBbsOnly_data();
  void closingMessagesOfThisBbsOnly();
  void readingWindowsOutliveTheListAndComeBack();
  void splitBarIsSavedPerBbs();
  void reopeningSelectsTheLastConference();
  void progressLineShowsUnsignedNumbers();
  void helpKeyShowsTheConferenceListPanel();
  void helpTableNamesTheControlsOfTheLists();
  void iconComesFromTheIconsDirectory_data();
  void iconComesFromTheIconsDirectory();
};

namespace {

// Stands in for a reading window: remembers what the list tells it.
class FakeReader : public QWidget,
                   public Receives<RelinkReadingWindow>,
                   public Receives<OwnerMoved>,
                   public Receives<StoredRepliesChanged>,
                   public Receives<BookmarksWindowChanged> {
 public:
  QStringList messages;
  QWidget* owner = nullptr;

 private:
  void On(RelinkReadingWindow& message) override {
    messages << "RelinkReadingWindow";
    owner = message.owner;
  }
  void On(OwnerMoved&) override { messages << "OwnerMoved"; }
  void On(StoredRepliesChanged&) override { messages << "StoredRepliesChanged"; }
  void On(BookmarksWindowChanged&) override { messages << "BookmarksWindowChanged"; }
};

// Conferences 0 (9 messages, 7 read), 3 (empty), 5 (2) and 7 (1).
void WriteConf(const BrowseHome& home) {
  testsupport::PacketBuilder packet;
  packet.Control().bbsId = "CONF";
  packet.Control().bbsName = "Conference Test";
  packet.Control().conferences = {{0, "Main Board"}, {3, "Empty"}, {5, "Five"}, {7, "Seven"}};
  for (int i = 0; i < 9; ++i) packet.Add(testsupport::MessageSpec{});
  for (std::uint16_t conference : {5, 5, 7}) {
    testsupport::MessageSpec message;
    message.conference = conference;
    packet.Add(message);
  }
  QVERIFY(home.WriteBbs("CONF", packet));
  const auto control = ReadControlFile(home.Home() + "/CONF");
  WriteReadCount(home.Home() + "/CONF", *control, 0, 7);
}

QStringList RowTexts(const QAbstractItemModel* model, int row) {
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

FakeReader* AddReader(MainWindow* main) {
  auto* reader = new FakeReader;
  main->AddSubWindow(reader)->show();
  return reader;
}

}  // namespace

void ConferenceListTest::rowsFollowShowOnlyActive_data() {
  QTest::addColumn<bool>("onlyActive");
  QTest::addColumn<QStringList>("names");
  QTest::newRow("only active") << true << QStringList{"Bookmarks",    "Replies", "Personal Msgs",
                                                      "0 Main Board", "5 Five",  "7 Seven"};
  QTest::newRow("all") << false
                       << QStringList{"Bookmarks", "Replies", "Personal Msgs", "0 Main Board",
                                      "3 Empty",   "5 Five",  "7 Seven"};
}

void ConferenceListTest::rowsFollowShowOnlyActive() {
  QFETCH(bool, onlyActive);
  QFETCH(QStringList, names);
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  Options().preferences.showOnlyActive = onlyActive;
  ConferenceList* list = reader.OpenConferenceList();
  QVERIFY(list);
  const QAbstractItemModel* model = list->Model();
  QStringList shown;
  for (int row = 0; row < model->rowCount(); ++row) shown << model->index(row, 0).data().toString();
  QCOMPARE(shown, names);
  QCOMPARE(RowTexts(model, 3), (QStringList{"0 Main Board", "7", "9", "77%"}));
  if (!onlyActive) QCOMPARE(RowTexts(model, 4), (QStringList{"3 Empty", "0", "0", "0%"}));
  QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("% Read"));
  QCOMPARE(list->windowTitle(), QStringLiteral("Conference Test   ( 01-11-2026 12:00:00 )"));
  QCOMPARE(FrameOf(list)->minimumSize(), QSize(342, 200));
}

void ConferenceListTest::viewIsDisabledWithoutMessages() {
  BrowseReader reader;
  testsupport::PacketBuilder empty;
  empty.Control().bbsId = "EMPTY";
  empty.Control().conferences = {{0, "Main Board"}, {1, "Other"}};
  QVERIFY(reader.WriteBbs("EMPTY", empty));
  reader.Start();
  ConferenceList* list = reader.OpenConferenceList();
  QCOMPARE(list->Model()->rowCount(), 3);
  QVERIFY(!NamedButton(list, "viewButton")->isEnabled());
  // A BBS without messages still takes new ones.
  QVERIFY(NamedButton(list, "messageButton")->isEnabled());
}

void ConferenceListTest::readCountsAndBookmarksUpdateTheirRows() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  ConferenceList* list = reader.OpenConferenceList();
  ConferenceListModel* model = list->Model();
  FakeReader* window = AddReader(reader.Main());
  model->SetReader(3, window);
  Send(list, ReadCountChanged{window, 8});
  QCOMPARE(RowTexts(model, 3), (QStringList{"0 Main Board", "8", "9", "88%"}));
  // A window that is not one of this list's changes no row.
  FakeReader* stranger = AddReader(reader.Main());
  Send(list, ReadCountChanged{stranger, 1});
  QCOMPARE(RowTexts(model, 3).at(1), QStringLiteral("8"));

  const struct {
    bool added;
    const char* read;
    const char* percent;
  } steps[] = {{true, "1", "100%"},
               {true, "2", "100%"},
               {false, "1", "100%"},
               {false, "0", "0%"},
               {false, "0", "0%"}};
  for (const auto& step : steps) {
    if (step.added) {
      Send(list, BookmarkAdded{});
    } else {
      Send(list, BookmarkRemoved{});
    }
    QCOMPARE(RowTexts(model, 0), (QStringList{"Bookmarks", step.read, step.read, step.percent}));
  }
}

void ConferenceListTest::storedAndPackedRepliesUpdateTheRepliesRow() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  MainWindow* main = reader.Main();
  ConferenceList* list = reader.OpenConferenceList();
  FakeReader* replies = AddReader(main);
  list->Model()->SetReader(1, replies);
  QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/CONF/Replies.NDX", std::string(10, '\0')));
  // The BBS list passes a stored reply on to the open lists.
  Send(reader.List(), StoredRepliesChanged{});
  QCOMPARE(RowTexts(list->Model(), 1), (QStringList{"Replies", "0", "2", ""}));
  QTRY_COMPARE(replies->messages, QStringList{"StoredRepliesChanged"});

  // Packed replies: only this BBS's record counts, not a string of the same text.
  const std::string sameText = "CONF";
  Send(list, RepliesPacked{sameText});
  QCOMPARE(RowTexts(list->Model(), 1).at(2), QStringLiteral("2"));
  main->Broadcast(RepliesPacked{reader.List()->Model()->Entry(0)->directory});
  QCOMPARE(RowTexts(list->Model(), 1).at(2), QStringLiteral("0"));
}

void ConferenceListTest::closingMessagesOfThisBbsOnly_data() {
  QTest::addColumn<int>("message");
  QTest::addColumn<QString>("directory");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("notice");
  QTest::newRow("close all") << int(BbsClosing::kCloseAll) << "conf" << true << QString();
  QTest::newRow("close all, other BBS")
      << int(BbsClosing::kCloseAll) << "OTHER" << false << QString();
  QTest::newRow("deleted") << int(BbsClosing::kMessagesDeleted) << "CONF" << true << QString();
  QTest::newRow("unpacking") << int(BbsClosing::kUnpacking) << "CONF" << true
                             << "Conference list will be closed before unpacking.";
  QTest::newRow("unpacking other") << int(BbsClosing::kUnpacking) << "OTHER" << false << QString();
}

void ConferenceListTest::closingMessagesOfThisBbsOnly() {
  QFETCH(int, message);
  QFETCH(QString, directory);
  QFETCH(bool, closes);
  QFETCH(QString, notice);
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  MainWindow* main = reader.Main();
  QPointer<ConferenceList> list = reader.OpenConferenceList();
  const std::string name = directory.toStdString();
  main->Broadcast(CloseBbsWindows{name, BbsClosing(message)});
  QTest::qWait(50);
  QCOMPARE(list.isNull(), closes);
  QCOMPARE(reader.boxes.texts, notice.isEmpty() ? QStringList{} : QStringList{notice});
  BbsEntry* entry = reader.List()->Model()->Entry(0);
  QCOMPARE(BbsWindows::Instance().ConferenceListOf(*entry) == nullptr, closes);
}

void ConferenceListTest::readingWindowsOutliveTheListAndComeBack() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  MainWindow* main = reader.Main();
  BbsEntry* entry = reader.List()->Model()->Entry(0);
  BbsWindows& shown = BbsWindows::Instance();
  // Windows of conference 5 (row 4, the empty conference 3 left out) and
  // of the last row, conference 7 (row 5), left by an earlier list.
  FakeReader* five = AddReader(main);
  FakeReader* seven = AddReader(main);
  FakeReader* otherBbs = AddReader(main);
  BbsEntry otherEntry;  // the same directory text, another BBS record
  otherEntry.directory = entry->directory;
  shown.Detach(*entry, 4, five);
  shown.Detach(*entry, 5, seven);
  shown.Detach(otherEntry, 4, otherBbs);

  ConferenceList* list = reader.OpenConferenceList();
  QCOMPARE(list->Model()->Reader(4), five);
  QCOMPARE(list->Model()->Reader(5), seven);
  QCOMPARE(five->owner, list);
  QVERIFY(!otherBbs->owner);
  QCOMPARE(shown.DetachedCount(), 1u);

  // The walks reach every row's window, the last one's too.
  const OwnerPlacements moved{};
  Send(list, OwnerMoved{moved});
  QVERIFY(five->messages.contains("OwnerMoved"));
  QVERIFY(seven->messages.contains("OwnerMoved"));

  // Closing hands the windows to the main window; the next list takes them back.
  FrameOf(list)->close();
  QTRY_VERIFY(!shown.ConferenceListOf(*entry));
  QCOMPARE(five->owner, main);
  QCOMPARE(seven->owner, main);
  QCOMPARE(shown.DetachedWindows(*entry).size(), 2u);
  list = reader.OpenConferenceList();
  QCOMPARE(list->Model()->Reader(4), five);
  QCOMPARE(five->owner, list);

  // A reading window that closes is destroyed and leaves its row.
  QPointer<QWidget> fiveFrame = FrameOf(five);
  Send(list, ReadingWindowClosed{*five});
  QVERIFY(!list->Model()->Reader(4));
  QTRY_VERIFY(!fiveFrame);

  // The Bookmarks window closing tells the other windows of the BBS.
  FakeReader* bookmarks = AddReader(main);
  list->Model()->SetReader(0, bookmarks);
  shown.SetBookmarksWindow(*entry, bookmarks);
  Send(list, ReadingWindowClosed{*bookmarks});
  QVERIFY(!shown.BookmarksWindowOf(*entry));
  QVERIFY(seven->messages.contains("BookmarksWindowChanged"));
  QVERIFY(!otherBbs->messages.contains("BookmarksWindowChanged"));
  shown.Forget(otherEntry);
}

void ConferenceListTest::splitBarIsSavedPerBbs() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  MainWindow* main = reader.Main();
  ConferenceList* list = reader.OpenConferenceList();
  QVERIFY(SplitBarPosition(list->Container(), 0) >= ConferenceList::kDefaultSplit);
  list->Container()->setColumnWidth(0, 220);
  FrameOf(list)->close();
  QTRY_VERIFY(!BbsWindows::Instance().ConferenceListOf(*reader.List()->Model()->Entry(0)));
  std::uint16_t split = 0;
  QVERIFY(LoadConferenceListSplit("CONF", split));
  QCOMPARE(split, 220);
  WindowPlacement placement;
  QVERIFY(LoadConferenceListPlacement("CONF", placement, main->Workspace()->viewport()->height()));
  list = reader.OpenConferenceList();
  QCOMPARE(SplitBarPosition(list->Container(), 0), 220);
}

void ConferenceListTest::reopeningSelectsTheLastConference() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  BbsEntry* entry = reader.List()->Model()->Entry(0);
  ConferenceList* list = reader.OpenConferenceList();
  QVERIFY(entry->listOpenedBefore);
  QVERIFY(list->Container()->selectionModel()->selectedRows().isEmpty());
  entry->lastViewedConference = 5;  // as View sets it
  FrameOf(list)->close();
  QTRY_VERIFY(!BbsWindows::Instance().ConferenceListOf(*entry));
  list = reader.OpenConferenceList();
  QCOMPARE(list->Container()->currentIndex().row(), 4);
}

void ConferenceListTest::progressLineShowsUnsignedNumbers() {
  ConferenceProgressDialog progress(QStringLiteral("Some BBS"), nullptr);
  QCOMPARE(progress.windowTitle(), QStringLiteral("Some BBS"));
  QVERIFY(progress.Line()->text().isEmpty());
  Send(&progress,
       ConferenceInserting{static_cast<std::uint16_t>(SelectorNumber(kBookmarksSelector)),
                           QStringLiteral("Bookmarks")});
  QCOMPARE(progress.Line()->text(), QStringLiteral("65533 - Bookmarks"));
  Send(&progress, ConferenceInserting{0, QStringLiteral("0 Main Board")});
  QCOMPARE(progress.Line()->text(), QStringLiteral("0 - 0 Main Board"));
}

void ConferenceListTest::helpKeyShowsTheConferenceListPanel() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  ConferenceList* list = reader.OpenConferenceList();
  QApplication::setActiveWindow(reader.Main());
  list->Container()->setFocus();
  QTest::keyClick(list->Container(), Qt::Key_F1);
  HelpWindow* help = reader.session->help->Window();
  QVERIFY(help);
  QVERIFY(help->Browser()->source().toString().endsWith(QStringLiteral("conference-list.html")));
}

// Every control the help table names in the BBS list and the conference
// list is there under that name, and F1 on it shows the table's panel.
void ConferenceListTest::helpTableNamesTheControlsOfTheLists() {
  BrowseReader reader;
  WriteConf(reader);
  reader.Start();
  const QWidget* windows[] = {reader.List(), reader.OpenConferenceList()};
  QSet<const QWidget*> named;
  for (const ControlPanel& entry : ControlPanels()) {
    for (const QWidget* window : windows) {
      if (window->objectName().toStdString() != entry.window) continue;
      named << window;
      for (std::string_view name : entry.controls) {
        const QString control = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        const auto* widget = window->findChild<QWidget*>(control);
        QVERIFY2(widget, qPrintable(control));
        QCOMPARE(std::string(HelpPanelForFocus(widget)), std::string(entry.panel));
      }
    }
  }
  QCOMPARE(named.size(), 2);  // the table knows both windows by their names
}

void ConferenceListTest::iconComesFromTheIconsDirectory_data() {
  QTest::addColumn<QByteArray>("file");  // empty: none
  QTest::addColumn<int>("kind");         // 0 built-in, 1 none, 2 the file's
  QTest::newRow("no file") << QByteArray() << 0;
  QTest::newRow("not an icon") << QByteArray("garbage that is no icon") << 1;
  // A 1x1 monochrome icon: AND 0 and XOR 1 make a white pixel.
  QByteArray icon(
      "IC\x1a\x00\x00\x00\x00\x00\x00\x00\x20\x00\x00\x00\x0c\x00\x00\x00\x01\x00\x02"
      "\x00\x01\x00\x01\x00\x00\x00\x00\xff\xff\xff"
      "\x00\x00\x00\x00\x80\x00\x00\x00",
      40);
  QTest::newRow("icon") << icon << 2;
}

void ConferenceListTest::iconComesFromTheIconsDirectory() {
  QFETCH(QByteArray, file);
  QFETCH(int, kind);
  BrowseReader reader;
  WriteConf(reader);
  if (!file.isEmpty()) {
    QDir().mkpath(QString::fromStdString(reader.Home() + "/TVRIcons"));
    QVERIFY(testsupport::WriteFileBytes(reader.Home() + "/TVRIcons/CONF.ico", file.toStdString()));
  }
  reader.Start();
  const QIcon shown = reader.OpenConferenceList()->windowIcon();
  switch (kind) {
    case 0:
      for (const char* icon : {kBbsListIcon, kConferenceListIcon, kReadingWindowIcon}) {
        QVERIFY2(!BuiltInIcon(icon).pixmap(32).isNull(), icon);
      }
      QCOMPARE(shown.pixmap(32).toImage(), BuiltInIcon(kConferenceListIcon).pixmap(32).toImage());
      break;
    case 1:
      QVERIFY(shown.isNull());
      break;
    default:
      QCOMPARE(shown.pixmap(1).toImage().pixel(0, 0), qRgb(255, 255, 255));
      break;
  }
}

}  // namespace tavro

QTEST_MAIN(tavro::ConferenceListTest)
#include "conference_list_qtest.moc"
