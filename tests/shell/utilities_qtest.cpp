/*
 * Exercises the small helpers that the reader's windows share: texts, colours, fonts, control
 * groups, list items, frames, child-window commands and message delivery. The tests build real
 * widgets or images, call a helper and read the outcome back from Qt, for example as palette
 * roles, stacking order or pixels. The colour and font helpers take their input from the global
 * Options(), so those tests make a TestHome before changing it. The delivery test is the one with
 * a data table, and it forks where a fault is expected to end the program.
 */
#include <sys/wait.h>

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QtTest>
#include <unistd.h>

#include "reader/files/message_views.h"
#include "reader/settings/program_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/control_groups.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/list_items.h"
#include "reader/widgets/raised_frame.h"
#include "reader/widgets/window_messages.h"
#include "tests/support/window_test_support.h"

namespace tavro {

class UtilitiesTest : public QObject {
  Q_OBJECT

 private slots:
  void tooManyMessagesNoticeNamesTheLoaderLimit();
  void menuTextsMarkTheirMnemonic();
  void colourIndexesMapToTheFixedTable();
  void fontsFollowTheSettings();
  void showControlsActsOnItsGroup();
  void itemsInsertSortedWithTheirHandles();
  void drawFrameIsLightTopLeftAndDarkBottomRight();
  void childWindowKeysRespectADisabledClose();
  void frameShowsTheIconItsWindowSets();
  void messagesReachOnlyWindowsThatTakeThem_data();
  void messagesReachOnlyWindowsThatTakeThem();
};

// The notice that a conference is too large for its list names the header
// loader's limit: a new limit needs a new text.
void UtilitiesTest::tooManyMessagesNoticeNamesTheLoaderLimit() {
  // Thousands set apart, as the text writes them.
  const QString limit = QStringLiteral("%1 %2")
                            .arg(kMaxLoadedMessages / 1000)
                            .arg(kMaxLoadedMessages % 1000, 3, 10, QLatin1Char('0'));
  // The remainder is padded to three digits, so a limit of 12005 is sought as "12 005" and not as
  // "12 5". The form suits limits from 1000 up to 999999.
  const QString notice = QString::fromStdString(GetString(kTooManyMessagesText));
  QVERIFY2(notice.contains(QStringLiteral("more than %1 messages").arg(limit)), qPrintable(notice));
}

// A tilde in the stored text marks the mnemonic, which Qt marks with an ampersand. An ampersand
// already in the text is doubled, or Qt would take it for a mnemonic: "Q&A ~List" becomes "Q&&A
// &List".
void UtilitiesTest::menuTextsMarkTheirMnemonic() {
  QCOMPARE(MenuText("~Unpack QWK packet..."), QStringLiteral("&Unpack QWK packet..."));
  QCOMPARE(MenuText("dele~Te"), QStringLiteral("dele&Te"));
  QCOMPARE(MenuText("Q&A ~List"), QStringLiteral("Q&&A &List"));
}

void UtilitiesTest::colourIndexesMapToTheFixedTable() {
  // Valid indexes run from -2 to 15. Both ends and their outer neighbours are tried, and the
  // neighbours give an empty optional instead of a colour.
  QVERIFY(!ColorFromIndex(-3));
  QVERIFY(!ColorFromIndex(16));
  QCOMPARE(*ColorFromIndex(-2), QColor(Qt::white));
  QCOMPARE(*ColorFromIndex(-1), QColor(Qt::black));
  QCOMPARE(*ColorFromIndex(1), QColor(0, 0, 255));
  QCOMPARE(*ColorFromIndex(8), QColor(128, 128, 128));
  QCOMPARE(*ColorFromIndex(15), QColor(204, 204, 204));

  TestHome home;
  QListWidget list;
  const QColor highlightBefore = list.palette().color(QPalette::Highlight);
  Options().colors.listForeground = 2;         // red
  Options().colors.listHiliteBackground = 99;  // not a colour: the role keeps its own
  ApplyListColors(&list);
  QCOMPARE(list.palette().color(QPalette::Text), QColor(255, 0, 0));
  QCOMPARE(list.palette().color(QPalette::Base), QColor(Qt::white));  // 0, the background
  QCOMPARE(list.palette().color(QPalette::HighlightedText), QColor(Qt::white));
  QCOMPARE(list.palette().color(QPalette::Highlight), highlightBefore);
}

void UtilitiesTest::fontsFollowTheSettings() {
  // The text is a point size, a dot and a family name. "Helv" is not looked up as a family but
  // stands for the system's general font.
  const std::optional<QFont> helv = FontFromNameSize("8.Helv");
  QVERIFY(helv);
  QCOMPARE(helv->pointSize(), 8);
  QCOMPARE(helv->family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  const std::optional<QFont> named = FontFromNameSize("12.DejaVu Sans");
  QVERIFY(named);
  QCOMPARE(named->family(), QStringLiteral("DejaVu Sans"));
  QCOMPARE(named->pointSize(), 12);
  // Rejected in turn: no dot, no size, no name, a size that is no number, a size of zero, a size
  // too large, and no text at all.
  for (const char* bad : {"Helv", ".Helv", "8.", "x.Helv", "0.Helv", "99999.Helv", ""}) {
    QVERIFY2(!FontFromNameSize(bad), bad);
  }

  TestHome home;
  QLabel text;
  const QFont before = text.font();
  Options().listBoxFont = "not a font";
  ApplyListFont(&text);
  // A setting that cannot be read leaves the widget's font as it was.
  QCOMPARE(text.font(), before);
  // No message font chosen: the fixed-width font, at the application's size.
  ApplyMessageFont(&text);
  QCOMPARE(text.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  QVERIFY(KeepsColumns(text.font()));
  QCOMPARE(text.font().pointSizeF(), QApplication::font().pointSizeF());

  QFont chosen(QStringLiteral("DejaVu Serif"));
  // Sized in pixels and not in points, so the saved attributes have to carry a pixel height for
  // the font to come back at 17.
  chosen.setPixelSize(17);
  chosen.setBold(true);
  Options().messageFont = AttributesFromFont(chosen);
  QCOMPARE(Options().messageFont.recordLength, std::uint16_t(56));
  ApplyMessageFont(&text);
  QCOMPARE(text.font().family(), QStringLiteral("DejaVu Serif"));
  QCOMPARE(text.font().pixelSize(), 17);
  QVERIFY(text.font().bold());
  // Bold is set and italic is not, so attributes that mixed up the two would be noticed.
  QVERIFY(!text.font().italic());
}

void UtilitiesTest::showControlsActsOnItsGroup() {
  QWidget dialog;
  std::vector<QWidget*> controls;
  for (const char* text : {"container", "open", "help", "other"}) {
    controls.push_back(new QLabel(QString::fromLatin1(text), &dialog));
  }
  const auto visible = [&controls] {
    QList<bool> shown;
    for (const QWidget* control : controls) shown << control->isVisible();
    return shown;
  };
  // isVisible() is false for a child while its parent is hidden, so the dialog must be shown
  // before visibility means anything.
  dialog.show();
  // "other" is not in the list and has to stay visible, which shows that the call keeps to its
  // group.
  ShowControls(&dialog, false, {controls[0], controls[1], controls[2]});
  QCOMPARE(visible(), (QList<bool>{false, false, false, true}));
  ShowControls(&dialog, true, {controls[1], controls[2]});
  QCOMPARE(visible(), (QList<bool>{false, true, true, true}));
  // Each control shown goes below the ones before it.
  const QObjectList stacked = dialog.children();
  // Qt keeps child widgets in stacking order, the lowest first. Sending controls 1 and 2 to the
  // bottom one after the other turns 0, 1, 2, 3 into 1, 0, 2, 3 and then 2, 1, 0, 3.
  QVERIFY(stacked.indexOf(controls[2]) < stacked.indexOf(controls[1]));
  QVERIFY(stacked.indexOf(controls[1]) < stacked.indexOf(controls[0]));
  // A dialog left with updates disabled would no longer repaint.
  QVERIFY(dialog.updatesEnabled());
}

void UtilitiesTest::itemsInsertSortedWithTheirHandles() {
  QListWidget list;
  // The insert functions return the row the item ended up in. "beta" gets row 0 in the empty list
  // and moves to row 1 when "Alpha" goes in before it.
  QCOMPARE(InsertItemSorted(&list, "beta", 2), 0);
  QCOMPARE(InsertItemSorted(&list, "Alpha", 1), 0);
  QCOMPARE(InsertItemSorted(&list, "gamma", 3), 2);
  // InsertItemAt does not sort: -1 appends, so "aaa" goes last although it would sort first. A row
  // past the end, such as 99, appends too and returns the real row, 5.
  QCOMPARE(InsertItemAt(&list, -1, "aaa", 4), 3);
  QCOMPARE(InsertItemAt(&list, 1, "one", 5), 1);
  QCOMPARE(InsertItemAt(&list, 99, "last", 6), 5);
  QStringList texts;
  QList<int> handles;
  for (int row = 0; row < list.count(); ++row) {
    texts << list.item(row)->text();
    handles << ItemHandle(&list, row).toInt();
  }
  QCOMPARE(texts, (QStringList{"Alpha", "one", "beta", "gamma", "aaa", "last"}));
  QCOMPARE(handles, (QList<int>{1, 5, 2, 3, 4, 6}));
  // Six items fill rows 0 to 5, so row 6 has no handle, and an invalid value says so.
  QVERIFY(!ItemHandle(&list, 6).isValid());
}

void UtilitiesTest::drawFrameIsLightTopLeftAndDarkBottomRight() {
  QImage image(20, 20, QImage::Format_RGB32);
  // The fill differs from both frame colours, so a pixel the frame did not touch can be told
  // apart.
  image.fill(Qt::gray);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter painter(&image);
    DrawFrame(painter, QRect(0, 0, 20, 20), Qt::white, Qt::darkGray);
  }
  const QRgb white = QColor(Qt::white).rgb(), dark = QColor(Qt::darkGray).rgb();
  struct Pixel {
    int x, y;
    QRgb color;
  };
  // The frame is two pixels thick, so (1, 1) is painted and (2, 2) is not. The corners where light
  // meets dark are fixed too: the left edge keeps (0, 19), the bottom edge starts at (1, 19), and
  // the right edge takes (19, 0).
  const Pixel pixels[] = {
      {0, 0, white},
      {10, 0, white},
      {0, 10, white},
      {0, 19, white},  // outer left and top
      {1, 1, white},
      {10, 1, white},
      {1, 10, white},  // inner left and top
      {19, 0, dark},
      {19, 10, dark},
      {19, 19, dark},
      {1, 19, dark},  // outer right and bottom
      {18, 18, dark},
      {18, 10, dark},
      {10, 18, dark},  // inner right and bottom
      {10, 10, QColor(Qt::gray).rgb()},
      {2, 2, QColor(Qt::gray).rgb()},
  };
  for (const Pixel& pixel : pixels) {
    QVERIFY2(image.pixel(pixel.x, pixel.y) == pixel.color,
             qPrintable(QStringLiteral("%1,%2").arg(pixel.x).arg(pixel.y)));
  }
}

void UtilitiesTest::childWindowKeysRespectADisabledClose() {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  auto* locked = new QLabel("locked");
  auto* free = new QLabel("free");
  QMdiSubWindow* lockedFrame = area->addSubWindow(locked);
  QMdiSubWindow* freeFrame = area->addSubWindow(free);
  // The second argument says whether the window may be closed.
  SetUpChildFrame(lockedFrame, false);
  SetUpChildFrame(freeFrame, true);
  main.show();

  QStringList items;
  for (QAction* action : lockedFrame->systemMenu()->actions()) items << action->text();
  // The whole menu is compared, which shows that a window that may not be closed has no Close
  // item.
  QCOMPARE(items, (QStringList{"&Restore\tCtrl+F5", "Switch &Window\tCtrl+F6", "&Move\tCtrl+F7",
                               "&Size\tCtrl+F8", "Mi&nimize\tCtrl+F9", "Ma&ximize\tCtrl+F10"}));
  QCOMPARE(freeFrame->systemMenu()->actions().last()->text(), QStringLiteral("&Close\tCtrl+F4"));

  // Closing is refused both as a command and through the frame's own close().
  ChildWindowCommand(locked, WindowKey::ChildClose);
  QVERIFY(lockedFrame->isVisible());
  QVERIFY(!lockedFrame->close());

  ChildWindowCommand(locked, WindowKey::ChildMinimize);
  QVERIFY(lockedFrame->isMinimized());
  ChildWindowCommand(locked, WindowKey::ChildRestore);
  QVERIFY(!lockedFrame->isMinimized());
  // Disabling the menu item also stops the matching command, so a key cannot do what the menu
  // forbids.
  EnableSystemMenuItem(lockedFrame, SystemCommand::Maximize, false);
  ChildWindowCommand(locked, WindowKey::ChildMaximize);
  QVERIFY(!lockedFrame->isMaximized());

  // The main window's keys reach the main window from inside a child.
  ChildWindowCommand(free, WindowKey::MainMaximize);
  QVERIFY(main.isMaximized());

  // The key itself, through the child's key table.
  main.activateWindow();
  // Keyboard focus takes hold only in an active window, so activation is awaited before the focus
  // is set and the key sent.
  QVERIFY(QTest::qWaitForWindowActive(&main));
  area->setActiveSubWindow(freeFrame);
  free->setFocus();
  QTest::keyClick(free, Qt::Key_F4, Qt::ControlModifier);
  // Polled, because the frame may disappear only after keyClick has returned.
  QTRY_VERIFY(!freeFrame->isVisible());
}

void UtilitiesTest::frameShowsTheIconItsWindowSets() {
  QMainWindow main;
  QPixmap mainImage(16, 16), ownImage(16, 16);
  mainImage.fill(Qt::blue);
  ownImage.fill(Qt::red);
  const QIcon mainIcon(mainImage), ownIcon(ownImage);
  main.setWindowIcon(mainIcon);
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  auto* plain = new QLabel("plain");
  auto* own = new QLabel("own");
  QMdiSubWindow* plainFrame = area->addSubWindow(plain);
  QMdiSubWindow* ownFrame = area->addSubWindow(own);
  SetUpChildFrame(plainFrame, true);
  SetUpChildFrame(ownFrame, true);
  own->setWindowIcon(ownIcon);  // after joining, as windows set their icons
  // Copies of one QIcon share its cache key, so equal keys mean that the frame shows this very
  // icon. The icon was set after SetUpChildFrame, so the frame has to follow later changes.
  QCOMPARE(ownFrame->windowIcon().cacheKey(), ownIcon.cacheKey());
  // A window without an icon of its own gets the main window's.
  QCOMPARE(plainFrame->windowIcon().cacheKey(), mainIcon.cacheKey());
}

namespace {

struct Ping {
  // Stays 0 unless a handler ran, so the sender can see from its own message whether it arrived.
  int answer = 0;
};

#ifndef NDEBUG
// The exit status of a child whose wiring fault named the message.
constexpr int kFaultNamedPing = 7;
#endif

// Takes Ping through Receives, while the gate can turn messages away before they reach On.
class PingWindow : public QWidget, public MessageGate, public Receives<Ping> {
 public:
  bool open = true;

 private:
  bool TakesMessages() const override { return open; }
  void On(Ping& message) override { message.answer = 42; }
};

// What a row aims its message at. The table holds these as int, and the test casts them back.
enum class Receiver { kTaker, kNone, kShutGate, kOther };

}  // namespace

// Send and Offer deliver to a window that takes the type; no receiver and a
// shut gate pass quietly, as does an offer the window does not take. Send
// to a window that does not take the type is a wiring fault: with
// assertions it stops the program, naming the message.
void UtilitiesTest::messagesReachOnlyWindowsThatTakeThem_data() {
  QTest::addColumn<int>("receiver");
  QTest::addColumn<bool>("offered");
  // Stands both for the value Send or Offer returns and for whether the handler ran.
  QTest::addColumn<bool>("delivered");
  QTest::addColumn<bool>("fault");
  QTest::newRow("sent to a taker") << int(Receiver::kTaker) << false << true << false;
  QTest::newRow("offered to a taker") << int(Receiver::kTaker) << true << true << false;
  QTest::newRow("sent to none") << int(Receiver::kNone) << false << false << false;
  QTest::newRow("sent through a shut gate") << int(Receiver::kShutGate) << false << false << false;
  QTest::newRow("offered to another") << int(Receiver::kOther) << true << false << false;
  // Not delivered either: where assertions are compiled out, this row goes through the ordinary
  // checks and expects false and an untouched message.
  QTest::newRow("sent to another") << int(Receiver::kOther) << false << false << true;
}

void UtilitiesTest::messagesReachOnlyWindowsThatTakeThem() {
  QFETCH(int, receiver);
  QFETCH(bool, offered);
  QFETCH(bool, delivered);
  QFETCH(bool, fault);
  PingWindow taker;
  QWidget other;
  QObject* target = nullptr;
  switch (Receiver(receiver)) {
    case Receiver::kTaker:
      target = &taker;
      break;
    case Receiver::kNone:
      break;
    case Receiver::kShutGate:
      taker.open = false;
      target = &taker;
      break;
    case Receiver::kOther:
      target = &other;
      break;
  }
  // Both calls take the same target and message, so a row differs only in whether a window that
  // does not take the type is a fault.
  const auto deliver = [&](Ping& ping) {
    return offered ? Offer(target, ping) : Send(target, ping);
  };
#ifndef NDEBUG
  if (fault) {
    // The fault ends the program: seen from a child process.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      // The handler runs before Qt aborts on a fatal message. If the text names Ping, the child
      // leaves with the agreed status; any other fatal message goes on to the abort and is seen as
      // an abnormal end.
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg && text.contains(QLatin1String("Ping"))) _exit(kFaultNamedPing);
      });
      Ping ping;
      deliver(ping);
      // Reached when no fault was raised; status 0 then fails the parent's comparison. _exit skips
      // the exit handlers and buffers the child copied from the parent.
      _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child exited by itself and was not ended by a
    // signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), kFaultNamedPing);
    // The parent stops here, since delivering the message itself would end the test program.
    return;
  }
#else
  Q_UNUSED(fault);
#endif
  Ping ping;
  QCOMPARE(deliver(ping), delivered);
  // 42 is written only by PingWindow's handler, so it proves that the message arrived and not
  // merely that the call returned true.
  QCOMPARE(ping.answer, delivered ? 42 : 0);
}

}  // namespace tavro

QTEST_MAIN(tavro::UtilitiesTest)
#include "utilities_qtest.moc"
