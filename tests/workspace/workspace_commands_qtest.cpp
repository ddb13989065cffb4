// The classic windows' commands in the one-window layout: the reading
// window's on the shown message and view (bookmarks, read marks, copy, the
// replies view's edit and delete), the BBS list's on the tree's BBS, a
// search result shown in place, and the menus that carry them.
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QtTest>

#include "one_window_test_home.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/compose/utf8_reply.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/resources/help_table.h"
#include "reader/settings/program_options.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "reader/workspace/windows/workspace_menus.h"
#include "tests/support/browse_home.h"
#include "tests/support/envelope_driver.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class WorkspaceCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void marksBookmarksAndCopiesTheShownMessage();
  void theRepliesViewEditsAgainAndDeletesItsReplies();
  void theBbsMenuActsOnTheTreesBbs();
  void aSearchResultShowsInTheLayout();
};

namespace {

QAction* ActionOf(const OneWindowView* view, WorkspaceCommand command) {
  return view->Menus().Action(command);
}

QStringList Subjects(const OneWindowView* view) {
  QStringList shown;
  const MessageListModel* list = view->ListModel();
  for (int row = 0; list && row < list->rowCount(); ++row) {
    shown << list->index(row, MessageListModel::kSubjectColumn).data().toString().trimmed();
  }
  return shown;
}

}  // namespace

void WorkspaceCommandsTest::marksBookmarksAndCopiesTheShownMessage() {
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  const FolderTreeModel* tree = view->TreeModel();
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  QCOMPARE(UnreadOf(tree, 7).toInt(), 2);
  // F1 anywhere in the layout shows its own panel.
  QCOMPARE(HelpPanelForFocus(view->List()), kOneWindowHelpPanel);

  // Ctrl+U: the shown message unread again, in the tree, list and status.
  QTest::keyClick(view->List(), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(UnreadOf(tree, 7).toInt(), 3);
  QVERIFY(view->IsUnreadRow(view->ListModel()->index(0, 0)));
  QVERIFY(view->Status()->text().endsWith(QStringLiteral("1 of 3, 3 unread")));

  // "B" in the text, typed with Shift, bookmarks it; in the bookmarks view
  // "B" takes the bookmark away again and the view is empty.
  QTest::keyClick(view->TextArea(), Qt::Key_B, Qt::ShiftModifier);
  QCOMPARE(TotalOf(tree, kBookmarksSelector), 1);
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", kBookmarksSelector));
  QCOMPARE(Subjects(view), QStringList{"First modem"});
  QVERIFY(!ActionOf(view, WorkspaceCommand::Bookmark)->isEnabled());
  QVERIFY(ActionOf(view, WorkspaceCommand::DeleteBookmark)->isVisible());
  QTest::keyClick(view->List(), 'b');
  QCOMPARE(TotalOf(tree, kBookmarksSelector), 0);
  QCOMPARE(Subjects(view), QStringList{});
  QVERIFY(!ActionOf(view, WorkspaceCommand::DeleteBookmark)->isEnabled());

  // "C" opens the copy dialog on the message, as the reading window's Copy.
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  testsupport::ModalScript script({{QStringLiteral("copyDialog"), [](QWidget& dialog) {
                                      static_cast<QDialog&>(dialog).reject();
                                    }}});
  QTest::keyClick(view->List(), 'c');
  QVERIFY(script.Done());
}

void WorkspaceCommandsTest::theRepliesViewEditsAgainAndDeletesItsReplies() {
  testsupport::TempDir temp;
  BrowseReader reader(QMessageBox::Yes);
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  MainWindow* main = reader.Main();
  QVERIFY(UseEditingScript(temp));
  const FolderTreeModel* tree = view->TreeModel();
  testsupport::EnvelopeDriver envelopes;
  envelopes.Then(&testsupport::EnvelopeDriver::Ok);
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  QTest::keyClick(view->List(), Qt::Key_R, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(TotalOf(tree, kRepliesSelector), 1, kUnarchiverWait);

  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", kRepliesSelector));
  QCOMPARE(Subjects(view), QStringList{"Re: First modem"});
  QVERIFY(!ActionOf(view, WorkspaceCommand::Reply)->isEnabled());
  // Ctrl+E: the envelope on the stored reply; its OK readdresses it, and
  // the view shows the reply as the file now holds it.
  envelopes.Then([](EnvelopeDialog& envelope) {
    testsupport::EnvelopeDriver::Control<QLineEdit>(envelope, "subjectField")
        ->setText(QStringLiteral("Which modem?"));
    testsupport::EnvelopeDriver::Ok(envelope);
  });
  QTest::keyClick(view->List(), Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(envelopes.shown, 2);
  QTRY_COMPARE(Subjects(view), QStringList{"Which modem?"});
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("Edited text")));

  // Delete, answered Yes: the last reply goes, the layout stays with the
  // empty view (a reading window would close here).
  QTest::keyClick(view->List(), Qt::Key_Delete);
  QTRY_COMPARE(TotalOf(tree, kRepliesSelector), 0);
  QTRY_COMPARE(Subjects(view), QStringList{});
  QTest::qWait(50);
  QVERIFY(main->isVisible());
  QCOMPARE(ShownOneWindowView(*main), view);
  QVERIFY(RunningEditSessions(*main).empty());
}

void WorkspaceCommandsTest::theBbsMenuActsOnTheTreesBbs() {
  BrowseReader reader(QMessageBox::Yes);
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  MainWindow* main = reader.Main();
  const FolderTreeModel* tree = view->TreeModel();
  QMenu* bbsMenu = main->menuBar()->findChild<QMenu*>(QStringLiteral("workspaceBbsMenu"));
  QVERIFY(bbsMenu);
  QVERIFY(main->menuBar()->findChild<QMenu*>(QStringLiteral("workspaceMessageMenu")));

  // "Replies written in", as the BBS list's row menu offers it.
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 0));
  emit bbsMenu->aboutToShow();
  QAction* utf8 = bbsMenu->findChild<QAction*>(QStringLiteral("replyCharsetUtf8"));
  QVERIFY(utf8);
  utf8->trigger();
  QCOMPARE(LoadReplyCharset("DEMO"), static_cast<std::uint16_t>(ReplyCharset::kUtf8));
  // Made again each time: one choice of each, never two.
  emit bbsMenu->aboutToShow();
  QCOMPARE(bbsMenu->findChildren<QAction*>(QStringLiteral("replyCharsetUtf8")).size(), 1);

  // Delete Msgs asks, takes the shown view away and empties the BBS.
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  QVERIFY(view->State());
  ActionOf(view, WorkspaceCommand::DeleteMessages)->trigger();
  QVERIFY(!reader.boxes.texts.isEmpty());
  QVERIFY(!view->State() || IndexCount(view->State()->index) == 0);
  QCOMPARE(TotalOf(view->TreeModel(), 7), 0);
  QCOMPARE(TotalOf(view->TreeModel(), 0), 0);

  // Back to the classic windows, the menus go with the layout.
  main->CommandAction(MainCommand::WindowsLayout)->trigger();
  QVERIFY(!main->menuBar()->findChild<QMenu*>(QStringLiteral("workspaceBbsMenu")));
  QVERIFY(!main->menuBar()->findChild<QMenu*>(QStringLiteral("workspaceMessageMenu")));
}

