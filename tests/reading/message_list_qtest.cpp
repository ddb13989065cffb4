#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/reading/bookmarks.h"
#include "reader/reading/message_filter.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/filter_dialog.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/container_columns.h"
#include "reader/widgets/look_changes.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/window_test_support.h"
#include "tools/packet_extensions.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using Command = ReadingWindow::Command;
using Field = ReadingWindow::HeaderField;

constexpr const char* kBbsDirectory = "TESTBBS";
constexpr const char* kLongReceiver = "ALL readers of the Main Board today";

MessageSpec Message(const char* number, const char* from, const char* to, const char* subject,
                    std::string text = "Hello\n") {
  MessageSpec spec;
  spec.number = number;
  spec.from = from;
  spec.to = to;
  spec.subject = subject;
  spec.text = std::move(text);
  spec.date = std::string("12-0") + number[0] + "-26";
  spec.time = std::string("1") + number[0] + ":30";
  return spec;
}

// Each message carries what some search must find or must not; the
// subject names it.
std::vector<MessageSpec> Conference() {
  return {
      Message("1", "ALICE ABCOTT", "ALL", "Modem trouble", "My modem hangs at 2400 baud.\n"),
      Message("2", "BOB MARSH", "CAROL DIAZ", "Printer driver", "A driver for the LaserJet?\n"),
      Message("3", "CAROL DIAZ", "BOB MARSH", "Re: Printer driver", "Try the one on the board.\n"),
      Message("4", "DAVE", "ALL", "Backtrack", std::string(40, 'a') + "!\n"),
  };
}

// The reader with a BBS of `messages` in conference 0 "Main Board", its
// conference list open.
struct Reader : StartedReader {
  std::unique_ptr<BbsEntry> bbs;
  ConferenceList* conferences = nullptr;

  explicit Reader(const std::vector<MessageSpec>& messages = Conference()) {
    QDir().mkpath(kBbsDirectory);
    testsupport::PacketBuilder packet;
    for (const MessageSpec& message : messages) packet.Add(message);
    // HEADERS.DAT gives the first message a receiver longer than its header holds.
    packetgen::HeadersDatSection section;
    section.headerOffset = kBlockSize;
    section.keys = {{"To", kLongReceiver}};
    packet.AddFile("Headers.Dat", packetgen::HeadersDatText({section}));
    packet.WriteDirectory(kBbsDirectory);
    bbs = LoadBbsEntry(kBbsDirectory);
    conferences = ConferenceList::Open(*Main(), *bbs, &OpenReadingWindow);
  }
  ~Reader() {
    if (conferences) conferences->close();
  }

  // The view's reading window, opened from the conference list.
  ReadingWindow* View(ConferenceSelector selector) const {
    ConferenceListModel* model = conferences->Model();
    const int row = model->PositionOfSelector(selector);
    conferences->Container()->setCurrentIndex(model->index(row, 0));
    NamedButton(conferences, "viewButton")->click();
    return qobject_cast<ReadingWindow*>(model->Reader(row));
  }
};

// The window's "~List"; its list, whose model is checked while it lives.
MessageListWindow* List(ReadingWindow* window) {
  const bool first = !window->ListWindow();
  window->Button(Command::List)->click();
  MessageListWindow* list = window->ListWindow();
  if (list && first) CheckModel(list->Model());
  return list;
}

QString Cell(const MessageListWindow* list, int row, int column) {
  return list->Model()->index(row, column).data().toString();
}

QStringList Column(const MessageListWindow* list, int column) {
  QStringList cells;
  for (int row = 0; row < list->Model()->rowCount(); ++row) cells << Cell(list, row, column);
  return cells;
}

QString Totals(const MessageListWindow* list) {
  return Named<QLabel>(list, "totalField")->text() + " / " +
         Named<QLabel>(list, "unreadField")->text();
}

int CurrentRow(const MessageListWindow* list) { return list->Container()->currentIndex().row(); }

void SelectRow(MessageListWindow* list, int row) {
  list->Container()->setCurrentIndex(list->Model()->index(row, 0));
}

// Runs `answer` on the next modal dialog.
void OnModal(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
}

// The filter dialog's settings: the text and the names of the boxes to
// check; every other box is unchecked.
struct FilterChoice {
  QString text;
  QStringList boxes;
};

const char* const kBoxes[] = {"senderBox",           "receiverBox",   "subjectBox",
                              "messageBox",          "unreadOnlyBox", "caseSensitiveBox",
                              "regularExpressionBox"};

