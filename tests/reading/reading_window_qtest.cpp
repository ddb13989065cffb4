#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeView>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <functional>

#include "reader/app/reader_startup.h"
#include "reader/app/termination_signals.h"
#include "reader/app/window_wiring.h"
#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/reading/windows/scaled_slider.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/reading/windows/window_sizing_sample.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/look_changes.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;

// Serves as a path relative to the working directory in the Reader tests. The same text is
// expected as the BBS name in window titles and as the key of stored sort orders and placements.
constexpr const char* kBbsDirectory = "TESTBBS";

// Counts the reading windows' beeps instead of sounding them.
struct BeepCounter {
  int beeps = 0;
  BeepCounter() {
    // The hook belongs to the class, not to one window, and captures this object. Keep one counter
    // alive at a time; its destructor clears the hook so that no later beep calls into a dead
    // counter.
    ReadingWindow::SetBeepHook([this] { ++beeps; });
  }
  ~BeepCounter() { ReadingWindow::SetBeepHook(nullptr); }
};

// Stands in for a conference list: keeps what the reading windows tell it
// and destroys a window that says it is closing.
class FakeOwner : public QWidget,
                  public Receives<ReadingWindowClosed>,
                  public Receives<ReadCountChanged>,
                  public Receives<BookmarkAdded>,
                  public Receives<BookmarkRemoved>,
                  public Receives<NextConference> {
 public:
  QStringList messages;
  std::vector<std::uint16_t> readCounts;

 private:
  void On(ReadingWindowClosed& message) override {
    messages << "ReadingWindowClosed";
    // Destroys the frame around the window, and the window with it as its child. The deletion is
    // deferred because the window is still in the middle of sending this message; tests therefore
    // wait for it to be gone.
    message.window.parentWidget()->deleteLater();
  }
  void On(ReadCountChanged& message) override {
    messages << "ReadCountChanged";
    readCounts.push_back(message.read);
  }
  void On(BookmarkAdded&) override { messages << "BookmarkAdded"; }
  void On(BookmarkRemoved&) override { messages << "BookmarkRemoved"; }
  void On(NextConference&) override { messages << "NextConference"; }
};

MessageSpec Message(const std::string& subject, const std::string& text = "Hello\n") {
  MessageSpec spec;
  spec.subject = subject;
  spec.text = text;
  return spec;
}

// The reader with a BBS of `messages` in conference 0 "Main Board".
struct Reader : StartedReader {
  BeepCounter beeps;
  std::unique_ptr<BbsEntry> bbs;
  FakeOwner owner;

  explicit Reader(const std::vector<MessageSpec>& messages, const WindowWiring& wire = nullptr)
      : StartedReader(QMessageBox::Ok, wire) {
    // The order is fixed: the directory must exist before the packet is written, and the packet
    // must be written before the entry is loaded from it. With no messages an empty packet is
    // still written, which some tests replace with their own.
    QDir().mkpath(kBbsDirectory);
    PacketBuilder packet;
    for (const MessageSpec& message : messages) packet.Add(message);
    packet.WriteDirectory(kBbsDirectory);
    bbs = LoadBbsEntry(kBbsDirectory);
  }

  // The BBS's conference list, opened as the BBS list opens it; its model
  // is checked for as long as it lives.
  ConferenceList* OpenConferenceList() {
    ConferenceList* list = ConferenceList::Open(*Main(), *bbs, &OpenReadingWindow);
    if (list) CheckModel(list->Model());
    return list;
  }

  ReadingWindow* Open(ConferenceSelector selector, QWidget* opener = nullptr) {
    // Without an opener the window reports to owner, where the test can look up what it was told.
    // Passing another widget sends the reports there instead.
    QWidget* window = OpenReadingWindow(
        *Main(), ReadingWindowRequest{*bbs, selector, opener ? *opener : owner, nullptr});
    if (!window) return nullptr;
    // This path goes around the conference list, so the helper itself tells the main window about
    // the new window. Without a window there is nothing to announce, hence the early return above.
    Send(Main(), ReadingWindowOpened{*window, selector});
    return qobject_cast<ReadingWindow*>(window);
  }
};

// Selects the row of `selector` in the conference list and presses View;
// the row's reading window.
ReadingWindow* View(ConferenceList* list, ConferenceSelector selector) {
  ConferenceListModel* model = list->Model();
  const int row = model->PositionOfSelector(selector);
  // The row has to be current before the button is pressed, since the click itself names no row.
  // The window is then looked up through the same row, and a row without a window gives null.
  list->Container()->setCurrentIndex(model->index(row, 0));
  NamedButton(list, "viewButton")->click();
  return qobject_cast<ReadingWindow*>(model->Reader(row));
}

// The whole reader as a user drives it: the BBS list opens the BBS of its
// home, its conference list opens the reading windows.
struct Program {
  std::unique_ptr<ReaderSession> session;
  // Not owned: it points into the running session and is stale once session is reset. Start sets
  // it again for the next session.
  ConferenceList* conferences = nullptr;

  MainWindow* Main() const { return session->mainWindow.get(); }
  void Start() {
    // May be called again after session was reset, which is how a test sees what a fresh start
    // finds on disk.
    session = StartReader({}, WireReaderWindows);
    auto* bbs = qobject_cast<BbsList*>(Main()->BbsListWindow());
    QVERIFY(bbs && bbs->Model()->rowCount() == 1);
    bbs->Container()->setCurrentIndex(bbs->Model()->index(0, 0));
    NamedButton(bbs, "openButton")->click();
    conferences = BbsWindows::Instance().ConferenceListOf(*bbs->Model()->Entry(0));
    QVERIFY(conferences);
    CheckModel(bbs->Model());
    CheckModel(conferences->Model());
  }
  ReadingWindow* View(ConferenceSelector selector) const {
    return tavro::View(conferences, selector);
  }
  std::uint32_t ReadCount(ConferenceSelector selector) const {
    // Looks at the count shown in the conference list's row, not at the file, so a test sees
    // whether the list was kept up to date.
    ConferenceListModel* model = conferences->Model();
    return model->Row(model->PositionOfSelector(selector))->read;
  }
};

// The read marks stored for a view of the BBS in `directory`.
std::vector<std::uint16_t> StoredReadFlags(const std::string& directory, const ControlInfo& control,
                                           ConferenceSelector selector) {
  // Builds a fresh state from the files, so the result shows what was saved and not what an open
  // window holds in memory.
  ReadingState state;
  state.directory = directory;
  state.control = control;
  state.selector = selector;
  // A view without an index is treated as an empty one instead of failing here.
  state.index = ReadIndex(directory, selector).value_or(Index());
  // No loader runs for this state, so the signal for finished headers is posted by hand before the
  // flags are loaded.
  state.headersReady.Post();
  if (!LoadReadFlags(state)) return {};
  return state.readFlags;
}

using Field = ReadingWindow::HeaderField;
using Command = ReadingWindow::Command;

QString Text(ReadingWindow* window, Field field) { return window->Field(field)->text(); }

// A click on a disabled button does nothing, so a test that expects an effect also relies on the
// button being enabled.
void Click(ReadingWindow* window, Command command) { window->Button(command)->click(); }

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = QString()) {
  // The event goes straight to the widget, whether or not it has the focus, and is handled before
  // this returns. Letter and sign keys need their text passed in, because nothing derives it from
  // the key code.
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
}

// Runs `answer` on the next modal dialog, then lets it end.
void OnModal(std::function<void(QWidget*)> answer) {
  // Must be called before the action that opens the dialog: that action returns only when the
  // dialog ends, and the timer fires inside the dialog's own event loop. The callback has to close
  // the dialog, or the test hangs. It receives null if no modal window is open by then.
  QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
}

bool IsRed(QLabel* label) {
  return label->palette().color(QPalette::WindowText) == *ColorFromIndex(2);
}

}  // namespace

class ReadingWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void viewReadsToTheEndAndResumes();
  void bookmarkShowsInTheBookmarksRowAndView();
  void sortOptionsOfAWindowResortIt();
  void singleMessageFixtureFocusesQuit();
  void headerFieldsAndMarks();
  void nextScreenPagesBeforeMovingOn();
  void keysOfTheWindowAndTheTextArea();
  void desktopKeysOfTheReadingWindow();
  void keysPanelListsTheBoundKeysOnce();
  void lastMessageFocusFollowsThePreferences_data();
  void lastMessageFocusFollowsThePreferences();
  void nextAtTheEndAsksForTheNextConference();
  void sliderShowsAndSetsThePosition();
  void sliderArmRunsFromEndToEnd();
  void noSliderShrinksTheHeaderArea();
  void bookmarksViewFollowsAddsFromOtherWindows();
  void closedBookmarksViewHandsBackToTheConference();
  void defaultSortApplyResortsEveryWindow();
  void sizingSampleSavesTheDefaultSize();
  void closingSavesPlacementAndReadFlags();
  void endingTheProgramKeepsWhatWasRead_data();
  void endingTheProgramKeepsWhatWasRead();
  void repliesViewDiffersAndReloads();
  void aUtf8ReplyShowsInUtf8();
  void windowsOfTheBbsCloseOnRequest_data();
  void windowsOfTheBbsCloseOnRequest();
  void minimizingHidesTheControls();
  void everyControlHasAPlainName();
  void darkThemeReachesTextListsAndHeader();
  void quotedLinesHaveAColourOfTheirOwn();
  void viewWithoutIndexOpensEmpty();
  void helpShowsTheReadingPanel();
};

// Viewed from the conference list, "0 Main Board" is read to the end; viewed
// again, it resumes at the last message shown.
void ReadingWindowTest::viewReadsToTheEndAndResumes() {
  Reader reader({Message("Alpha"), Message("Re: delta"), Message("beta"), Message("Charlie")});
  ConferenceList* list = reader.OpenConferenceList();
  ConferenceListModel* model = list->Model();
  const int mainRow = model->PositionOfSelector(0);
  Options().prefs2.beepOnLastMessage = true;

  ReadingWindow* window = View(list, 0);
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QStringLiteral("TESTBBS: Main Board"));
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#1 of 4"));
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Alpha"));
  // The message being read counts as read at once.
  QCOMPARE(Text(window, Field::ReadMark), QString::fromUtf8("READ \u2022"));
  for (int step = 0; step < 3; ++step) {
    QCOMPARE(reader.beeps.beeps, 0);
    Click(window, Command::Next);
  }
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#4 of 4"));
  QCOMPARE(reader.beeps.beeps, 3);
  QCoreApplication::processEvents();
  QCOMPARE(model->Row(mainRow)->read, 4u);
  QCOMPARE(ReadReadCount(kBbsDirectory, reader.bbs->control, 0), 4);

  Click(window, Command::Quit);
  QTRY_VERIFY(!model->Reader(mainRow));
  window = View(list, 0);
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#4 of 4"));
  QCOMPARE(reader.beeps.beeps, 6);  // the last message shown again beeps again
  QCOMPARE(Text(window, Field::ReadMark).left(4), QStringLiteral("READ"));
  list->close();
}

// A bookmark added in a conference's window: the Bookmarks row counts it,
// its view shows it, and deleting it there closes the view.
void ReadingWindowTest::bookmarkShowsInTheBookmarksRowAndView() {
  Reader reader({Message("Alpha"), Message("Re: delta"), Message("beta"), Message("Charlie")});
  ConferenceList* list = reader.OpenConferenceList();
  ConferenceListModel* model = list->Model();
  const int bookmarksRow = model->PositionOfSelector(kBookmarksSelector);
  ReadingWindow* window = View(list, 0);
  QVERIFY(window);
  // Three steps lead to the fourth message, Charlie, which is the one to be bookmarked.
  for (int step = 0; step < 3; ++step) Click(window, Command::Next);

  QVERIFY(window->Button(Command::AddBookmark)->isVisible());
  Click(window, Command::AddBookmark);
  // The shown message now has its bookmark, so a second one cannot be added from here.
  QVERIFY(!window->Button(Command::AddBookmark)->isEnabled());
  QCOMPARE(CountIndex(kBbsDirectory, kBookmarksSelector), 1);
  // The row must follow the add at once, before any bookmarks window has been opened.
  QCOMPARE(model->Row(bookmarksRow)->total, 1u);
  QCOMPARE(model->Row(bookmarksRow)->percent, std::string("100%"));
  ReadingWindow* bookmarks = View(list, kBookmarksSelector);
  QVERIFY(bookmarks);
  QCOMPARE(bookmarks->windowTitle(), QStringLiteral("TESTBBS: Bookmarks"));
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("Charlie"));
  QCOMPARE(Text(bookmarks, Field::Conference), QStringLiteral("0/Main Board"));
  QVERIFY(bookmarks->Button(Command::DeleteBookmark)->isVisible());
  // The bookmarks view swaps the controls: delete takes the place of add, the read mark is hidden
  // and the percent slider is shown.
  QVERIFY(!bookmarks->Button(Command::AddBookmark)->isVisible());
  QVERIFY(!bookmarks->Field(Field::ReadMark)->isVisible());
  QVERIFY(bookmarks->PercentSlider()->isVisible());

  // QPointer turns null when the window is destroyed, so the test can wait for that without
  // touching a dead pointer.
  QPointer<ReadingWindow> gone = bookmarks;
  Click(bookmarks, Command::DeleteBookmark);
  // The index is already empty when the click returns, while the window goes away later; hence a
  // plain comparison here and a wait below.
  QCOMPARE(CountIndex(kBbsDirectory, kBookmarksSelector), 0);
  QTRY_VERIFY(!gone);
  QVERIFY(!model->Reader(bookmarksRow));
  QCOMPARE(model->Row(bookmarksRow)->total, 0u);
  QVERIFY(window->Button(Command::AddBookmark)->isVisible());
  list->close();
}

// The window's Sort, by subject descending, from its last message: a
// leading "Re: " does not count, the window starts again at the first
// message of the new order, and the order is stored for the conference.
void ReadingWindowTest::sortOptionsOfAWindowResortIt() {
  Reader reader({Message("Alpha"), Message("Re: delta"), Message("beta"), Message("Charlie")});
  ConferenceList* list = reader.OpenConferenceList();
  ReadingWindow* window = View(list, 0);
  QVERIFY(window);
  for (int step = 0; step < 3; ++step) Click(window, Command::Next);

  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("TESTBBS: Main Board Sorting Options"));
    QVERIFY(!NamedButton(dialog, "applyButton")->isVisible());
    QVERIFY(dialog->KeyButton(0, 1)->isChecked());
    dialog->KeyButton(0, 6)->click();
    dialog->Descending(0)->setChecked(true);
    NamedButton(dialog, "okButton")->click();
  });
  Click(window, Command::Sort);
  QStringList subjects;
  for (int step = 0; step < 4; ++step) {
    subjects << Text(window, Field::Subject);
    if (step < 3) Click(window, Command::Next);
  }
  QCOMPARE(subjects, (QStringList{"Re: delta", "Charlie", "beta", "Alpha"}));
  SortOrder stored = {};
  QVERIFY(LoadSortInfo("TESTBBS", 0, stored));
  QCOMPARE(stored, (SortOrder{{kSortSubject, kSortNone, kSortNone}, {true, false, false}}));
  list->close();
}

// The packet of another program, unpacked as the reader unpacks it.
void ReadingWindowTest::singleMessageFixtureFocusesQuit() {
  Reader reader({});
  QDir(kBbsDirectory).removeRecursively();
  QDir().mkpath(kBbsDirectory);
  QVERIFY2(QFile::exists(TAVRO_FIXTURE_DIR "/DEMO1.QWK"),
           "the fixture packet " TAVRO_FIXTURE_DIR "/DEMO1.QWK is missing");
  QCOMPARE(testsupport::RunProgram(
               {"unzip", "-oqC", TAVRO_FIXTURE_DIR "/DEMO1.QWK", "-d", kBbsDirectory}),
           0);
  reader.bbs = LoadBbsEntry(kBbsDirectory);
  QVERIFY(reader.bbs);
  Options().prefs2.beepOnLastMessage = true;
  ReadingWindow* window = reader.Open(0);
  QVERIFY(window);
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#1 of 1"));
  QVERIFY(!Text(window, Field::Sender).isEmpty());
  QVERIFY(!window->TextArea()->toPlainText().isEmpty());
  QCOMPARE(window->DefaultButton(), window->Button(Command::Quit));
  QVERIFY(!window->Button(Command::Next)->isEnabled());
  QVERIFY(!window->Button(Command::Previous)->isEnabled());
  QCOMPARE(reader.beeps.beeps, 3);
  // "+" still asks for the next message: three beeps more.
  Press(window->TextArea(), Qt::Key_Plus, Qt::NoModifier, "+");
  QCOMPARE(reader.beeps.beeps, 6);
  QCoreApplication::processEvents();
  QCOMPARE(reader.owner.readCounts, (std::vector<std::uint16_t>{1}));

  const QImage shot = FrameOf(window)->grab().toImage();
  if (const QByteArray path = qgetenv("TAVRO_SCREENSHOT"); !path.isEmpty()) shot.save(path);
}

