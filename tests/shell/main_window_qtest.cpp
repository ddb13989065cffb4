/*
 * Drives the main window as a user or the desktop session would, then looks at the window's state,
 * at the message boxes recorded and at what reached the profile. Each test starts its own
 * StartedReader, which takes the answer for message boxes and a wiring function that can replace
 * the BBS list. To check what was stored, a test resets the global Options() and loads the profile
 * again, so only values from the file can pass. Actions that finish through the event loop are
 * waited for with QTRY_VERIFY, while direct results are checked at once.
 */
#include "reader/shell/windows/main_window.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QtTest>

#include "reader/app/reader_startup.h"
#include "reader/app/window_wiring.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/window_list.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

// Stands in for the BBS list: keeps its place as the windows of the client
// do, and counts the ends of the desktop session it hears of.
class FakeBbsList : public QWidget,
                    public Receives<OwnerMoved>,
                    public Receives<DesktopSessionEnding> {
 public:
  // Kept between messages: KeepRelativePlacement updates it, and the placement test reads its top
  // to see which distance is being held.
  RelativePlacement record;
  // Lets a test see that a session end which was refused is not announced to the windows.
  int sessionEnds = 0;

 private:
  void On(OwnerMoved& message) override { KeepRelativePlacement(this, &message.owner, record); }
  void On(DesktopSessionEnding&) override { ++sessionEnds; }
};

// The main window with `factory` making its BBS list.
WindowWiring BbsListFrom(MainWindow::BbsListFactory factory) {
  // The factory is captured by value because the returned wiring is called after this function's
  // parameter is gone.
  return [factory](MainWindow& main) { main.SetBbsListFactory(factory); };
}

// The main window with a FakeBbsList, kept in `bbs`, as its BBS list.
WindowWiring FakeList(FakeBbsList*& bbs) {
  // Captures the caller's pointer by reference, so that variable must exist until the factory has
  // run. The tests therefore declare it before the StartedReader.
  return BbsListFrom([&bbs](MainWindow& main) {
    bbs = new FakeBbsList;
    main.AddSubWindow(bbs, false);
    return bbs;
  });
}

// Stands in for the editor sessions: the main window asks it whether one
// runs.
class EditorsRunning {
 public:
  // The callback refers to this object, so the main window must not keep it longer than the object
  // lives. Declared after the StartedReader, the object is destroyed first and the destructor can
  // still reach the window.
  explicit EditorsRunning(MainWindow* main) : main_(main) {
    main->SetSessionsRunning([this] { return running; });
  }
  ~EditorsRunning() { main_->SetSessionsRunning(nullptr); }
  // True from the start: creating the object is enough to make the main window believe that an
  // editor is running. A test sets it to false to let closing go ahead.
  bool running = true;

 private:
  MainWindow* main_;
};

}  // namespace

// Qt Test runs each private slot as a test, except one whose name ends in _data, which supplies
// the rows for the slot of the same name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void menuHoldsEveryCommand();
  void commandsWaitForTheirHandlers();
  void f3ClosesTheProgram();
  void closeRefusedWhileAnEditSessionIsListed();
  void nobodyToAnswerEndsWithoutQuestions();
  void sessionEndSavesAndKeepsTheWindows();
  void changedOptionsAreOfferedForSaving_data();
  void changedOptionsAreOfferedForSaving();
  void windowListSortsByText();
  void bothMouseButtonsShowTheWindowList();
  void bbsListKeepsItsDistanceFromTheTop();
  void missingBbsListEndsTheProgram();
  void messagesReachTheirWindows();
  void programWiringOpensTheBbsListAndClosesIt();
};