void Choose(QWidget* dialog, const FilterChoice& choice) {
  Named<QLineEdit>(dialog, "searchTextField")->setText(choice.text);
  for (const char* name : kBoxes) {
    Named<QCheckBox>(dialog, name)->setChecked(choice.boxes.contains(QLatin1String(name)));
  }
}

// Filters the list with `choice` through its "~Filter" and waits for the
// dialog to end; what `inDialog` sees just after "Searc~h".
void Filter(MessageListWindow* list, const FilterChoice& choice,
            std::function<void(QWidget*)> inDialog = nullptr) {
  OnModal([choice, inDialog](QWidget* dialog) {
    QVERIFY(qobject_cast<FilterDialog*>(dialog));
    Choose(dialog, choice);
    NamedButton(dialog, "searchButton")->click();
    if (inDialog) inDialog(dialog);
  });
  NamedButton(list, "filterButton")->click();
}

}  // namespace

class MessageListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { LastFilter() = InitialFilter(); }
  void rowsInDisplayOrderWithTotals();
  void goToShowsTheRowAndStoresThePlacement();
  void listAndReaderStayInStep();
  void threadOrderIndentsTheReplies();
  void bookmarkFromTheList();
  void viewsOfSeveralConferences();
  void filterSearches_data();
  void filterSearches();
  void filterRefusesAndStays_data();
  void filterRefusesAndStays();
  void filterShowsProgressAndSkipped();
  void clearCancelAndTheLastFilter();
  void closingWhileSearchingStops();
  void closingTheWindowTakesItsListAlong();
  void coloursAndFontsOfTheOptions();
  void viewWithoutIndexHasNoList();
};

// The list of a conference whose first message is shown: every message in
// the display order with its columns, the shown one read and current.
void MessageListTest::rowsInDisplayOrderWithTotals() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  MessageListWindow* list = List(window);
  QVERIFY(list && list->isVisible());
  QCOMPARE(list->windowTitle(), QStringLiteral("Messages: Main Board"));
  const QStringList titles = {" ", " ", "#", "Date", "Time", "From", "To", "Subject"};
  for (int column = 0; column < titles.size(); ++column) {
    QCOMPARE(list->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
             titles[column]);
  }
  QCOMPARE(list->Model()->rowCount(), 4);
  const QStringList second = {" ",     "",          "2",          "12-02-26",
                              "12:30", "BOB MARSH", "CAROL DIAZ", "Printer driver"};
  for (int column = 0; column < second.size(); ++column) {
    QCOMPARE(Cell(list, 1, column), second[column]);
  }
  QCOMPARE(Column(list, MessageListModel::kMarkColumn), (QStringList{"\u2022", " ", " ", " "}));
  QCOMPARE(Cell(list, 0, MessageListModel::kToColumn), QString::fromLatin1(kLongReceiver));
  QCOMPARE(CurrentRow(list), 0);
  QCOMPARE(Totals(list), QStringLiteral("4 Total / 3 Unread"));
  QVERIFY(NamedButton(list, "goToButton")->isEnabled());
  QVERIFY(NamedButton(list, "bookmarkButton")->isVisible());
  QCOMPARE(HelpPanelForFocus(list->Container()), kMessageListHelpPanel);
}

// "~Go To..." shows the chosen message and hides the list, storing where it
// was; kept open, the list stays and follows the window (Enter goes to the
// row as well).
void MessageListTest::goToShowsTheRowAndStoresThePlacement() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  list->move(list->pos() + QPoint(7, 5));
  SelectRow(list, 2);
  NamedButton(list, "goToButton")->click();
  QVERIFY(!list->isVisible());
  QTRY_COMPARE(window->Field(Field::Subject)->text(), QStringLiteral("Re: Printer driver"));
  WindowPlacement stored;
  QVERIFY(LoadMessageListPlacement(stored));
  QCOMPARE(stored.cx, list->width());
  QCOMPARE(stored.cy, list->height());
  std::int32_t split = 0;
  QVERIFY(LoadMessageListSplit(split));
  QCOMPARE(split, SplitBarPosition(list->Container(), MessageListModel::kTimeColumn));
  std::uint16_t keepOpen = 1;
  QVERIFY(LoadMessageListKeepOpen(keepOpen));
  QCOMPARE(keepOpen, 0);

  QCOMPARE(List(window), list);  // shown again, not made again
  QVERIFY(list->isVisible());
  QCOMPARE(CurrentRow(list), 2);
  Named<QCheckBox>(list, "keepOpenBox")->setChecked(true);
  SelectRow(list, 3);
  QTest::keyClick(list->Container(), Qt::Key_Return);
  QTRY_COMPARE(window->Field(Field::Subject)->text(), QStringLiteral("Backtrack"));
  QVERIFY(list->isVisible());
  QCOMPARE(CurrentRow(list), 3);
  QCOMPARE(Totals(list), QStringLiteral("4 Total / 1 Unread"));
}

