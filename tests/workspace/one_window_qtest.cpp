// The one-window layout in the running reader: chosen from View > Layout,
// its folder tree lists the BBS's views, the message list and the message
// pane follow the keys, and a restart finds the layout, the splitter sizes
// and the read marks as they were left; the classic windows come back.
#include <sys/stat.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "one_window_test_home.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/reading/message_filter.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/layout_settings.h"
#include "reader/workspace/windows/filter_field.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "tests/support/browse_home.h"
#include "tests/support/envelope_driver.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class OneWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void readsWithTheKeysAndKeepsTheLayoutOverARestart();
  void aReplyWrittenHereShowsInTheRepliesView();
  void aUtf8ReplyShowsInUtf8();
  // The README's picture: with TAVRO_SCREENSHOT naming a PNG file, the
  // layout as this case leaves it is saved there
  // (tools/layout-screenshot.sh).
  void showsTheLayoutForTheScreenshot();
  void threadsAreIndentedAndUnreadRowsBold();
  void aClickOnAColumnTitleSortsTheView();
  void switchingClosesTheClassicWindowsAndKeepsTheirPlace();
  void theFilterFieldNarrowsTheList_data();
  void theFilterFieldNarrowsTheList();
};

namespace {

void PressInList(OneWindowView* view, char key) { QTest::keyClick(view->List(), key); }

// DemoWithAnswer's thread four levels deep (each answer refers to the one
// before by number), and an answer to a message that is not in the packet.
testsupport::PacketBuilder DemoWithThread() {
  testsupport::PacketBuilder demo = DemoWithAnswer();
  for (const char* reference : {"5", "6"}) {
    testsupport::MessageSpec answer = DemoMessage("Re: First modem", "And then?\n", 7);
    answer.reference = reference;
    demo.Add(answer);
  }
  testsupport::MessageSpec lost = DemoMessage("Re: Lost thread", "As I said\n", 7);
  lost.reference = "77";
  demo.Add(lost);
  return demo;
}

// The list's row shown `below` rows under its first one.
QModelIndex ShownRow(const OneWindowView* view, int below) {
  QModelIndex row = view->ListModel()->index(0, 0);
  while (below-- > 0) row = view->List()->indexBelow(row);
  return row;
}

QList<int> SizesOf(const OneWindowView* view, const char* name) {
  return view->findChild<QSplitter*>(QString::fromLatin1(name))->sizes();
}

}  // namespace