void MainWindowTest::menuHoldsEveryCommand() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  struct Entry {
    MainCommand command;
    const char* name;
    const char* text;
  };
  // The ampersand marks the mnemonic letter and is part of the text compared. The object names are
  // checked too, so renaming an action in the window breaks this test even when the menu looks the
  // same.
  const Entry entries[] = {
      {MainCommand::Unpack, "unpackAction", "&Unpack QWK packet..."},
      {MainCommand::Pack, "packAction", "&Pack replies..."},
      {MainCommand::AddressBook, "addressBookAction", "&Address book"},
      {MainCommand::Exit, "exitAction", "E&xit"},
      {MainCommand::MessageFont, "messageFontAction", "&Messages..."},
      {MainCommand::ListFont, "listFontAction", "&List boxes..."},
      {MainCommand::Colors, "colorsAction", "&Colors..."},
      {MainCommand::Paths, "pathsAction", "&Paths..."},
      {MainCommand::Editor, "editorAction", "&Editor..."},
      {MainCommand::Preferences, "preferencesAction", "P&references..."},
      {MainCommand::MorePreferences, "morePreferencesAction", "&More Preferences..."},
      {MainCommand::WindowSizing, "windowSizingAction", "C&onference Window Sizing..."},
      {MainCommand::SaveOptions, "saveOptionsAction", "Sa&ve options"},
      {MainCommand::DefaultSorting, "defaultSortingAction", "&Default Sorting..."},
      {MainCommand::WindowList, "windowListAction", "&Window List"},
      {MainCommand::UsingHelp, "usingHelpAction", "&Using help"},
      {MainCommand::GeneralHelp, "generalHelpAction", "&General help"},
      {MainCommand::KeysHelp, "keysHelpAction", "&Keys help"},
      {MainCommand::HelpIndex, "helpIndexAction", "Help &index"},
      {MainCommand::ProductInformation, "productInformationAction", "&Product information"},
  };
  for (const Entry& entry : entries) {
    QAction* action = main->CommandAction(entry.command);
    // Checked first because a command without an action would otherwise be dereferenced on the
    // next line.
    QVERIFY2(action, entry.text);
    QCOMPARE(action->text(), QString::fromLatin1(entry.text));
    QCOMPARE(action->objectName(), QString::fromLatin1(entry.name));
  }
  // The menus are named as the help table knows them.
  QStringList menus;
  for (const QMenu* menu : main->findChildren<QMenu*>()) menus << menu->objectName();
  for (const char* name : {"fileMenu", "optionsMenu", "fontsMenu", "helpMenu"}) {
    QVERIFY2(menus.contains(QString::fromLatin1(name)), name);
  }
  // Exit ends the File menu, with F3.
  const QList<QAction*> fileItems = main->menuBar()->actions().first()->menu()->actions();
  // Relies on File being the first menu in the bar and on Exit being its last item.
  QCOMPARE(fileItems.last(), main->CommandAction(MainCommand::Exit));
  QCOMPARE(main->CommandAction(MainCommand::Exit)->shortcut(), QKeySequence(Qt::Key_F3));
  QVERIFY(main->CommandAction(MainCommand::Exit)->isEnabled());
}

// A command whose dialog is not wired yet is disabled, and wiring enables it.
void MainWindowTest::commandsWaitForTheirHandlers() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  // This reader is started without program wiring, so Colors has no handler yet.
  QAction* colors = main->CommandAction(MainCommand::Colors);
  QVERIFY(!colors->isEnabled());
  int runs = 0;
  main->SetCommandHandler(MainCommand::Colors, [&runs](MainWindow&) { ++runs; });
  QVERIFY(colors->isEnabled());
  // Triggering the action, and not calling the handler, shows that the menu item really leads to
  // it.
  colors->trigger();
  QCOMPARE(runs, 1);
  // These two are enabled although the test has given them no handler.
  QVERIFY(main->CommandAction(MainCommand::SaveOptions)->isEnabled());
  QVERIFY(main->CommandAction(MainCommand::WindowList)->isEnabled());
  // The program's wiring gives the help commands their panels.
  QVERIFY(CurrentHelpInstance() && CurrentHelpInstance()->IsAvailable());
  QVERIFY(!main->CommandAction(MainCommand::GeneralHelp)->isEnabled());
  WireReaderWindows(*main);
  for (MainCommand command : {MainCommand::UsingHelp, MainCommand::GeneralHelp,
                              MainCommand::KeysHelp, MainCommand::HelpIndex}) {
    QVERIFY(main->CommandAction(command)->isEnabled());
  }
  QVERIFY(main->CommandAction(MainCommand::ProductInformation)->isEnabled());
}