void ReadingWindowTest::headerFieldsAndMarks() {
  MessageSpec personal = Message("Lunch", "From: 1:234/567.8\nSee you.\n");
  personal.to = "TEST USER";
  personal.from = "JANE ROE";
  personal.status = '*';
  personal.reference = "12";
  personal.date = "03-04-26";
  personal.time = "09:15";
  MessageSpec plain = Message("Other");
  plain.status = '-';
  plain.reference = "0";
  Reader reader({personal, plain});
  Options().preferences.beepOnPersonal = true;
  Options().prefs2.beepOnLastMessage = false;
  ReadingWindow* window = reader.Open(0);
  QCOMPARE(reader.beeps.beeps, 1);  // addressed to the user
  QCOMPARE(Text(window, Field::Sender), QStringLiteral("JANE ROE (1:234/567.8)"));
  QCOMPARE(Text(window, Field::Receiver), QStringLiteral("TEST USER"));
  QVERIFY(IsRed(window->Field(Field::Receiver)));
  QVERIFY(!IsRed(window->Field(Field::Sender)));
  QCOMPARE(Text(window, Field::Privacy), QStringLiteral("Private"));
  QVERIFY(IsRed(window->Field(Field::Privacy)));
  QCOMPARE(Text(window, Field::New), QStringLiteral("New"));
  QCOMPARE(Text(window, Field::Reference).trimmed(), QStringLiteral("12"));
  QCOMPARE(Text(window, Field::Date), QStringLiteral("03-04-26"));
  QCOMPARE(Text(window, Field::Time), QStringLiteral("09:15"));
  QCOMPARE(Text(window, Field::Conference), QStringLiteral("0/Main Board"));
  QCOMPARE(Text(window, Field::ReadMark), QString::fromUtf8("READ \u2022"));
  QVERIFY(!IsRed(window->Field(Field::ReadMark)));
  // No message font is saved: the text keeps its columns.
  QVERIFY(KeepsColumns(window->TextArea()->font()));

  Click(window, Command::Next);
  QCOMPARE(reader.beeps.beeps, 1);
  QCOMPARE(Text(window, Field::Privacy), QStringLiteral("Public"));
  QVERIFY(!IsRed(window->Field(Field::Privacy)));
  QCOMPARE(Text(window, Field::New), QStringLiteral("Seen"));
  QVERIFY(!IsRed(window->Field(Field::Receiver)));
  QCOMPARE(Text(window, Field::Reference), QStringLiteral("---"));
  // Shown before, so read: the bullet of code 7.
  Click(window, Command::Previous);
  QCOMPARE(Text(window, Field::ReadMark), QString::fromUtf8("READ \u2022"));
  QVERIFY(!IsRed(window->Field(Field::ReadMark)));
}

void ReadingWindowTest::nextScreenPagesBeforeMovingOn() {
  std::string longText;
  for (int line = 1; line <= 120; ++line) longText += "Line " + std::to_string(line) + "\n";
  Reader reader({Message("Long", longText), Message("Short")});
  Options().prefs2.beepOnLastMessage = false;
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  QScrollBar* bar = window->TextArea()->verticalScrollBar();
  int pages = 0;
  while (Text(window, Field::Subject) == QStringLiteral("Long")) {
    QVERIFY2(++pages < 200, "never moved on");
    Click(window, Command::NextScreen);
  }
  QVERIFY(pages > 2);
  QCOMPARE(bar->value(), 0);
  // At the last message the pages end with one beep, and the button is off.
  Click(window, Command::NextScreen);
  QCOMPARE(reader.beeps.beeps, 1);
  QVERIFY(!window->Button(Command::NextScreen)->isEnabled());
  // Up in the text turns it on again, even with nothing to scroll.
  Press(window->TextArea(), Qt::Key_Up);
  QVERIFY(window->Button(Command::NextScreen)->isEnabled());
}