void OneWindowTest::readsWithTheKeysAndKeepsTheLayoutOverARestart() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("DEMO", DemoBbs()));
  reader.Start();
  MainWindow* main = reader.Main();
  main->resize(1000, 700);
  main->show();
  QCoreApplication::processEvents();
  // A profile without the choice shows the classic windows.
  QVERIFY(main->CommandAction(MainCommand::WindowsLayout)->isChecked());
  QVERIFY(!ShownOneWindowView(*main));
  QVERIFY(FrameOf(main->BbsListWindow())->isVisible());

  main->CommandAction(MainCommand::OneWindowLayout)->trigger();
  OneWindowView* view = ShownOneWindowView(*main);
  QVERIFY(view);
  QVERIFY(main->CommandAction(MainCommand::OneWindowLayout)->isChecked());
  QVERIFY(!FrameOf(main->BbsListWindow())->isVisible());
  QCOMPARE(view->geometry(), main->Workspace()->viewport()->rect());
  CheckModel(view->TreeModel());

  // The BBS with the views its conference list offers, then its conferences.
  const FolderTreeModel* tree = view->TreeModel();
  QCOMPARE(tree->rowCount(), 1);
  QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("DEMO"));
  const QModelIndex bbs = tree->index(0, 0);
  QCOMPARE(tree->rowCount(bbs), 5);
  QCOMPARE(tree->index(3, 0, bbs).data().toString(), QStringLiteral("0 Main Board"));
  QCOMPARE(tree->index(4, 0, bbs).data().toString(), QStringLiteral("7 Modems"));
  QCOMPARE(UnreadOf(tree, 7).toInt(), 3);

  // Choosing the conference lists its messages and shows the first, read.
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  MessageListModel* list = view->ListModel();
  QVERIFY(list);
  CheckModel(list);
  QCOMPARE(list->rowCount(), 3);
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));
  QCOMPARE(UnreadOf(tree, 7).toInt(), 2);
  QVERIFY(view->Status()->text().endsWith(QStringLiteral("1 of 3, 2 unread")));
  // The toolbar's "Next unread" goes on to the next unread message.
  view->findChild<QAction*>(QStringLiteral("nextUnreadAction"))->trigger();
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Try another cable")));
  QVERIFY(view->Status()->text().endsWith(QStringLiteral("2 of 3, 1 unread")));
  PressInList(view, '-');

  // "+" and "-" step through the view; the list's row follows.
  PressInList(view, '+');
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Try another cable")));
  QCOMPARE(view->List()->currentIndex().row(), 1);
  PressInList(view, '-');
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));
  PressInList(view, '+');
  PressInList(view, '+');
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("It works again")));
  QCOMPARE(UnreadOf(tree, 7).toInt(), 0);
  QVERIFY(view->Status()->text().endsWith(QStringLiteral("3 of 3, 0 unread")));
  // "B" bookmarks the shown message once: the Bookmarks row counts it.
  const auto bookmarks = [tree] {
    return tree->IndexOf("DEMO", kBookmarksSelector)
        .siblingAtColumn(FolderTreeModel::kTotalColumn)
        .data()
        .toInt();
  };
  QCOMPARE(bookmarks(), 0);
  PressInList(view, 'b');
  QCOMPARE(bookmarks(), 1);
  QCOMPARE(list->index(2, MessageListModel::kBookmarkColumn).data().toString().isEmpty(), false);
  view->findChild<QAction*>(QStringLiteral("bookmarkAction"))->trigger();
  QCOMPARE(bookmarks(), 1);
  // At the last message "+" stays there.
  PressInList(view, '+');
  QCOMPARE(view->State()->position, std::uint16_t{2});
  // Moving in the list shows the row's message.
  view->List()->setCurrentIndex(list->index(0, MessageListModel::kSubjectColumn));
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));

  const QList<int> firstOuter = SizesOf(view, "layoutSplitter");
  const QList<int> firstRight = SizesOf(view, "messageSplitter");
  view->findChild<QSplitter*>(QStringLiteral("layoutSplitter"))->setSizes({500, 500});
  view->findChild<QSplitter*>(QStringLiteral("messageSplitter"))->setSizes({100, 500});
  const QList<int> outer = SizesOf(view, "layoutSplitter");
  const QList<int> right = SizesOf(view, "messageSplitter");
  QVERIFY(outer != firstOuter);
  QVERIFY(right != firstRight);

  // The desktop session's end keeps them before anything closes.
  QVERIFY(main->CommitSessionData(false));
  QCOMPARE(LoadLayoutSettings().splitSizes,
           (std::vector<int>{outer[0], outer[1], right[0], right[1]}));

  // A restart comes back in the one-window layout, sizes and marks kept.
  reader.session.reset();
  QCOMPARE(LoadLayoutSettings().splitSizes,
           (std::vector<int>{outer[0], outer[1], right[0], right[1]}));
  reader.Start();
  main = reader.Main();
  main->resize(1000, 700);
  main->show();
  QTRY_VERIFY(ShownOneWindowView(*main));
  view = ShownOneWindowView(*main);
  QVERIFY(main->CommandAction(MainCommand::OneWindowLayout)->isChecked());
  QCOMPARE(SizesOf(view, "layoutSplitter"), outer);
  QCOMPARE(SizesOf(view, "messageSplitter"), right);
  QCOMPARE(UnreadOf(view->TreeModel(), 7).toInt(), 0);
  QCOMPARE(UnreadOf(view->TreeModel(), 0).toInt(), 1);
  // The view left is shown again, selected in the tree.
  QVERIFY(view->State());
  QCOMPARE(view->State()->selector, ConferenceSelector{7});
  QCOMPARE(view->Tree()->currentIndex(), view->TreeModel()->IndexOf("DEMO", 7));
  QCOMPARE(view->ListModel()->Totals().unread, 0u);
  // The view starts where it was left: the first message, shown last.
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));

  // An unpack into the BBS takes its view away first, its marks kept.
  const std::string directory = view->State()->directory;
  main->Broadcast(CloseBbsWindows{directory, BbsClosing::kUnpacking});
  QVERIFY(!view->State());
  QVERIFY(!view->ListModel());
  QVERIFY(view->TextArea()->toPlainText().isEmpty());

  // Back to the classic windows: the BBS list is there again, and stays.
  main->CommandAction(MainCommand::WindowsLayout)->trigger();
  QVERIFY(!ShownOneWindowView(*main));
  QVERIFY(FrameOf(main->BbsListWindow())->isVisible());
  QCOMPARE(LoadLayoutSettings().layout, Layout::kWindows);
}