void MainWindowTest::f3ClosesTheProgram() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  main->activateWindow();
  // Qt delivers a shortcut only in the active window, so the key press would be lost if it were
  // sent before activation is complete.
  QVERIFY(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_F3);
  // The window may close only once the event loop has run, hence the wait.
  QTRY_VERIFY(!main->isVisible());
  QVERIFY(main->IsClosing());
}

void MainWindowTest::closeRefusedWhileAnEditSessionIsListed() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  EditorsRunning editors(main);
  // With unsaved changes the save question would be due, so its absence below proves that the
  // check for running editors comes first.
  Options().optionsChanged = true;
  QVERIFY(!main->close());
  QVERIFY(main->isVisible());
  QVERIFY(!main->IsClosing());
  QVERIFY(reader.boxes.texts.contains(QString::fromLatin1(GetString(kSessionsStillActiveText))));
  // Refused before asking.
  QVERIFY(!reader.boxes.captions.contains(QStringLiteral("Save options?")));
  // File, Exit keeps the same rules.
  reader.boxes.texts.clear();
  // The list of texts was cleared just before, so the message found below must come from this
  // second attempt.
  main->CommandAction(MainCommand::Exit)->trigger();
  QTRY_VERIFY(
      reader.boxes.texts.contains(QString::fromLatin1(GetString(kSessionsStillActiveText))));
  QVERIFY(main->isVisible());
  QVERIFY(!main->IsClosing());
  // The same callback now reports no editor, and the next close is accepted without any other
  // change.
  editors.running = false;
  // The options are still marked as changed, so this close does ask. No answers the question
  // without saving, and closing goes on.
  reader.boxes.SetAnswer(QMessageBox::No);
  QVERIFY(main->close());
  QVERIFY(main->IsClosing());
}

// A termination signal or the loop left from outside: the options are
// saved as the question's default would, and an editor does not hold it.
void MainWindowTest::nobodyToAnswerEndsWithoutQuestions() {
  // No is the answer that would drop the changes. If a question were asked after all, the inbound
  // path would not reach the profile and the check at the end would fail.
  StartedReader reader(QMessageBox::No);
  MainWindow* main = reader.Main();
  EditorsRunning editors(main);
  Options().inboundPath = "/srv/inbound";
  Options().optionsChanged = true;
  // Unlike close(), this must succeed with an editor still running and without showing a message
  // box.
  main->CloseUnattended();
  QVERIFY(main->IsClosing());
  QVERIFY(!main->isVisible());
  QVERIFY(reader.boxes.texts.isEmpty());
  // Clears the values in memory, so the path compared below can only have come from the file.
  Options() = DefaultProgramOptions();
  QVERIFY(LoadProgramOptions(reader.home.ProgramPath()));
  QCOMPARE(Options().inboundPath, std::string("/srv/inbound"));
  editors.running = false;
}