// Moving on in the reading window moves the current row and its read mark;
// a new sort order re-orders the list and starts both at its first row.
void MessageListTest::listAndReaderStayInStep() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  window->Button(Command::Next)->click();
  QCOMPARE(CurrentRow(list), 1);
  QCOMPARE(Cell(list, 1, MessageListModel::kMarkColumn), QStringLiteral("\u2022"));
  QCOMPARE(Totals(list), QStringLiteral("4 Total / 2 Unread"));

  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    QVERIFY(dialog);
    dialog->KeyButton(0, 4)->click();  // by sender
    dialog->Descending(0)->setChecked(true);
    NamedButton(dialog, "okButton")->click();
  });
  window->Button(Command::Sort)->click();
  QCOMPARE(Column(list, MessageListModel::kFromColumn),
           (QStringList{"DAVE", "CAROL DIAZ", "BOB MARSH", "ALICE ABCOTT"}));
  QCOMPARE(CurrentRow(list), 0);
  QCOMPARE(window->Field(Field::Subject)->text(), QStringLiteral("Backtrack"));
  QCOMPARE(Column(list, MessageListModel::kMarkColumn),
           (QStringList{"\u2022", " ", "\u2022", "\u2022"}));
}

// In the thread order a reply stands under the message it answers, as deep
// as the thread goes, with the thread's lines; a reply to a message not in
// the packet starts a thread marked as such. Another order is flat again.
void MessageListTest::threadOrderIndentsTheReplies() {
  const auto reply = [](const char* number, const char* subject, const char* reference) {
    MessageSpec spec = Message(number, "ERIN", "ALL", subject);
    spec.reference = reference;
    return spec;
  };
  Reader reader({Message("1", "ALICE ABCOTT", "ALL", "Modem trouble"),
                 reply("2", "Re: Modem trouble", "1"), reply("3", "Re: Modem trouble", "2"),
                 reply("4", "Re: Modem trouble", "3"), reply("5", "Re: Old question", "99"),
                 Message("6", "DAVE", "ALL", "Backtrack")});
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  const auto sortBy = [window](int key) {
    OnModal([key](QWidget* modal) {
      auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
      QVERIFY(dialog);
      dialog->KeyButton(0, key)->click();
      NamedButton(dialog, "okButton")->click();
    });
    window->Button(Command::Sort)->click();
  };
  sortBy(kSortThread);
  QCOMPARE(ShownRows(list->Container(), MessageListModel::kSubjectColumn),
           (QStringList{"Modem trouble", ".Re: Modem trouble", "..Re: Modem trouble",
                        "...Re: Modem trouble", "\u2026 Re: Old question", "Backtrack"}));
  QVERIFY(list->Container()->rootIsDecorated());
  // The classic list keeps every thread open: Left moves, it folds nothing.
  list->Container()->setCurrentIndex(list->Model()->IndexOfMessage(1));
  QTest::keyClick(list->Container(), Qt::Key_Left);
  QCOMPARE(ShownRows(list->Container(), MessageListModel::kSubjectColumn).size(), 6);
  sortBy(kSortNumber);
  QCOMPARE(ShownRows(list->Container(), MessageListModel::kSubjectColumn),
           (QStringList{"Modem trouble", "Re: Modem trouble", "Re: Modem trouble",
                        "Re: Modem trouble", "Re: Old question", "Backtrack"}));
  QVERIFY(!list->Container()->rootIsDecorated());
}