// Space pages, then goes to the next unread message; Ctrl+U takes the read
// mark back; Ctrl+F opens the list's filter; Ctrl+W closes the window.
void ReadingWindowTest::desktopKeysOfTheReadingWindow() {
  std::string longText;
  for (int line = 1; line <= 120; ++line) longText += "Line " + std::to_string(line) + "\n";
  Reader reader({Message("Long", longText), Message("Two"), Message("Three")});
  Options().prefs2.beepOnLastMessage = false;
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  QPlainTextEdit* text = window->TextArea();
  Click(window, Command::Next);
  Click(window, Command::Previous);  // "Two" is read now
  int pages = 0;
  while (Text(window, Field::Subject) == QStringLiteral("Long")) {
    QVERIFY2(++pages < 200, "never moved on");
    Press(window->Button(Command::Next), Qt::Key_Space, Qt::NoModifier, " ");
  }
  QVERIFY(pages > 2);
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Three"));
  // Nothing unread follows: a beep, and the message stays.
  Press(text, Qt::Key_Space, Qt::NoModifier, " ");
  QCOMPARE(reader.beeps.beeps, 1);
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Three"));

  Press(text, Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(Text(window, Field::ReadMark), QStringLiteral("UNREAD"));
  QCOMPARE(ReadReadCount(kBbsDirectory, reader.bbs->control, 0), 2);
  QCoreApplication::processEvents();
  QCOMPARE(reader.owner.readCounts.back(), 2);
  Click(window, Command::Previous);
  Press(text, Qt::Key_Space, Qt::NoModifier, " ");
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Three"));

  QString opened;
  OnModal([&opened](QWidget* dialog) {
    opened = dialog->objectName();
    NamedButton(dialog, "cancelButton")->click();
  });
  Press(text, Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(opened, QStringLiteral("filterDialog"));
  QVERIFY(window->ListWindow() && window->ListWindow()->isVisible());

  window->ListWindow()->hide();

  reader.Main()->show();
  reader.Main()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(reader.Main()));
  text->setFocus();
  QPointer<ReadingWindow> gone = window;
  QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
  QTRY_VERIFY(!gone);
}

namespace {

// The rows of the keys panel's tables under the heading `section`: the keys
// of each row's first cell.
QStringList PanelKeys(const QString& page, const QString& section) {
  const int start = page.indexOf("<h3>" + section + "</h3>");
  if (start < 0) return {};
  const int end = page.indexOf(QStringLiteral("<h3>"), start + 4);
  const QString part = page.mid(start, end < 0 ? -1 : end - start);
  QStringList keys;
  static const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td>"));
  for (auto match = row.globalMatch(part); match.hasNext();) {
    keys << match.next().captured(1).split(QStringLiteral(", "));
  }
  return keys;
}

QString HelpPage(const char* name) {
  QFile file(QStringLiteral(":/help/") + name);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// What the keys panel lists is bound: the window keys to actions of the
// main window or of a window inside it, no key to two of them; the reading
// window's letters to its buttons' mnemonics.
void ReadingWindowTest::keysPanelListsTheBoundKeysOnce() {
  Reader reader({Message("One")}, WireReaderWindows);
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  QWidget* frame = FrameOf(window);
  // Main window scope: its menus and keys, without those of its windows.
  QMultiMap<QKeySequence, QString> mainKeys, frameKeys;
  for (QAction* action : reader.Main()->findChildren<QAction*>()) {
    bool inFrame = false;
    for (QObject* up = action->parent(); up; up = up->parent()) {
      inFrame = inFrame || qobject_cast<QMdiSubWindow*>(up);
    }
    if (inFrame) continue;
    for (const QKeySequence& key : action->shortcuts()) mainKeys.insert(key, action->objectName());
  }
  for (QAction* action : frame->actions()) {
    for (const QKeySequence& key : action->shortcuts()) frameKeys.insert(key, action->objectName());
  }
  for (const QKeySequence& key : mainKeys.uniqueKeys()) {
    QVERIFY2(mainKeys.count(key) == 1, qPrintable(key.toString() + " bound twice"));
    QVERIFY2(!frameKeys.contains(key), qPrintable(key.toString() + " bound twice"));
  }
  for (const QKeySequence& key : frameKeys.uniqueKeys()) {
    QVERIFY2(frameKeys.count(key) == 1, qPrintable(key.toString() + " bound twice"));
  }

  const QString page = HelpPage("keys-help.html");
  // F1, Esc and the mouse belong to each window's own handling.
  const QStringList own = {"F1", "Esc", "Both mouse buttons"};
  QStringList listed =
      PanelKeys(page, "Everywhere") + PanelKeys(page, "Windows inside the main window");
  QVERIFY(listed.size() > 15);
  for (const QString& text : listed) {
    if (own.contains(text)) continue;
    const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
    QVERIFY2(!key.isEmpty() && (mainKeys.contains(key) || frameKeys.contains(key)),
             qPrintable(text + " is listed but not bound"));
  }
  QVERIFY(mainKeys.contains(QKeySequence(QStringLiteral("Ctrl+Q"))));

  // The reading window's letters are its buttons' mnemonics; T deletes in
  // the replies view.
  QString mnemonics = QStringLiteral("T");
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    const QString label = button->property("tavroLabel").toString();
    const int at = label.indexOf(QLatin1Char('~'));
    if (at >= 0) mnemonics += label.at(at + 1).toUpper();
  }
  for (const QString& text : PanelKeys(page, "Reading window")) {
    if (text.size() == 1 && text.at(0).isLetter()) {
      QVERIFY2(mnemonics.contains(text), qPrintable(text + " is no button's mnemonic"));
    }
  }
}

void ReadingWindowTest::keysOfTheWindowAndTheTextArea() {
  std::string longText;
  for (int line = 1; line <= 80; ++line) longText += "Line " + std::to_string(line) + "\n";
  Reader reader({Message("One", longText), Message("Two"), Message("Three")});
  Options().prefs2.beepOnLastMessage = false;
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  QPlainTextEdit* text = window->TextArea();
  QScrollBar* bar = text->verticalScrollBar();
  Press(text, Qt::Key_Down);
  Press(text, Qt::Key_Down);
  QCOMPARE(bar->value(), 2);
  Press(window->Button(Command::Quit), Qt::Key_Up);
  QCOMPARE(bar->value(), 1);
  // Letters in either case press the buttons their labels mark.
  Press(text, Qt::Key_N, Qt::NoModifier, "n");
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Two"));
  Press(window->Button(Command::Next), Qt::Key_Equal, Qt::NoModifier, "=");
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Three"));
  Press(text, Qt::Key_Minus, Qt::NoModifier, "-");
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Two"));
  Press(text, Qt::Key_P, Qt::NoModifier, "P");
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("One"));
  // At the first message "-" only beeps.
  Press(text, Qt::Key_Minus, Qt::NoModifier, "-");
  QCOMPARE(reader.beeps.beeps, 1);
  // "c" opens the copy dialog.
  QString opened;
  OnModal([&opened](QWidget* modal) {
    opened = modal->objectName();
    NamedButton(modal, "cancelButton")->click();
  });
  Press(text, Qt::Key_C, Qt::NoModifier, "c");
  QCOMPARE(opened, QStringLiteral("copyDialog"));

  // The status line names the button under the pointer or with the focus.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(window->Button(Command::NextScreen), &enter);
  QCOMPARE(window->StatusLine()->text(), QStringLiteral("Next screen"));
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(window->Button(Command::AddBookmark), &focus);
  QCOMPARE(window->StatusLine()->text(), QStringLiteral("Add bookmark"));
  QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  QVERIFY(window->StatusLine()->text().isEmpty());

  // Esc closes the window and reports to its owner.
  QPointer<ReadingWindow> gone = window;
  Press(text, Qt::Key_Escape);
  QTRY_VERIFY(!gone);
  QCOMPARE(reader.owner.messages.count("ReadingWindowClosed"), 1);
}

void ReadingWindowTest::lastMessageFocusFollowsThePreferences_data() {
  QTest::addColumn<int>("previous");
  QTest::addColumn<int>("quit");
  QTest::addColumn<int>("nextConference");
  QTest::addColumn<QString>("focus");
  QTest::addColumn<bool>("nextEnabled");
  // Each row turns on one preference and sets the others to 0. Only the next-conference row keeps
  // Next enabled at the last message, because there it still leads somewhere.
  QTest::newRow("previous") << 1 << 0 << 0 << "previousButton" << false;
  QTest::newRow("quit") << 0 << 1 << 0 << "quitButton" << false;
  QTest::newRow("next conference") << 0 << 0 << 1 << "nextScreenButton" << true;
}

void ReadingWindowTest::lastMessageFocusFollowsThePreferences() {
  QFETCH(int, previous);
  QFETCH(int, quit);
  QFETCH(int, nextConference);
  QFETCH(QString, focus);
  QFETCH(bool, nextEnabled);
  Reader reader({Message("One"), Message("Two")});
  Options().prefs2.lastMsgFocusPrevious = previous;
  Options().prefs2.lastMsgFocusQuit = quit;
  Options().prefs2.lastMsgNextConference = nextConference;
  ReadingWindow* window = reader.Open(0);
  QCOMPARE(window->DefaultButton(), window->Button(Command::Next));
  Click(window, Command::Next);
  QCOMPARE(window->DefaultButton()->objectName(), focus);
  QCOMPARE(window->Button(Command::Next)->isEnabled(), nextEnabled);
  QVERIFY(window->Button(Command::Previous)->isEnabled());
}

void ReadingWindowTest::nextAtTheEndAsksForTheNextConference() {
  Reader reader({Message("Only")});
  Options().prefs2.lastMsgFocusQuit = false;
  Options().prefs2.lastMsgNextConference = true;
  ReadingWindow* window = reader.Open(0);
  QCOMPARE(window->DefaultButton(), window->Button(Command::Next));
  QPointer<ReadingWindow> gone = window;
  Press(window->Button(Command::Next), Qt::Key_Return);
  QTRY_VERIFY(!gone);
  const QStringList& got = reader.owner.messages;
  const auto next = std::find(got.begin(), got.end(), "NextConference");
  QVERIFY(next != got.end());
  QVERIFY(std::find(next, got.end(), "ReadingWindowClosed") != got.end());
}

void ReadingWindowTest::sliderShowsAndSetsThePosition() {
  std::vector<MessageSpec> messages;
  for (int i = 1; i <= 50; ++i) messages.push_back(Message("Subject " + std::to_string(i)));
  Reader reader(messages);
  ReadingWindow* window = reader.Open(0);
  ScaledSlider* slider = window->PositionSlider();
  QVERIFY(slider && window->PercentSlider());
  // The slider counts messages from 1, so its end equals the number of messages and its value
  // matches the number in the position field.
  QCOMPARE(slider->maximum(), 50);
  QCOMPARE(slider->value(), 1);
  // isVisibleTo asks whether the slider would show if its window did. That works before the window
  // is on screen, where isVisible would be false for everything.
  QVERIFY(!window->PercentSlider()->isVisibleTo(window));
  slider->setValue(20);
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Subject 20"));
  // The arm at 0 goes back to 1, the first message.
  slider->setValue(0);
  QCOMPARE(slider->value(), 1);
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Subject 1"));
  Click(window, Command::Next);
  QCOMPARE(slider->value(), 2);
  // A click on a detent takes the arm there.
  QTRY_VERIFY(FrameOf(window)->isVisible());
  // Aims at the mark for 40, three pixels above the slider's lower edge. The position of a mark
  // depends on the slider's real width, hence the wait for the window above.
  const QPoint detent(slider->MarkX(40), slider->height() - 3);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, detent);
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Subject 40"));
}

// Of two messages, the first has the arm at the left end, the second at
// the right end.
void ReadingWindowTest::sliderArmRunsFromEndToEnd() {
  Reader reader({Message("One"), Message("Two")});
  ReadingWindow* window = reader.Open(0);
  ScaledSlider* slider = window->PositionSlider();
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#1 of 2"));
  QCOMPARE(slider->value(), slider->minimum());
  Click(window, Command::Next);
  QCOMPARE(slider->value(), slider->maximum());
  QCOMPARE(slider->MarkX(slider->minimum()), slider->MarkX(1));
}