void MainWindowTest::sessionEndSavesAndKeepsTheWindows() {
  FakeBbsList* bbs = nullptr;
  StartedReader reader(QMessageBox::No, FakeList(bbs));
  MainWindow* main = reader.Main();
  EditorsRunning editors(main);
  Options().inboundPath = "/srv/inbound";
  Options().optionsChanged = true;
  // An unusual width that the stored placement can be recognised by.
  main->resize(611, 433);

  // With the user there, a running editor holds the session's end.
  QVERIFY(!main->CommitSessionData(true));
  QCOMPARE(reader.boxes.texts,
           QStringList{QString::fromLatin1(GetString(kSessionsStillActiveText))});
  // Without, everything is saved and the windows stay.
  reader.boxes.texts.clear();
  QVERIFY(main->CommitSessionData(false));
  QVERIFY(reader.boxes.texts.isEmpty());
  QVERIFY(main->isVisible());
  QVERIFY(!main->IsClosing());
  // One and not two: the refused attempt above did not reach the windows.
  QCOMPARE(bbs->sessionEnds, 1);
  // The program goes on running after a session commit, so its options are set aside while the
  // file is read and put back afterwards.
  const ProgramOptions run = Options();
  Options() = DefaultProgramOptions();
  QVERIFY(LoadProgramOptions(reader.home.ProgramPath()));
  QCOMPARE(Options().inboundPath, std::string("/srv/inbound"));
  QCOMPARE(Options().mainWindowPos.cx, 611);
  Options() = run;

  // With the user there and no editor: the question, as on closing.
  editors.running = false;
  // The unattended commit has saved the options, so they are marked as changed again to make the
  // question due.
  Options().optionsChanged = true;
  // The recorded answer is No, and the commit still succeeds: declining to save does not hold up
  // the session.
  QVERIFY(main->CommitSessionData(true));
  QVERIFY(reader.boxes.captions.contains(QStringLiteral("Save options?")));
}

// The answer column holds an int because the data tables need a registered type; the test casts it
// back to a button. In the unchanged row the answer is Yes and still nothing is saved, since no
// question is asked.
void MainWindowTest::changedOptionsAreOfferedForSaving_data() {
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("saved");
  QTest::newRow("unchanged: no question") << false << int(QMessageBox::Yes) << false;
  QTest::newRow("changed, Yes") << true << int(QMessageBox::Yes) << true;
  QTest::newRow("changed, No") << true << int(QMessageBox::No) << false;
}

void MainWindowTest::changedOptionsAreOfferedForSaving() {
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, saved);
  // The answer has to be given when the reader starts, before close() can raise the question.
  StartedReader reader(static_cast<QMessageBox::StandardButton>(answer));
  MainWindow* main = reader.Main();
  Options().inboundPath = "/srv/inbound";
  Options().optionsChanged = changed;
  main->resize(611, 433);
  QVERIFY(main->close());

  // indexOf gives -1 when the question was not asked. The recorded captions, texts and default
  // buttons run in parallel, so one index finds all parts of the same box.
  const int question = reader.boxes.captions.indexOf(QStringLiteral("Save options?"));
  QCOMPARE(question >= 0, changed);
  if (changed) {
    QCOMPARE(reader.boxes.texts[question],
             QString::fromLatin1(GetString(kSaveOptionsQuestionText)));
    QCOMPARE(reader.boxes.defaults[question], QMessageBox::Yes);
  }
  // Only a save clears the flag. For "changed, No" the right side is true && !false, so the flag
  // must still be set after closing.
  QCOMPARE(Options().optionsChanged, changed && !saved);
  // Placements are stored whatever the answer; the options only on Yes.
  Options() = DefaultProgramOptions();
  QVERIFY(LoadProgramOptions(reader.home.ProgramPath()));
  QCOMPARE(Options().inboundPath == "/srv/inbound", saved);
  QCOMPARE(Options().mainWindowPos.cx, 611);
  QCOMPARE(Options().mainWindowPos.cy, 433);
  // The defaults were loaded just before, so a value other than 0 shows that a placement was
  // stored.
  QVERIFY(Options().mainWindowPos.fl != 0);
}