void WorkspaceCommandsTest::aSearchResultShowsInTheLayout() {
  BrowseReader reader;
  OneWindowView* view = StartInOneWindow(reader, DemoBbs());
  QVERIFY(view);
  MainWindow* main = reader.Main();
  const FolderTreeModel* tree = view->TreeModel();
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 7));
  const std::int32_t third = view->State()->index[2].block;
  view->Tree()->setCurrentIndex(tree->IndexOf("DEMO", 0));

  ShowFoundMessage found{view->State()->directory, 7, third};
  QVERIFY(Send(main->LayoutView(), found));
  QVERIFY(found.shown);
  QCOMPARE(view->State()->selector, ConferenceSelector{7});
  QVERIFY(view->TextArea()->toPlainText().contains(QStringLiteral("It works again")));
  // No classic window opened over the layout.
  QTest::qWait(20);
  for (const QMdiSubWindow* frame : main->Workspace()->subWindowList()) {
    QVERIFY2(!frame->isVisible(), qPrintable(frame->widget()->objectName()));
  }
  // A message no longer there is not shown.
  ShowFoundMessage gone{view->State()->directory, 7, 9999};
  Send(main->LayoutView(), gone);
  QVERIFY(!gone.shown);
}

}  // namespace tavro

QTEST_MAIN(tavro::WorkspaceCommandsTest)
#include "workspace_commands_qtest.moc"