void OneWindowTest::aReplyWrittenHereShowsInTheRepliesView() {
  testsupport::TempDir temp;
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  MainWindow* main = reader.Main();
  QVERIFY(UseEditingScript(temp));
  const FolderTreeModel* tree = view->TreeModel();
  const auto replies = [tree] {
    return tree->IndexOf("DEMO", kRepliesSelector)
        .siblingAtColumn(FolderTreeModel::kTotalColumn)
        .data()
        .toInt();
  };
  QCOMPARE(replies(), 0);

  testsupport::EnvelopeDriver envelopes;
  envelopes.Then(&testsupport::EnvelopeDriver::Ok);  // the reply as proposed
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  QTest::keyClick(view->List(), Qt::Key_R, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(replies(), 1, kUnarchiverWait);
  QCOMPARE(envelopes.shown, 1);

  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", kRepliesSelector));
  QCOMPARE(view->ListModel()->rowCount(), 1);
  CheckModel(view->ListModel());
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Edited text")));
  // The replies view takes no reply to a reply of its own.
  QTest::keyClick(view->List(), Qt::Key_R, Qt::ControlModifier);
  QTest::qWait(50);
  QCOMPARE(envelopes.shown, 1);
  QVERIFY(RunningEditSessions(*main).empty());
}

// A reply stored in UTF-8 shows in UTF-8 in the Replies view, a character
// whose first byte is the line end's intact.
void OneWindowTest::aUtf8ReplyShowsInUtf8() {
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  const std::string greeting =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE3\x81\x82";  // Grüße あ
  testsupport::MessageSpec spec = DemoMessage(
      "Re: Gr\x81\xE1"
      "e ?",
      "", 0);
  spec.number = "0";
  MessageHeader header = testsupport::PacketBuilder::MakeHeader(spec, 1, "0");
  ReplySection section;
  section.utf8 = true;
  section.to = spec.to;
  section.subject = "Re: " + greeting;
  QCOMPARE(AppendReply("DEMO", header, greeting + "\n", "DEMO",
                       [&](std::string_view reply) {
                         return KeepReplySections("DEMO", "DEMO", {{ReplyKey(reply), section}});
                       }),
           1);
  view->Tree()->setCurrentIndex(view->TreeModel()->IndexOf("DEMO", kRepliesSelector));
  QCOMPARE(view->ListModel()->rowCount(), 1);
  QCOMPARE(view->TextArea()->toPlainText().trimmed(), QString::fromUtf8("Gr\u00FC\u00DFe \u3042"));
}

void OneWindowTest::showsTheLayoutForTheScreenshot() {
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoWithAnswer(), QSize(1100, 640));
  QVERIFY(view);
  MainWindow* main = reader.Main();
  view->Tree()->setCurrentIndex(view->TreeModel()->IndexOf("DEMO", 7));
  QCOMPARE(view->ListModel()->rowCount(), 4);
  QTest::keyClick(view->List(), '+');
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Try another cable")));
  const QPixmap shot = main->grab();
  QVERIFY(!shot.isNull());
  if (const QByteArray path = qgetenv("TAVRO_SCREENSHOT"); !path.isEmpty()) {
    QVERIFY2(shot.save(QString::fromLocal8Bit(path), "PNG"), path.constData());
  }
}