// Bookmarks made in either window show in both; the same message may be
// bookmarked twice from the list.
void MessageListTest::bookmarkFromTheList() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  ConferenceListModel* rows = reader.conferences->Model();
  const int bookmarksRow = rows->PositionOfSelector(kBookmarksSelector);

  window->Button(Command::AddBookmark)->click();
  QCOMPARE(Column(list, MessageListModel::kBookmarkColumn), (QStringList{"\u2605", "", "", ""}));
  SelectRow(list, 2);
  NamedButton(list, "bookmarkButton")->click();
  NamedButton(list, "bookmarkButton")->click();
  QCOMPARE(CountIndex(kBbsDirectory, kBookmarksSelector), 3);
  QCOMPARE(rows->Row(bookmarksRow)->total, 3u);
  QCOMPARE(Column(list, MessageListModel::kBookmarkColumn),
           (QStringList{"\u2605", "", "\u2605", ""}));
  window->Button(Command::Next)->click();
  window->Button(Command::Next)->click();
  QVERIFY(!window->Button(Command::AddBookmark)->isEnabled());

  // Bookmarked from the list while shown: the window's button follows.
  window->Button(Command::Next)->click();
  QVERIFY(window->Button(Command::AddBookmark)->isEnabled());
  SelectRow(list, 3);
  NamedButton(list, "bookmarkButton")->click();
  QVERIFY(!window->Button(Command::AddBookmark)->isEnabled());
}

// The bookmarks view lists each message's conference instead of a read
// mark, and has neither unread count nor bookmark button; its filter
// offers no "~Unread only".
void MessageListTest::viewsOfSeveralConferences() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  window->Button(Command::Next)->click();
  window->Button(Command::AddBookmark)->click();
  ReadingWindow* bookmarks = reader.View(kBookmarksSelector);
  QVERIFY(bookmarks);
  MessageListWindow* list = List(bookmarks);
  QCOMPARE(list->windowTitle(), QStringLiteral("Bookmarks"));
  QCOMPARE(Column(list, MessageListModel::kMarkColumn), QStringList{"Main Board"});
  QCOMPARE(Column(list, MessageListModel::kSubjectColumn), QStringList{"Printer driver"});
  QVERIFY(!Named<QLabel>(list, "unreadField")->isVisible());
  QVERIFY(!NamedButton(list, "bookmarkButton")->isVisible());

  LastFilter().flags |= filter_flag::kUnreadOnly;
  OnModal([](QWidget* dialog) {
    auto* unreadOnly = Named<QCheckBox>(dialog, "unreadOnlyBox");
    QVERIFY(!unreadOnly->isEnabled());
    QVERIFY(!unreadOnly->isChecked());
    QCOMPARE(HelpPanelForFocus(unreadOnly), kFilterHelpPanel);
    NamedButton(dialog, "cancelButton")->click();
  });
  NamedButton(list, "filterButton")->click();

  // A second bookmark, made elsewhere, reaches the open list.
  window->Button(Command::Next)->click();
  window->Button(Command::AddBookmark)->click();
  QCOMPARE(Column(list, MessageListModel::kSubjectColumn),
           (QStringList{"Printer driver", "Re: Printer driver"}));
}

// Each box of the dialog reaches the search: the rows left after it.
void MessageListTest::filterSearches_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QStringList>("subjects");
  const QStringList modem = {"Modem trouble"};
  const QStringList printer = {"Printer driver", "Re: Printer driver"};
  QTest::newRow("sender") << "diaz" << QStringList{"senderBox"}
                          << QStringList{"Re: Printer driver"};
  QTest::newRow("receiver") << "diaz" << QStringList{"receiverBox"}
                            << QStringList{"Printer driver"};
  QTest::newRow("subject") << "PRINTER" << QStringList{"subjectBox"} << printer;
  QTest::newRow("message text") << "laserjet" << QStringList{"messageBox"}
                                << QStringList{"Printer driver"};
  QTest::newRow("case sensitive, other case")
      << "laserjet" << QStringList{"messageBox", "caseSensitiveBox"} << QStringList{};
  QTest::newRow("case sensitive, same case")
      << "LaserJet" << QStringList{"messageBox", "caseSensitiveBox"}
      << QStringList{"Printer driver"};
  QTest::newRow("regular expression, caseless class")
      << "^[a-z]+ (MARSH|ABCOTT)$" << QStringList{"senderBox", "regularExpressionBox"}
      << QStringList{"Modem trouble", "Printer driver"};
  QTest::newRow("regular expression, case sensitive")
      << "^[a-z]+ MARSH$" << QStringList{"senderBox", "regularExpressionBox", "caseSensitiveBox"}
      << QStringList{};
  // The first message is read: it was shown when the window opened.
  QTest::newRow("unread only") << "modem" << QStringList{"subjectBox", "unreadOnlyBox"}
                               << QStringList{};
  QTest::newRow("unread only, others")
      << "driver" << QStringList{"subjectBox", "unreadOnlyBox"} << printer;
  QTest::newRow("all locations") << "2400"
                                 << QStringList{"senderBox", "receiverBox", "subjectBox",
                                                "messageBox"}
                                 << modem;
}