// The preference is read as each window opens: set after the start, it
// holds for the next window, and cleared again, the slider comes back.
void ReadingWindowTest::noSliderShrinksTheHeaderArea() {
  Reader reader({Message("One"), Message("Two")});
  reader.Main()->resize(900, 700);
  reader.Main()->show();
  Options().preferences.noSliderBar = true;
  ReadingWindow* window = reader.Open(0);
  QVERIFY(!window->PositionSlider());
  auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(window));
  QTRY_VERIFY(frame->isVisible());
  QWidget* area = Named<QWidget>(window, "headerArea");
  QLabel* subject = window->Field(Field::SubjectLabel);
  const int subjectBottom = subject->mapTo(area, QPoint(0, subject->height())).y();
  QVERIFY2(area->height() - subjectBottom <= 12, "the header area ends below Subj:");
  // The painted frame's lower line runs 6 pixels up from the area's edge.
  QVERIFY2(subjectBottom <= area->height() - 6, "the frame line clears Subj:");

  // The smallest size still shows the command row; so does maximizing.
  QVERIFY(frame->minimumHeight() > 0);
  QVERIFY(frame->minimumHeight() < reader.Main()->Workspace()->viewport()->height());
  const auto rowShown = [window] {
    QPushButton* quit = window->Button(Command::Quit);
    const QRect inWindow(quit->mapTo(window, QPoint(0, 0)), quit->size());
    return quit->isVisible() && window->rect().contains(inWindow);
  };
  QVERIFY(rowShown());
  frame->showMaximized();
  QTRY_VERIFY(rowShown());
  QCOMPARE(frame->height(), reader.Main()->Workspace()->viewport()->height());
  frame->showNormal();

  // The saved placement has the window's own size.
  const QSize shown = frame->size();
  QPointer<QMdiSubWindow> closing = frame;
  Click(window, Command::Quit);
  QTRY_VERIFY(!closing);
  WindowPlacement saved;
  QVERIFY(LoadReadWindowPlacement("TESTBBS", 0, saved,
                                  reader.Main()->Workspace()->viewport()->height()));
  QCOMPARE(QSize(saved.cx, saved.cy), shown);

  Options().preferences.noSliderBar = false;
  window = reader.Open(0);
  QVERIFY(window->PositionSlider());
  QVERIFY(window->PositionSlider()->isVisibleTo(window));
}

// The bookmarks view keeps its message when another window adds a bookmark.
void ReadingWindowTest::bookmarksViewFollowsAddsFromOtherWindows() {
  Reader reader({Message("A"), Message("B"), Message("C"), Message("D")});
  ReadingWindow* conference = reader.Open(0);
  Click(conference, Command::AddBookmark);
  Click(conference, Command::Next);
  Click(conference, Command::AddBookmark);
  ReadingWindow* bookmarks = reader.Open(kBookmarksSelector);
  // FakeOwner only notes messages and passes none on, so the test itself tells the conference's
  // window which bookmarks window to keep informed.
  Send(conference, BookmarksWindowChanged{bookmarks});
  QCOMPARE(Text(bookmarks, Field::Position), QStringLiteral("#1 of 2"));
  Click(bookmarks, Command::Next);
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("B"));
  Click(conference, Command::Next);
  Click(conference, Command::AddBookmark);
  // The bookmark for C is added behind B, so B stays second while the total grows from 2 to 3.
  QCOMPARE(Text(bookmarks, Field::Position), QStringLiteral("#2 of 3"));
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("B"));
  // Removing the shown one shows the one now at its place.
  Click(bookmarks, Command::DeleteBookmark);
  QCOMPARE(Text(bookmarks, Field::Position), QStringLiteral("#2 of 2"));
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("C"));
  // One report each for A, B and C; the removal in the bookmarks view must not show up as another
  // add.
  QCOMPARE(reader.owner.messages.count("BookmarkAdded"), 3);
}

// Its last bookmark removed, the bookmarks view closes, and the reading
// window of that message's conference takes the focus and the keys again.
void ReadingWindowTest::closedBookmarksViewHandsBackToTheConference() {
  Reader reader({Message("A"), Message("B"), Message("C")});
  // Focus can only move between the inner windows while the main window is the active one, so the
  // test waits for that first.
  reader.Main()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(reader.Main()));
  QMdiArea* client = reader.Main()->Workspace();
  ReadingWindow* conference = reader.Open(0);
  Click(conference, Command::AddBookmark);
  Click(conference, Command::Next);
  Click(conference, Command::AddBookmark);
  // Back on A, with A and B both bookmarked, so adding is off for the shown message.
  Click(conference, Command::Previous);
  QVERIFY(!conference->Button(Command::AddBookmark)->isEnabled());

  ReadingWindow* bookmarks = reader.Open(kBookmarksSelector);
  client->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(FrameOf(bookmarks)));
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("A"));
  // In the bookmarks view the letter B deletes the shown bookmark, while the same key in a
  // conference's window adds one.
  Press(bookmarks->TextArea(), Qt::Key_B, Qt::NoModifier, "b");
  QCOMPARE(Text(bookmarks, Field::Subject), QStringLiteral("B"));
  // Activated again, the conference's window sees that A lost its bookmark.
  client->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(FrameOf(conference)));
  QVERIFY(conference->Button(Command::AddBookmark)->isEnabled());

  client->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(FrameOf(bookmarks)));
  Click(conference, Command::Next);  // B, still bookmarked
  QVERIFY(!conference->Button(Command::AddBookmark)->isEnabled());
  QPointer<ReadingWindow> gone = bookmarks;
  Press(bookmarks->TextArea(), Qt::Key_B, Qt::NoModifier, "B");
  QTRY_VERIFY(!gone);
  // The inner window that takes over is activated only after the closed one is gone, so this is
  // waited for and not checked at once.
  QTRY_COMPARE(client->activeSubWindow(), FrameOf(conference));
  QVERIFY(conference->Button(Command::AddBookmark)->isEnabled());
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused && conference->isAncestorOf(focused));
  // The key goes to whichever widget has the focus, not to a chosen one. The count of 1 proves
  // that it added a bookmark for B again after both had been deleted.
  Press(focused, Qt::Key_B, Qt::NoModifier, "b");
  QCOMPARE(CountIndex(kBbsDirectory, kBookmarksSelector), 1);
  QVERIFY(!conference->Button(Command::AddBookmark)->isEnabled());
}

void ReadingWindowTest::defaultSortApplyResortsEveryWindow() {
  Reader reader({Message("b"), Message("c"), Message("a")}, WireReaderWindows);
  ReadingWindow* first = reader.Open(0);
  QCOMPARE(Text(first, Field::Subject), QStringLiteral("b"));
  // OK changes the defaults only.
  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tavro Default Sort Options"));
    dialog->KeyButton(0, 6)->click();
    NamedButton(dialog, "okButton")->click();
  });
  reader.Main()->RunCommand(MainCommand::DefaultSorting);
  QCOMPARE(Options().defaultSort,
           (SortOrder{{kSortSubject, kSortNone, kSortNone}, {false, false, false}}));
  QVERIFY(Options().optionsChanged);
  QCOMPARE(Text(first, Field::Subject), QStringLiteral("b"));
  // Apply: every open window takes them and starts again at its first message.
  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    QVERIFY(dialog && NamedButton(dialog, "applyButton")->isVisible());
    QVERIFY(dialog->KeyButton(0, 6)->isChecked());
    dialog->Descending(0)->setChecked(true);
    NamedButton(dialog, "applyButton")->click();
  });
  reader.Main()->RunCommand(MainCommand::DefaultSorting);
  QTRY_COMPARE(Text(first, Field::Subject), QStringLiteral("c"));
  SortOrder stored = {};
  QVERIFY(LoadSortInfo("TESTBBS", 0, stored));
  QCOMPARE(stored, (SortOrder{{kSortSubject, kSortNone, kSortNone}, {true, false, false}}));
  // Cancel keeps everything.
  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    dialog->KeyButton(0, 2)->click();
    NamedButton(dialog, "cancelButton")->click();
  });
  reader.Main()->RunCommand(MainCommand::DefaultSorting);
  QCOMPARE(Options().defaultSort,
           (SortOrder{{kSortSubject, kSortNone, kSortNone}, {true, false, false}}));
}