void OneWindowTest::threadsAreIndentedAndUnreadRowsBold() {
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoWithThread());
  QVERIFY(view);
  SortOrder thread = {};
  thread.key[0] = kSortThread;
  QVERIFY(SaveSortInfo("DEMO", 7, thread));
  view->Tree()->setCurrentIndex(view->TreeModel()->IndexOf("DEMO", 7));
  CheckModel(view->ListModel());
  QTreeView* list = view->List();
  const QStringList open = {"First modem",           ".Re: First modem", "..Re: First modem",
                            "...Re: First modem",    "Second modem",     "Third modem",
                            "\u2026 Re: Lost thread"};
  // Each answer under what it answers, one step in; the lost one alone.
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn), open);
  QVERIFY(list->rootIsDecorated());

  // The message shown is read; the others are drawn bold.
  QVERIFY(!view->IsUnreadRow(ShownRow(view, 0)));
  for (int row = 1; row < open.size(); ++row) QVERIFY(view->IsUnreadRow(ShownRow(view, row)));

  // Left folds the thread, which then counts its unread messages; Right
  // opens it; `*` opens every folded thread.
  const QStringList folded = {"First modem  (3 unread)", "Second modem", "Third modem",
                              "\u2026 Re: Lost thread"};
  QTest::keyClick(list, Qt::Key_Left);
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn), folded);
  QTest::keyClick(list, Qt::Key_Right);
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn), open);
  QTest::keyClick(list, Qt::Key_Left);
  QTest::keyClick(list, '*');
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn), open);

  // Reading on into a folded thread opens it; folded again it counts one
  // fewer.
  QTest::keyClick(list, Qt::Key_Left);
  QTest::keyClick(list, '+');
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn), open);
  QVERIFY(!view->IsUnreadRow(ShownRow(view, 1)));
  QVERIFY(view->IsUnreadRow(ShownRow(view, 2)));
  list->setCurrentIndex(ShownRow(view, 0));
  QTest::keyClick(list, Qt::Key_Left);
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn).first(),
           QStringLiteral("First modem  (2 unread)"));
  QCOMPARE(view->ListModel()->FoldedUnread(ShownRow(view, 0)), 2u);

  // Filtered, a reply hangs under the nearest message listed above what it
  // answers, or starts the list.
  view->Filter()->findChild<QAction*>("filterMessage")->setChecked(true);
  QTest::keyClicks(view->Filter()->Text(), "then");
  QTest::keyClick(view->Filter()->Text(), Qt::Key_Return);
  QTRY_VERIFY(!view->Filter()->Searching());
  QCOMPARE(ShownRows(list, MessageListModel::kSubjectColumn),
           (QStringList{"Re: First modem", ".Re: First modem"}));
}

void OneWindowTest::theFilterFieldNarrowsTheList_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("choices");  // toggled from the first filter's
  QTest::addColumn<QStringList>("subjects");
  QTest::addColumn<QString>("note");
  const QStringList all = {"First modem", "Second modem", "Third modem"};
  QTest::newRow("plain, ignoring case")
      << "SECOND" << QStringList{} << QStringList{"Second modem"} << "";
  QTest::newRow("case sensitive") << "SECOND" << QStringList{"filterCaseSensitive"} << QStringList{}
                                  << "";
  QTest::newRow("regular expression") << "^(first|third)" << QStringList{"filterRegularExpression"}
                                      << QStringList{"First modem", "Third modem"} << "";
  QTest::newRow("message text") << "cable" << QStringList{"filterMessage"}
                                << QStringList{"Second modem"} << "";
  // The first message was read when the view opened.
  QTest::newRow("unread only") << "modem" << QStringList{"filterUnreadOnly"}
                               << QStringList{"Second modem", "Third modem"} << "";
  QTest::newRow("invalid regular expression: the list stays")
      << "(modem" << QStringList{"filterRegularExpression"} << all
      << "Invalid regular expression: missing closing parenthesis (at character 7)";
  QTest::newRow("no location: the list stays")
      << "modem" << QStringList{"filterSender", "filterReceiver", "filterSubject"} << all
      << "No search location(s) provided.";
}

// What the filter dialog offers, typed above the list; Esc shows every
// message again, and the toolbar's Filter goes to the field.
void OneWindowTest::theFilterFieldNarrowsTheList() {
  QFETCH(QString, text);
  QFETCH(QStringList, choices);
  QFETCH(QStringList, subjects);
  QFETCH(QString, note);
  LastFilter() = InitialFilter();
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  view->Tree()->setCurrentIndex(view->TreeModel()->IndexOf("DEMO", 7));
  FilterField* filter = view->Filter();
  view->ToolBar()->findChild<QAction*>("filterAction")->trigger();
  QTRY_VERIFY(filter->Text()->hasFocus());
  for (const QString& name : choices) filter->findChild<QAction*>(name)->toggle();
  QTest::keyClicks(filter->Text(), text);
  QTest::keyClick(filter->Text(), Qt::Key_Return);
  QTRY_VERIFY(!filter->Searching());
  QCOMPARE(ShownRows(view->List(), MessageListModel::kSubjectColumn), subjects);
  QCOMPARE(filter->Note()->text(), note);
  QVERIFY(view->Status()->text().contains(QStringLiteral("of %1,").arg(subjects.size())));
  // The message shown stays shown, its row current where it is listed.
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));
  QCOMPARE(view->ListModel()->MessageAt(view->List()->currentIndex()).has_value(),
           subjects.contains(QStringLiteral("First modem")));

  QTest::keyClick(filter->Text(), Qt::Key_Escape);
  QVERIFY(filter->Text()->text().isEmpty());
  QCOMPARE(ShownRows(view->List(), MessageListModel::kSubjectColumn),
           (QStringList{"First modem", "Second modem", "Third modem"}));
}