void MessageListTest::filterSearches() {
  QFETCH(QString, text);
  QFETCH(QStringList, boxes);
  QFETCH(QStringList, subjects);
  Reader reader;
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  Filter(list, {text, boxes});
  QCOMPARE(Column(list, MessageListModel::kSubjectColumn), subjects);
  QCOMPARE(Named<QLabel>(list, "totalField")->text(),
           QStringLiteral("%1 Total").arg(subjects.size()));
  QCOMPARE(NamedButton(list, "goToButton")->isEnabled(), !subjects.isEmpty());
  QCOMPARE(LastFilter().searchText, text.toStdString());
}

// What "Searc~h" refuses: a warning, and the dialog stays as it was, the
// list too.
void MessageListTest::filterRefusesAndStays_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QString>("warning");
  QTest::newRow("no text") << "" << QStringList{"subjectBox"} << "No search text provided.";
  QTest::newRow("no location") << "modem" << QStringList{"caseSensitiveBox", "unreadOnlyBox"}
                               << "No search location(s) provided.";
  QTest::newRow("invalid pattern") << "(Modem" << QStringList{"subjectBox", "regularExpressionBox"}
                                   << "Invalid regular expression.";
}

void MessageListTest::filterRefusesAndStays() {
  QFETCH(QString, text);
  QFETCH(QStringList, boxes);
  QFETCH(QString, warning);
  Reader reader;
  MessageListWindow* list = List(reader.View(0));
  OnModal([&](QWidget* dialog) {
    Choose(dialog, {text, boxes});
    NamedButton(dialog, "searchButton")->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(Named<QLineEdit>(dialog, "searchTextField")->isVisible());
    QCOMPARE(Named<QLineEdit>(dialog, "searchTextField")->text(), text);  // case kept
    QVERIFY(NamedButton(dialog, "searchButton")->isEnabled());
    NamedButton(dialog, "cancelButton")->click();
  });
  NamedButton(list, "filterButton")->click();
  QCOMPARE(reader.boxes.captions, QStringList{"Message Filter Warning"});
  QCOMPARE(reader.boxes.texts.value(0).section('\n', 0, 0), warning);
  QCOMPARE(list->Model()->rowCount(), 4);
}

// While it searches the dialog shows how far it came and takes no
// commands; an expression that gives up on a message says so.
void MessageListTest::filterShowsProgressAndSkipped() {
  Reader reader;
  MessageListWindow* list = List(reader.View(0));
  bool checked = false;
  Filter(list, {"(a+)+$|driver", {"messageBox", "regularExpressionBox"}},
         [&checked](QWidget* dialog) {
           auto* search = qobject_cast<FilterDialog*>(dialog);
           QVERIFY(search->IsSearching());
           QVERIFY(!Named<QLineEdit>(dialog, "searchTextField")->isVisible());
           QVERIFY(Named<QLineEdit>(dialog, "searchedField")->isVisible());
           QVERIFY(Named<QSlider>(dialog, "percentSlider")->isVisible());
           for (const char* name : {"searchButton", "clearButton", "cancelButton", "helpButton"}) {
             QVERIFY(!NamedButton(dialog, name)->isEnabled());
           }
           QTRY_VERIFY(!search->IsSearching());
           QCOMPARE(Named<QLineEdit>(dialog, "searchedField")->text(), QStringLiteral("4"));
           QCOMPARE(Named<QLineEdit>(dialog, "foundField")->text(), QStringLiteral("1"));
           QCOMPARE(Named<QSlider>(dialog, "percentSlider")->value(), 100);
           checked = true;
         });
  QVERIFY(checked);
  QCOMPARE(Column(list, MessageListModel::kSubjectColumn), QStringList{"Printer driver"});
  QCOMPARE(reader.boxes.captions, QStringList{"Message Filter Warning"});
  QVERIFY(reader.boxes.texts.value(0).contains("gave up on 1 message"));
}