void ReadingWindowTest::sizingSampleSavesTheDefaultSize() {
  // The sample shows its own text, so the reader starts with an empty packet; a real message is
  // written only for the window opened at the end.
  Reader reader({}, WireReaderWindows);
  reader.Main()->RunCommand(MainCommand::WindowSizing);
  auto* sample =
      qobject_cast<WindowSizingSample*>(reader.Main()->Dialog(OwnedDialog::WindowSizing));
  QVERIFY(sample);
  QCOMPARE(sample->windowTitle(), QStringLiteral("Default Message Reading Window Size"));
  QVERIFY(sample->TextArea()->toPlainText().contains("then press Save."));
  // The sample reuses the buttons of a reading window with new labels: Previous saves and Next
  // cancels.
  QCOMPARE(sample->Button(Command::Previous)->text(), QStringLiteral("&Save"));
  QCOMPARE(sample->Button(Command::Next)->text(), QStringLiteral("&Cancel"));
  // Walks the commands by number, so it relies on PageUp to Quit standing in one unbroken run in
  // the enum. Of these, only Help may be visible.
  for (int i = int(Command::PageUp); i <= int(Command::Quit); ++i) {
    const auto command = static_cast<Command>(i);
    QCOMPARE(sample->Button(command)->isVisibleTo(sample), command == Command::Help);
  }
  // A second command only brings the open sample forward.
  reader.Main()->RunCommand(MainCommand::WindowSizing);
  QCOMPARE(reader.Main()->Workspace()->subWindowList().count(
               qobject_cast<QMdiSubWindow*>(FrameOf(sample))),
           1);
  QTRY_VERIFY(FrameOf(sample)->isVisible());
  FrameOf(sample)->setGeometry(10, 20, 600, 400);
  // Cleared so that the check below proves that saving the size set it.
  Options().optionsChanged = false;
  Press(sample->TextArea(), Qt::Key_S, Qt::NoModifier, "s");
  QTRY_VERIFY(!reader.Main()->Dialog(OwnedDialog::WindowSizing));
  // The frame was placed at 10, 20 with 600 by 400; cx and cy take the size and x the left edge.
  QCOMPARE(Options().readMsgPos.cx, 600);
  QCOMPARE(Options().readMsgPos.cy, 400);
  QCOMPARE(Options().readMsgPos.x, 10);
  QVERIFY(Options().optionsChanged);

  // A new reading window opens at that size.
  QDir().mkpath(kBbsDirectory);
  PacketBuilder packet;
  packet.Add(Message("One"));
  packet.WriteDirectory(kBbsDirectory);
  reader.bbs = LoadBbsEntry(kBbsDirectory);
  ReadingWindow* window = reader.Open(0);
  // No placement was stored for this conference, so the window takes the default size that was
  // just saved.
  QCOMPARE(FrameOf(window)->geometry(), QRect(10, 20, 600, 400));
}

void ReadingWindowTest::closingSavesPlacementAndReadFlags() {
  Reader reader({Message("One"), Message("Two"), Message("Three")});
  ReadingWindow* window = reader.Open(0);
  Click(window, Command::Next);
  // The desktop session ending saves the marks; the window stays.
  QVERIFY(reader.Main()->CommitSessionData(false));
  // Read from disk while the window is still open, so the marks must have been written by the
  // session commit. One and Two were shown, Three was not.
  QCOMPARE(StoredReadFlags(kBbsDirectory, reader.bbs->control, 0),
           (std::vector<std::uint16_t>{1, 1, 0}));
  QVERIFY(FrameOf(window)->isVisible());
  QTRY_VERIFY(FrameOf(window)->isVisible());
  FrameOf(window)->setGeometry(30, 40, 520, 360);
  QVERIFY(FrameOf(window)->minimumWidth() > 0);
  Click(window, Command::Quit);
  // The wait lets the close run to its end before the placement it saves is read back.
  QTRY_VERIFY(reader.Main()->Workspace()->subWindowList().size() <= 1);
  WindowPlacement saved;
  QVERIFY(LoadReadWindowPlacement("TESTBBS", 0, saved,
                                  reader.Main()->Workspace()->viewport()->height()));
  // Only the width is looked at here; the whole rectangle is compared when the window opens again
  // below.
  QCOMPARE(saved.cx, 520);
  // Closing writes the flags a second time and must leave the same marks as the session commit
  // did.
  QCOMPARE(StoredReadFlags(kBbsDirectory, reader.bbs->control, 0),
           (std::vector<std::uint16_t>{1, 1, 0}));

  // Opened again it comes back where it was.
  window = reader.Open(0);
  QCOMPARE(FrameOf(window)->geometry(), QRect(30, 40, 520, 360));
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Two"));
}

// The test table carries these as int, which needs no metatype declaration, and the test casts
// them back for its switch.
enum class Ending { F3, MainClose, WindowManager, Terminate, HangUp, LoopLeft };

void ReadingWindowTest::endingTheProgramKeepsWhatWasRead_data() {
  QTest::addColumn<int>("ending");
  QTest::addColumn<bool>("asked");  // the options question is shown
  // The first three endings ask whether to save the options. The last three ask nothing, yet the
  // changed option has to be found on disk after each of the six.
  QTest::newRow("F3") << int(Ending::F3) << true;
  QTest::newRow("main window closed") << int(Ending::MainClose) << true;
  QTest::newRow("window manager") << int(Ending::WindowManager) << true;
  QTest::newRow("SIGTERM") << int(Ending::Terminate) << false;
  QTest::newRow("SIGHUP") << int(Ending::HangUp) << false;
  QTest::newRow("event loop left") << int(Ending::LoopLeft) << false;
}

// Two conferences read with their reading windows still open, then the
// program ends; the next start knows what was read.
void ReadingWindowTest::endingTheProgramKeepsWhatWasRead() {
  QFETCH(int, ending);
  QFETCH(bool, asked);
  // Declared before the program, so the home directory, the box driver and the beep counter
  // outlive the sessions that use them.
  TestHome home;
  // Answers the options question with Yes where it is asked, so the changed path is saved in those
  // cases too.
  MessageBoxDriver boxes(QMessageBox::Yes);
  BeepCounter beeps;
  // Lies inside the test's home, because the BBS list opens what it finds there.
  const std::string directory = home.Path().toStdString() + "/" + kBbsDirectory;
  QDir().mkpath(QString::fromStdString(directory));
  PacketBuilder packet;
  packet.Control().conferences = {{0, "Main Board"}, {1, "Second"}};
  for (int i = 1; i <= 8; ++i) packet.Add(Message("Main " + std::to_string(i)));
  for (int i = 1; i <= 3; ++i) {
    MessageSpec spec = Message("Second " + std::to_string(i));
    spec.conference = 1;
    packet.Add(spec);
  }
  QVERIFY(packet.WriteDirectory(directory));

  Program program;
  program.Start();
  ReadingWindow* main = program.View(0);
  QVERIFY(main);
  // The view opens at message 1, so seven steps reach message 8 and mark them all.
  for (int step = 1; step < 8; ++step) Click(main, Command::Next);
  QCOMPARE(Text(main, Field::Position), QStringLiteral("#8 of 8"));
  ReadingWindow* second = program.View(1);
  QVERIFY(second);
  Click(second, Command::Next);
  QCoreApplication::processEvents();
  QCOMPARE(program.ReadCount(0), 8u);
  // Gives the program something to save: the changed flag is what the options question is about,
  // and the path is looked up again after the restart.
  Options().inboundPath = "/srv/changed";
  Options().optionsChanged = true;

  // Has to be in place before a signal is raised. Without a handler SIGTERM and SIGHUP would end
  // the test program itself.
  const TerminationSignals termination(*program.Main());
  QVERIFY(termination.IsInstalled());
  switch (static_cast<Ending>(ending)) {
    case Ending::F3:
      program.Main()->CommandAction(MainCommand::Exit)->trigger();
      break;
    case Ending::MainClose:
      program.Main()->close();
      break;
    case Ending::WindowManager:
      // Closes the native window instead of the widget, which is the way a request from the window
      // manager comes in.
      program.Main()->windowHandle()->close();
      break;
    case Ending::Terminate:
      // The program need not be closing yet when raise returns; the wait below lets the event loop
      // act on the signal.
      raise(SIGTERM);
      break;
    case Ending::HangUp:
      raise(SIGHUP);
      break;
    case Ending::LoopLeft:
      // Queued before the loop starts, because exit has an effect only on a loop that is already
      // running.
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
      break;
  }
  QTRY_VERIFY(program.Main()->IsClosing());
  QCOMPARE(boxes.captions.contains(QStringLiteral("Save options?")), asked);
  // The first session must be gone completely, so that the second one can know the counts only
  // from the files.
  program.session.reset();

  program.Start();
  QCOMPARE(program.ReadCount(0), 8u);
  // The second conference was opened and moved on once, so two of its three messages are read.
  QCOMPARE(program.ReadCount(1), 2u);
  const std::unique_ptr<BbsEntry> entry = LoadBbsEntry(directory);
  QVERIFY(entry);
  const ControlInfo& control = entry->control;
  QCOMPARE(StoredReadFlags(directory, control, 0), std::vector<std::uint16_t>(8, 1));
  QCOMPARE(StoredReadFlags(directory, control, 1), (std::vector<std::uint16_t>{1, 1, 0}));
  WindowPlacement saved;
  // The window of conference 1 was still open at the end, so ending the program must save its
  // placement as closing it would.
  QVERIFY(LoadReadWindowPlacement("TESTBBS", 1, saved,
                                  program.Main()->Workspace()->viewport()->height()));
  QCOMPARE(Options().inboundPath, std::string("/srv/changed"));

  // Viewed again, the conference resumes at its last message, read, and
  // its count stays.
  main = program.View(0);
  // The recorded last message of the first session is the eighth, and it is where the new window
  // starts.
  QCOMPARE(Text(main, Field::Position), QStringLiteral("#8 of 8"));
  QVERIFY(Text(main, Field::ReadMark).startsWith(QStringLiteral("READ")));
  QCoreApplication::processEvents();
  QCOMPARE(program.ReadCount(0), 8u);
}