void MainWindowTest::windowListSortsByText() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  auto* zebra = new QWidget;
  auto* alpha = new QWidget;
  auto* bbs = new QWidget;
  // AddSubWindow returns the frame around the widget, and that frame is what gets shown. It is
  // also the widget's parent, which the later steps use.
  for (QWidget* window : {zebra, alpha, bbs}) main->AddSubWindow(window)->show();
  AddWindowListEntry("ZEBRA CONFERENCES", zebra);
  AddWindowListEntry("ALPHA CONFERENCES", alpha);
  // The leading blank sorts before any letter and so keeps the BBS list on top, although it is
  // added last here.
  AddWindowListEntry(" SELECT BBS", bbs);
  QListWidget* list = main->List()->List();
  // Reads the rows anew on each call, so the same lambda shows the list after each change.
  const auto texts = [list] {
    QStringList all;
    for (int row = 0; row < list->count(); ++row) all << list->item(row)->text();
    return all;
  };
  QCOMPARE(texts(), (QStringList{" SELECT BBS", "ALPHA CONFERENCES", "ZEBRA CONFERENCES"}));

  // Removes only the entry; the window itself stays in the workspace.
  RemoveWindowListEntry(alpha);
  QCOMPARE(texts(), (QStringList{" SELECT BBS", "ZEBRA CONFERENCES"}));
  // A window that goes away takes its entry along.
  delete zebra->parentWidget();
  QCOMPARE(texts(), (QStringList{" SELECT BBS"}));

  // Choosing an entry hides the list and focuses its window.
  main->RunCommand(MainCommand::WindowList, true);
  QWidget* listFrame = main->List()->parentWidget();
  QVERIFY(listFrame->isVisible());
  main->List()->Choose(0);
  QVERIFY(!listFrame->isVisible());
  // The window of the removed entry still exists, so the BBS list is not active merely for being
  // the last one left.
  QCOMPARE(main->Workspace()->activeSubWindow(), bbs->parentWidget());
}