void OneWindowTest::aClickOnAColumnTitleSortsTheView() {
  BrowseReader reader;
  testsupport::PacketBuilder demo = DemoBbs();
  demo.Add(DemoMessage("Another modem", "Mine too\n", 7));
  OneWindowView* view = StartInOneWindow(reader, demo);
  QVERIFY(view);
  view->Tree()->setCurrentIndex(view->TreeModel()->IndexOf("DEMO", 7));
  const auto subjects = [view] {
    QStringList shown;
    for (int row = 0; row < view->ListModel()->rowCount(); ++row) {
      shown << view->ListModel()->index(row, MessageListModel::kSubjectColumn).data().toString();
    }
    return shown;
  };
  QCOMPARE(subjects(),
           (QStringList{"First modem", "Second modem", "Third modem", "Another modem"}));
  QHeaderView* titles = view->List()->header();
  const auto click = [titles](int column) {
    QTest::mouseClick(
        titles->viewport(), Qt::LeftButton, {},
        QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
               titles->height() / 2));
  };
  click(MessageListModel::kSubjectColumn);
  QCOMPARE(subjects(),
           (QStringList{"Another modem", "First modem", "Second modem", "Third modem"}));
  // The message shown stays shown, and the order is the view's saved sort.
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("My modem died")));
  SortOrder saved = {};
  QVERIFY(LoadSortInfo("DEMO", 7, saved));
  QCOMPARE(saved.key[0], kSortSubject);
  QVERIFY(!saved.descending[0]);
  click(MessageListModel::kSubjectColumn);
  QCOMPARE(subjects(),
           (QStringList{"Third modem", "Second modem", "First modem", "Another modem"}));
  QVERIFY(LoadSortInfo("DEMO", 7, saved));
  QVERIFY(saved.descending[0]);
  // The mark column sorts by nothing.
  click(MessageListModel::kMarkColumn);
  QCOMPARE(subjects(),
           (QStringList{"Third modem", "Second modem", "First modem", "Another modem"}));
}

void OneWindowTest::switchingClosesTheClassicWindowsAndKeepsTheirPlace() {
  BrowseReader reader;
  QVERIFY(reader.WriteBbs("DEMO", DemoBbs()));
  reader.Start();
  MainWindow* main = reader.Main();
  ConferenceList* conferences = reader.OpenConferenceList();
  QVERIFY(conferences);
  ConferenceListModel* rows = conferences->Model();
  conferences->Container()->setCurrentIndex(rows->index(rows->PositionOfSelector(7), 0));
  NamedButton(conferences, "viewButton")->click();
  auto* reading = qobject_cast<ReadingWindow*>(rows->Reader(rows->PositionOfSelector(7)));
  QVERIFY(reading);
  reading->Button(ReadingCommand::Next)->click();
  QVERIFY(reading->TextArea()->toPlainText().contains(QStringLiteral("Try another cable")));
  const QPointer<QWidget> readingWindow(reading), conferenceList(conferences);

  main->CommandAction(MainCommand::OneWindowLayout)->trigger();
  OneWindowView* view = ShownOneWindowView(*main);
  QVERIFY(view);
  // The classic windows have closed, their marks kept; the layout shows
  // the reading window's view where it was.
  QTRY_VERIFY(!readingWindow || !readingWindow->isVisible());
  QTRY_VERIFY(!conferenceList || !conferenceList->isVisible());
  QVERIFY(view->State());
  QCOMPARE(view->State()->selector, ConferenceSelector{7});
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Try another cable")));
  QCOMPARE(UnreadOf(view->TreeModel(), 7).toInt(), 1);

  // And back: the message shown here opens in its reading window, from
  // its conference list.
  QTest::keyClick(view->List(), '+');
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("It works again")));
  main->CommandAction(MainCommand::WindowsLayout)->trigger();
  QVERIFY(!ShownOneWindowView(*main));
  auto* back = qobject_cast<ReadingWindow*>(main->Workspace()->activeSubWindow()
                                                ? main->Workspace()->activeSubWindow()->widget()
                                                : nullptr);
  QVERIFY(back);
  QCOMPARE(back->State().selector, ConferenceSelector{7});
  QVERIFY(back->TextArea()->toPlainText().contains(QStringLiteral("It works again")));
}

}  // namespace tavro

QTEST_MAIN(tavro::OneWindowTest)
#include "one_window_qtest.moc"