void ReadingWindowTest::repliesViewDiffersAndReloads() {
  Reader reader({Message("Original")});
  const auto storeReply = [](const std::string& subject) {
    MessageSpec spec = Message(subject, "My answer\n");
    spec.number = "0";  // a reply's number field holds its conference
    MessageHeader header = PacketBuilder::MakeHeader(spec, 1, "0");
    QCOMPARE(AppendReply(kBbsDirectory, header, "My answer\n", "TESTBBS"), 1);
  };
  storeReply("First reply");
  ReadingWindow* window = reader.Open(kRepliesSelector);
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QStringLiteral("TESTBBS: Replies"));
  QCOMPARE(Text(window, Field::NumberLabel), QStringLiteral("Conf:"));
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("First reply"));
  QCOMPARE(window->Button(Command::Reply)->toolTip(), QStringLiteral("Edit"));
  QCOMPARE(window->Button(Command::Enter)->toolTip(), QStringLiteral("Delete"));
  QVERIFY(!window->Button(Command::AddBookmark)->isVisibleTo(window));
  QVERIFY(!window->Button(Command::DeleteBookmark)->isVisibleTo(window));
  QVERIFY(!window->Field(Field::ReadMark)->isVisibleTo(window));
  QVERIFY(window->PercentSlider()->isVisibleTo(window));
  QCOMPARE(window->PercentSlider()->value(), 100);
  QCoreApplication::processEvents();
  // Reading replies leaves the read counts alone.
  QVERIFY(reader.owner.readCounts.empty());
  QCOMPARE(ReadLastRead(kBbsDirectory, reader.bbs->control, kRepliesSelector), 0);

  // A stored reply reloads the view; the shown message stays.
  storeReply("Second reply");
  Send(window, StoredRepliesChanged{});
  QCOMPARE(Text(window, Field::Position), QStringLiteral("#1 of 2"));
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("First reply"));
  QVERIFY(window->Button(Command::Next)->isEnabled());
  QCOMPARE(window->PercentSlider()->value(), 50);

  // Packing this BBS's replies closes the view with a notice; another's does not.
  const std::string other = kBbsDirectory;
  Send(window, RepliesPacked{other});
  QVERIFY(reader.boxes.texts.isEmpty());
  QPointer<ReadingWindow> gone = window;
  Send(window, RepliesPacked{reader.bbs->directory});
  QTRY_VERIFY(!gone);
  QCOMPARE(reader.boxes.texts, QStringList{"Replies conference will be closed for packing."});
}

// A reply stored in UTF-8 shows its subject and text in UTF-8, a character
// whose first byte is the line end's intact.
void ReadingWindowTest::aUtf8ReplyShowsInUtf8() {
  Reader reader({Message("Original")});
  const std::string greeting =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE3\x81\x82";  // Grüße あ
  MessageSpec spec = Message(
      "Re: Gr\x81\xE1"
      "e ?",
      "");
  spec.number = "0";
  MessageHeader header = PacketBuilder::MakeHeader(spec, 1, "0");
  ReplySection section;
  section.utf8 = true;
  section.to = spec.to;
  section.subject = "Re: " + greeting;
  const std::string bbs = kBbsDirectory;
  QCOMPARE(AppendReply(bbs, header, greeting + "\n", "TESTBBS",
                       [&](std::string_view reply) {
                         return KeepReplySections(bbs, "TESTBBS", {{ReplyKey(reply), section}});
                       }),
           1);
  ReadingWindow* window = reader.Open(kRepliesSelector);
  QVERIFY(window);
  QCOMPARE(Text(window, Field::Subject), QString::fromUtf8("Re: Gr\u00FC\u00DFe \u3042"));
  QCOMPARE(window->TextArea()->toPlainText().trimmed(),
           QString::fromUtf8("Gr\u00FC\u00DFe \u3042"));
}

void ReadingWindowTest::windowsOfTheBbsCloseOnRequest_data() {
  QTest::addColumn<int>("message");
  QTest::addColumn<QString>("notice");  // empty: none
  QTest::newRow("unpacking") << int(BbsClosing::kUnpacking)
                             << "Conference view will be closed before unpacking.";
  QTest::newRow("messages deleted") << int(BbsClosing::kMessagesDeleted) << QString();
  QTest::newRow("close the BBS's windows") << int(BbsClosing::kCloseAll) << QString();
}

// Only a request naming the window's BBS, in any case, closes it.
void ReadingWindowTest::windowsOfTheBbsCloseOnRequest() {
  QFETCH(int, message);
  QFETCH(QString, notice);
  Reader reader({Message("One")});
  const std::string mixedCase = "testbbs";
  const std::string elsewhere = "OTHERBBS";
  ReadingWindow* window = reader.Open(0);
  QPointer<ReadingWindow> gone = window;
  Send(window, CloseBbsWindows{elsewhere, BbsClosing(message)});
  QCoreApplication::processEvents();
  QVERIFY(gone);
  Send(window, CloseBbsWindows{mixedCase, BbsClosing(message)});
  QTRY_VERIFY(!gone);
  QCOMPARE(reader.boxes.texts, notice.isEmpty() ? QStringList{} : QStringList{notice});
}

namespace {

// The controls below `node` in the accessible tree that a screen reader
// would announce without a name or with a label's mnemonic casing, each as
// "role objectName 'name'".
void CollectUnnamed(QAccessibleInterface* node, QStringList& unnamed) {
  static const QList<QAccessible::Role> kControls = {
      QAccessible::PushButton, QAccessible::Slider,   QAccessible::EditableText,
      QAccessible::List,       QAccessible::Tree,     QAccessible::Table,
      QAccessible::ComboBox,   QAccessible::CheckBox, QAccessible::ScrollBar};
  if (!node || node->state().invisible) return;
  const QString name = node->text(QAccessible::Name).trimmed();
  // "neXt scrn" read aloud is no word: names are in sentence case.
  const bool mnemonicCase = name.mid(1) != name.mid(1).toLower();
  if (kControls.contains(node->role()) && (name.isEmpty() || mnemonicCase)) {
    const QObject* object = node->object();
    unnamed << QString::number(node->role()) + " " + (object ? object->objectName() : QString()) +
                   " '" + name + "'";
  }
  for (int child = 0; child < node->childCount(); ++child) {
    CollectUnnamed(node->child(child), unnamed);
  }
}

}  // namespace

namespace {

// The relative luminance of a colour, as contrast ratios are computed.
double Luminance(const QColor& color) {
  const auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
         0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What `widget` shows: its ground (the pixel at `ground`) and the highest
// contrast any pixel of `text` has against it.
struct Sampled {
  QColor ground;
  double textContrast = 0;
};
Sampled Sample(QWidget* widget, QPoint ground, QRect text) {
  const QImage image = widget->grab().toImage();
  Sampled sampled;
  sampled.ground = image.pixelColor(ground);
  text = text.intersected(image.rect());
  for (int y = text.top(); y <= text.bottom(); ++y) {
    for (int x = text.left(); x <= text.right(); ++x) {
      sampled.textContrast =
          std::max(sampled.textContrast, Contrast(image.pixelColor(x, y), sampled.ground));
    }
  }
  return sampled;
}

// Sets a dark palette for as long as it lives.
struct DarkTheme {
  QPalette saved = QApplication::palette();
  DarkTheme() {
    QPalette dark;
    for (auto [role, color] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, QColor(0x20, 0x20, 0x24)},
             {QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0)},
             {QPalette::Base, QColor(0x18, 0x18, 0x1c)},
             {QPalette::AlternateBase, QColor(0x24, 0x24, 0x28)},
             {QPalette::Text, QColor(0xea, 0xea, 0xea)},
             {QPalette::Button, QColor(0x30, 0x30, 0x34)},
             {QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0)},
             {QPalette::Highlight, QColor(0x30, 0x60, 0xb0)},
             {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)}}) {
      dark.setColor(role, color);
    }
    QApplication::setPalette(dark);
  }
  ~DarkTheme() { QApplication::setPalette(saved); }
};

}  // namespace