// "C~lear" lists every message again; "~Cancel" of the list drops the
// filter too. The next reading window's list opens where this one was, and
// the settings a dialog ended with start its first filter.
void MessageListTest::clearCancelAndTheLastFilter() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  Filter(list, {"driver", {"subjectBox"}});
  QCOMPARE(list->Model()->rowCount(), 2);
  OnModal([](QWidget* dialog) {
    QCOMPARE(Named<QLineEdit>(dialog, "searchTextField")->text(), QStringLiteral("driver"));
    NamedButton(dialog, "clearButton")->click();
  });
  NamedButton(list, "filterButton")->click();
  QCOMPARE(list->Model()->rowCount(), 4);

  Filter(list, {"modem", {"subjectBox", "messageBox"}});
  QCOMPARE(list->Model()->rowCount(), 1);
  list->hide();
  QCOMPARE(List(window)->Model()->rowCount(), 1);  // hiding keeps the filter
  list->resize(list->size() + QSize(50, 40));
  const QSize size = list->size();
  NamedButton(list, "cancelButton")->click();
  QVERIFY(!list->isVisible());
  QCOMPARE(List(window)->Model()->rowCount(), 4);

  QPointer<ReadingWindow> closing = window;
  window->Button(Command::Quit)->click();
  QTRY_VERIFY(!closing);
  MessageListWindow* other = List(reader.View(0));
  // Where the last list was put, brought inside the screen of the tests,
  // which is narrower than the list.
  const QRect screen = other->screen()->availableGeometry();
  QCOMPARE(other->height(), size.height());
  QCOMPARE(other->width(),
           std::max(other->minimumSizeHint().width(), std::min(size.width(), screen.width())));
  OnModal([](QWidget* dialog) {
    QCOMPARE(Named<QLineEdit>(dialog, "searchTextField")->text(), QStringLiteral("modem"));
    QVERIFY(Named<QCheckBox>(dialog, "messageBox")->isChecked());
    QVERIFY(!Named<QCheckBox>(dialog, "senderBox")->isChecked());
    NamedButton(dialog, "cancelButton")->click();
  });
  NamedButton(other, "filterButton")->click();
}

// Esc while the search runs stops it; the list stays as it was.
void MessageListTest::closingWhileSearchingStops() {
  Reader reader;
  MessageListWindow* list = List(reader.View(0));
  Filter(list, {"driver", {"subjectBox"}}, [](QWidget* dialog) {
    QVERIFY(qobject_cast<FilterDialog*>(dialog)->IsSearching());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
  });
  QCOMPARE(list->Model()->rowCount(), 4);
  QCOMPARE(LastFilter().searchText, std::string("driver"));
}

// A reading window that closes while its list's filter dialog is open
// takes the list and the dialog with it.
void MessageListTest::closingTheWindowTakesItsListAlong() {
  Reader reader;
  ReadingWindow* window = reader.View(0);
  const QPointer<MessageListWindow> list = List(window);
  const QPointer<ReadingWindow> closing = window;
  OnModal([window](QWidget* dialog) {
    QVERIFY(qobject_cast<FilterDialog*>(dialog));
    window->Button(Command::Quit)->click();
  });
  NamedButton(list, "filterButton")->click();
  QTRY_VERIFY(!closing);
  QVERIFY(!list);
}

// The list's colours and font are the options' list colours and list-box
// font, also when they change while it is open.
void MessageListTest::coloursAndFontsOfTheOptions() {
  Reader reader;
  Options().colors.listBackground = 5;
  Options().listBoxFont = "14.Helv";
  ReadingWindow* window = reader.View(0);
  MessageListWindow* list = List(window);
  QCOMPARE(list->Container()->palette().color(QPalette::Base), *ColorFromIndex(5));
  QCOMPARE(list->Container()->font().pointSize(), 14);
  Options().colors.listBackground = 13;
  Options().listBoxFont = "9.Helv";
  emit LookChanges::Instance().ColorsChanged();
  emit LookChanges::Instance().FontsChanged();
  QCOMPARE(list->Container()->palette().color(QPalette::Base), *ColorFromIndex(13));
  QCOMPARE(list->Container()->font().pointSize(), 9);
}

// A view whose index cannot be read loads no headers: it has no list to
// show (waiting for them would never end).
void MessageListTest::viewWithoutIndexHasNoList() {
  Reader reader;
  auto* window = qobject_cast<ReadingWindow*>(OpenReadingWindow(
      *reader.Main(),
      ReadingWindowRequest{*reader.bbs, kBookmarksSelector, *reader.conferences, nullptr}));
  QVERIFY(window);
  QVERIFY(!window->Button(Command::List)->isEnabled());
}

}  // namespace tavro

QTEST_MAIN(tavro::MessageListTest)
#include "message_list_qtest.moc"