void MainWindowTest::bothMouseButtonsShowTheWindowList() {
  StartedReader reader;
  MainWindow* main = reader.Main();
  // QMdiArea is a scroll area and gets its mouse events through the viewport, so the event is sent
  // there and its position is in viewport coordinates.
  QWidget* viewport = main->Workspace()->viewport();
  QWidget* listFrame = main->List()->parentWidget();
  QVERIFY(!listFrame->isVisible());

  // Near the top-left corner: centred on the pointer it would stick out, so
  // it is kept inside the client.
  QCursor::setPos(viewport->mapToGlobal(QPoint(5, 5)));
  const QPointF at(5, 5);
  // Built by hand because the chord needs both parts: the right button as the one just pressed,
  // and left and right together as the buttons now held.
  QMouseEvent chord(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton,
                    Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so the list must be visible on the next line
  // without waiting.
  QApplication::sendEvent(viewport, &chord);
  QVERIFY(listFrame->isVisible());
  QVERIFY(listFrame->geometry().left() <= 0);
  QVERIFY(listFrame->geometry().left() > -listFrame->width() / 2);
  QVERIFY(listFrame->geometry().top() <= 0);
  QVERIFY(listFrame->geometry().top() > -listFrame->height() / 2);
  // Showing the list also records its placement in Options(), from where SaveProgramOptions can
  // store it.
  QCOMPARE(Options().winListPos.cx, listFrame->width());
}

void MainWindowTest::bbsListKeepsItsDistanceFromTheTop() {
  FakeBbsList* bbs = nullptr;
  // Uses a factory of its own and not FakeList, to give the frame a known size before it is
  // placed.
  StartedReader reader(QMessageBox::Ok, BbsListFrom([&bbs](MainWindow& main) {
                         bbs = new FakeBbsList;
                         main.AddSubWindow(bbs, false)->resize(300, 200);
                         return bbs;
                       }));
  MainWindow* main = reader.Main();
  QVERIFY(bbs);
  QWidget* frame = bbs->parentWidget();
  QVERIFY(frame->isVisible());
  QCOMPARE(frame->geometry().topLeft(), QPoint(3, 3));  // the default corner
  // Called without an owner to fill the record from the present position before the main window is
  // resized.
  KeepRelativePlacement(bbs, nullptr, bbs->record);

  const WindowPlacement before = QueryPlacement(bbs);
  main->resize(main->width(), main->height() + 100);
  // Lets the resize and the messages it causes reach the BBS list before its position is read
  // again.
  QApplication::processEvents();
  const WindowPlacement after = QueryPlacement(bbs);
  // As y grows by the 100 that the main window gained, the frame's top edge stays where it was,
  // which the next line checks in Qt's own coordinates.
  QCOMPARE(after.y, before.y + 100);  // counted from the bottom, as stored
  QCOMPARE(frame->geometry().topLeft(), QPoint(3, 3));
  // The distance held runs from the top of the client to the lower edge of the frame: 3 above it
  // plus its height.
  QCOMPARE(bbs->record.top, static_cast<std::int16_t>(3 + frame->height()));

  // Closing the BBS list is refused while the program runs.
  QVERIFY(!frame->close());
  QVERIFY(frame->isVisible());
}

void MainWindowTest::missingBbsListEndsTheProgram() {
  // The factory reports failure by returning null. The start still completes, so the test can look
  // at the window and at the message shown.
  StartedReader reader(QMessageBox::Ok, BbsListFrom([](MainWindow&) { return nullptr; }));
  MainWindow* main = reader.Main();
  QVERIFY(reader.boxes.texts.size() >= 1);
  QCOMPARE(reader.boxes.texts.last(),
           QStringLiteral("Could not load Select BBS Dialog.  Error ID: WM-0.  The window could "
                          "not be created.  Tavro will do an orderly shutdown when you press "
                          "Enter."));
  QCOMPARE(reader.boxes.captions.last(), QStringLiteral("Tavro Error"));
  QVERIFY(!main->BbsListWindow());
  // The shutdown may only follow once the event loop runs, so it is waited for and not checked at
  // once.
  QTRY_VERIFY(main->IsClosing());
}

void MainWindowTest::messagesReachTheirWindows() {
  FakeBbsList* bbs = nullptr;
  StartedReader reader(QMessageBox::Ok, FakeList(bbs));
  MainWindow* main = reader.Main();

  QCOMPARE(main->BbsListWindow(), bbs);
  // No address book has been opened, so asking for the dialog gives null.
  QVERIFY(!main->Dialog(OwnedDialog::AddressBook));

  // A reading window that closes is destroyed once its handler is done.
  auto* reading = new QWidget;
  // A QPointer turns null when its object is destroyed, which makes the destruction visible
  // without touching freed memory.
  QPointer<QMdiSubWindow> readingFrame = main->AddSubWindow(reading);
  // Post only queues the message: the frame must still exist on the next line and goes away once
  // the event loop has handled it. The message holds a reference to the widget, so the widget has
  // to live until then.
  Post(main, ReadingWindowClosed{*reading});
  QVERIFY(readingFrame);
  QTRY_VERIFY(!readingFrame);
  QVERIFY(main->isVisible());
}

void MainWindowTest::programWiringOpensTheBbsListAndClosesIt() {
  // The program's own wiring is used here in place of a fake, so the real BBS list is created.
  StartedReader reader(QMessageBox::Ok, WireReaderWindows);
  MainWindow* main = reader.Main();
  // Watched through a QPointer because closing the main window is expected to destroy the list.
  QPointer<QWidget> bbs = main->BbsListWindow();
  QVERIFY(bbs);
  QVERIFY(bbs->parentWidget()->isVisible());
  QCOMPARE(main->List()->List()->item(0)->text(), QStringLiteral(" SELECT BBS"));
  QVERIFY(main->CommandAction(MainCommand::Unpack)->isEnabled());
  QVERIFY(!bbs->parentWidget()->close());  // only with the main window
  QVERIFY(main->close());
  // Checked without waiting: the list has to be gone by the time close() returns.
  QVERIFY(!bbs);
  QVERIFY(!main->BbsListWindow());
  // Its placement was stored for the next start.
  Options() = DefaultProgramOptions();
  QVERIFY(LoadProgramOptions(reader.home.ProgramPath()));
  // A nonzero fl after the reset shows that the BBS list's placement was stored before the window
  // was destroyed.
  QVERIFY(Options().bbsWindowPos.fl != 0);
}

}  // namespace tavro

// Generates main() with a QApplication, which the widgets need. The moc output is included after
// it because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tavro::MainWindowTest)
#include "main_window_qtest.moc"