// Under a dark desktop palette, with no colours chosen, the message text,
// the header panel and the message list are light on dark ground; a colour
// the user chose still wins.
void ReadingWindowTest::darkThemeReachesTextListsAndHeader() {
  DarkTheme dark;
  Reader reader({Message("Dark", "WWWWWWWW WWWWWWWW\nWWWWWWWW\n"), Message("Second")});
  reader.Main()->show();
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  QWidget* viewport = window->TextArea()->viewport();
  const auto text = [viewport] {
    return Sample(viewport, QPoint(viewport->width() - 4, viewport->height() - 4),
                  QRect(0, 0, 200, 40));
  };
  Sampled shown = text();
  QVERIFY2(Luminance(shown.ground) < 0.1, qPrintable(shown.ground.name()));
  QVERIFY2(shown.textContrast > 7, qPrintable(QString::number(shown.textContrast)));
  // Quoted lines stand apart from the text and still read on the ground.
  const QColor quote = QuoteColor(window->TextArea(), kAutomaticColor);
  QVERIFY(Contrast(quote, shown.ground) > 4.5);
  QVERIFY(quote != window->TextArea()->palette().color(QPalette::Text));

  auto* header = Named<QWidget>(window, "headerArea");
  QLabel* subject = window->Field(Field::Subject);
  const QRect subjectText(subject->mapTo(header, QPoint(0, 0)), subject->size());
  shown = Sample(header, subjectText.topRight() + QPoint(-2, 2), subjectText);
  QVERIFY2(Luminance(shown.ground) < 0.1, qPrintable(shown.ground.name()));
  QVERIFY2(shown.textContrast > 7, qPrintable(QString::number(shown.textContrast)));

  Click(window, Command::List);
  QTreeView* list = window->ListWindow()->Container();
  QTRY_VERIFY(list->isVisible());
  QWidget* rows = list->viewport();
  // The second row, not the current one: plain text on the list's ground.
  const QRect second = list->visualRect(list->model()->index(1, 5));
  shown = Sample(rows, QPoint(rows->width() - 3, rows->height() - 3), second);
  QVERIFY2(Luminance(shown.ground) < 0.1, qPrintable(shown.ground.name()));
  QVERIFY2(shown.textContrast > 7, qPrintable(QString::number(shown.textContrast)));

  // Chosen colours win: blue on yellow.
  Options().colors.messageForeground = 1;
  Options().colors.messageBackground = 6;
  emit LookChanges::Instance().ColorsChanged();
  shown = text();
  QCOMPARE(shown.ground, QColor(255, 255, 0));
  QVERIFY(shown.textContrast > 4.5);
}

namespace {

// The colour the text area draws the line `line` of its text in; none when
// the line keeps the area's own.
std::optional<QColor> LineColor(const QPlainTextEdit* area, int line) {
  const QTextBlock block = area->document()->findBlockByNumber(line);
  const QTextCharFormat format = block.begin().fragment().charFormat();
  if (format.foreground().style() == Qt::NoBrush) return std::nullopt;
  return format.foreground().color();
}

}  // namespace

// Lines quoted with initials are drawn in the quote colour, the others in
// the text's; a chosen quote colour reaches an open window.
void ReadingWindowTest::quotedLinesHaveAColourOfTheirOwn() {
  Reader reader({Message("Quotes", "JS wrote:\n JS> Quoted words\n JS>  LO> Deeper\nMy answer\n")});
  ReadingWindow* window = reader.Open(0);
  QPlainTextEdit* text = window->TextArea();
  QCOMPARE(LineColor(text, 0), std::nullopt);
  QCOMPARE(LineColor(text, 1), QuoteColor(text, kAutomaticColor));
  QCOMPARE(LineColor(text, 2), QuoteColor(text, kAutomaticColor));
  QCOMPARE(LineColor(text, 3), std::nullopt);
  Options().colors.quoteForeground = 2;
  emit LookChanges::Instance().ColorsChanged();
  QCOMPARE(LineColor(text, 1), *ColorFromIndex(2));
  QCOMPARE(LineColor(text, 3), std::nullopt);
}

// A screen reader finds a plain name on every control of the window, and
// no name keeps the mnemonic casing of a label.
void ReadingWindowTest::everyControlHasAPlainName() {
  Reader reader({Message("One"), Message("Two")});
  reader.Main()->show();
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  window->TextArea()->setPlainText(QString(40, QLatin1Char('\n')));  // with a scroll bar
  QStringList unnamed;
  CollectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
  QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
  QCOMPARE(window->Button(Command::NextScreen)->accessibleName(), QStringLiteral("Next screen"));
  QCOMPARE(window->Button(Command::Enter)->toolTip(), QStringLiteral("Enter message"));
  QCOMPARE(window->PositionSlider()->accessibleName(), QStringLiteral("Message position"));
}

void ReadingWindowTest::minimizingHidesTheControls() {
  Reader reader({Message("One"), Message("Two")});
  Options().prefs2.beepOnLastMessage = false;
  ReadingWindow* window = reader.Open(0);
  QTRY_VERIFY(FrameOf(window)->isVisible());
  FrameOf(window)->showMaximized();
  FrameOf(window)->showMinimized();
  QVERIFY(window->State().minimized);
  QVERIFY(!window->TextArea()->isVisibleTo(window));
  QVERIFY(!window->Button(Command::Quit)->isVisibleTo(window));
  // Showing a message brings the window back as it was, maximized.
  Send(window, ShowMessage{1});
  QVERIFY(FrameOf(window)->isMaximized());
  QVERIFY(!window->State().minimized);
  QVERIFY(window->TextArea()->isVisibleTo(window));
  QVERIFY(window->Button(Command::AddBookmark)->isVisibleTo(window));
  QVERIFY(!window->Button(Command::DeleteBookmark)->isVisibleTo(window));
  QVERIFY(window->PositionSlider()->isVisibleTo(window));
  QVERIFY(!window->PercentSlider()->isVisibleTo(window));
  QCOMPARE(Text(window, Field::Subject), QStringLiteral("Two"));
}

// The index went away after the conference list counted it.
void ReadingWindowTest::viewWithoutIndexOpensEmpty() {
  Reader reader({Message("One")});
  // The entry was loaded with the index still present, so only the opening of the view meets the
  // missing file.
  QVERIFY(QFile::remove(QStringLiteral("%1/000.NDX").arg(kBbsDirectory)));
  ReadingWindow* window = reader.Open(0);
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QStringLiteral("TESTBBS: Main Board"));
  // With nothing to read, Quit is the one sensible default, and it still has to close the window
  // in the normal way below.
  QCOMPARE(window->DefaultButton(), window->Button(Command::Quit));
  QVERIFY(!window->Button(Command::Next)->isEnabled());
  QPointer<ReadingWindow> gone = window;
  Click(window, Command::Quit);
  QTRY_VERIFY(!gone);
}

// F1 anywhere in a reading window shows its own panel, also on the controls
// the help table names behind it; in its sorting dialog the dialog's panel.
void ReadingWindowTest::helpShowsTheReadingPanel() {
  Reader reader({Message("One")});
  ReadingWindow* window = reader.Open(0);
  QStringList panels;
  for (const ControlPanel& entry : ControlPanels()) {
    // The help table covers several windows; only entries under this window's object name are
    // followed.
    if (entry.window != window->objectName().toStdString()) continue;
    for (std::string_view name : entry.controls) {
      const QString control = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
      // findChild looks only below the window, so an entry naming the window itself has to be
      // caught first.
      const auto* widget =
          control == window->objectName() ? window : window->findChild<QWidget*>(control);
      QVERIFY2(widget, qPrintable(control));
      panels << QString::fromStdString(std::string(HelpPanelForFocus(widget)));
    }
  }
  // Without this the comparison below would hold for an empty list too, and a table without any
  // entry for the window would go unnoticed.
  QVERIFY(!panels.isEmpty());
  QCOMPARE(panels, QStringList(panels.size(), QStringLiteral("reading-messages")));
  QCOMPARE(std::string(HelpPanelForFocus(window->Field(Field::Subject))), "reading-messages");

  QString sorting;
  OnModal([&sorting](QWidget* modal) {
    if (auto* dialog = qobject_cast<SortOptionsDialog*>(modal)) {
      sorting = QString::fromStdString(std::string(HelpPanelForFocus(dialog->KeyButton(1, 2))));
      // The dialog has to be ended here, since the click below does not return while it is open.
      // By then the panel name has been stored.
      dialog->reject();
    }
  });
  Click(window, Command::Sort);
  QCOMPARE(sorting, QStringLiteral("sorting-options"));
}

}  // namespace tavro

// Creates the QApplication that the widgets need and runs the test class. The moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tavro::ReadingWindowTest)
#include "reading_window_qtest.moc"
