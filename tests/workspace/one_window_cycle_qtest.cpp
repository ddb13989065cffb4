// The mail cycle of a new user, in the one-window layout a new home starts
// in: a packet unpacked from the inbound directory, its
// conference chosen in the tree and read with the keys, a message
// bookmarked and answered through the editor and the envelope, the reply
// seen in the Replies view and packed; a restart finds the layout, its
// sizes, the view chosen and the read marks as they were left.
#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "one_window_test_home.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/layout_settings.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "tests/support/browse_home.h"
#include "tests/support/envelope_driver.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_widgets.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class OneWindowCycleTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewHomeReadsAnswersAndPacksInOneWindow();
};

namespace {

int Count(const FolderTreeModel* tree, ConferenceSelector selector, int column) {
  return tree->IndexOf("DEMO1", selector).siblingAtColumn(column).data().toInt();
}

OneWindowView* ShownView(BrowseReader& reader) {
  MainWindow* main = reader.Main();
  main->resize(1000, 700);
  main->show();
  if (!QTest::qWaitFor([main] { return ShownOneWindowView(*main) != nullptr; })) return nullptr;
  return ShownOneWindowView(*main);
}

}  // namespace

void OneWindowCycleTest::aNewHomeReadsAnswersAndPacksInOneWindow() {
  testsupport::TempDir temp;
  testsupport::ScopedEnv tempVariable{"TEMP", temp.Path()};
  // A new home: no profile yet.
  BrowseReader reader(QMessageBox::Yes, std::nullopt);
  QVERIFY(reader.CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  reader.Start();
  QVERIFY(UseEditingScript(temp));
  OneWindowView* view = ShownView(reader);
  QVERIFY(view);
  MainWindow* main = reader.Main();
  QVERIFY(main->CommandAction(MainCommand::OneWindowLayout)->isChecked());
  const FolderTreeModel* tree = view->TreeModel();
  // Unpacked from the inbound directory through the toolbar's Unpack.
  QVERIFY(UnpackFromPacketDialog(main, QStringLiteral("DEMO1")));
  QTRY_VERIFY_WITH_TIMEOUT(tree->IndexOf("DEMO1", 0).isValid(), kUnarchiverWait);

  // The conference chosen in the tree shows its message, read.
  using Column = FolderTreeModel::Column;
  QCOMPARE(Count(tree, 0, Column::kUnreadColumn), 1);
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO1", 0));
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Hello from DEMO1!")));
  QCOMPARE(Count(tree, 0, Column::kUnreadColumn), 0);
  // "B" bookmarks it, Ctrl+U marks it unread again.
  QTest::keyClick(view->List(), 'b');
  QTest::keyClick(view->TextArea(), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(Count(tree, 0, Column::kUnreadColumn), 1);
  QCOMPARE(Count(tree, kBookmarksSelector, Column::kTotalColumn), 1);

  // Answered through the editor and the envelope, seen among the replies.
  testsupport::EnvelopeDriver envelopes;
  envelopes.Then(&testsupport::EnvelopeDriver::Ok);
  QTest::keyClick(view->List(), Qt::Key_R, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(Count(tree, kRepliesSelector, Column::kTotalColumn), 1,
                            kUnarchiverWait);
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO1", kRepliesSelector));
  QCOMPARE(view->ListModel()->rowCount(), 1);
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Edited text")));

  // Packed with the toolbar's "Pack replies": the Replies view is empty.
  QAction* pack = main->CommandAction(MainCommand::Pack);
  QVERIFY(view->ToolBar()->actions().contains(pack));
  {
    testsupport::ModalScript script({{"packageDialog",
                                      [](QWidget& dialog) {
                                        auto* list = Named<QListWidget>(&dialog, "packageList");
                                        QCOMPARE(list->count(), 1);
                                        list->item(0)->setSelected(true);
                                        testsupport::ClickLater(NamedButton(&dialog, "okButton"));
                                      }},
                                     {"savePacketDialog", [](QWidget& dialog) {
                                        testsupport::ClickLater(NamedButton(&dialog, "packButton"));
                                      }}});
    pack->trigger();
    QVERIFY2(script.Done(), qPrintable("packing ended before " + script.Next()));
  }
  QVERIFY(reader.boxes.texts.contains("Reply packing process is complete."));
  QTRY_COMPARE(Count(tree, kRepliesSelector, Column::kTotalColumn), 0);
  // The tree counts at once; the view comes back once the event loop is free.
  QTRY_VERIFY(view->State());
  QCOMPARE(view->ListModel()->rowCount(), 0);

  // Left on the replies, with sizes of the user's.
  view->findChild<QSplitter*>(QStringLiteral("layoutSplitter"))->setSizes({400, 600});
  view->findChild<QSplitter*>(QStringLiteral("messageSplitter"))->setSizes({150, 450});
  const std::vector<int> sizes = view->SplitSizes();
  reader.session.reset();

  reader.Start();
  view = ShownView(reader);
  QVERIFY(view);
  QCOMPARE(view->SplitSizes(), sizes);
  tree = view->TreeModel();
  QCOMPARE(view->Tree()->currentIndex(), tree->IndexOf("DEMO1", kRepliesSelector));
  QVERIFY(view->State());
  QCOMPARE(view->State()->selector, kRepliesSelector);
  QCOMPARE(Count(tree, 0, Column::kUnreadColumn), 1);
  QCOMPARE(Count(tree, kBookmarksSelector, Column::kTotalColumn), 1);
  QCOMPARE(Count(tree, kRepliesSelector, Column::kTotalColumn), 0);
}

}  // namespace tavro

QTEST_MAIN(tavro::OneWindowCycleTest)
#include "one_window_cycle_qtest.moc"
