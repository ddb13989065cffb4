#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include "reader/settings/settings_io.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/window_messages.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

WindowPlacement Placement(int x, int y, int cx, int cy, std::uint32_t fl = 0x0B) {
  WindowPlacement placement;
  placement.fl = fl;
  placement.x = x;
  placement.y = y;
  placement.cx = cx;
  placement.cy = cy;
  return placement;
}

// A client of 600 by 400 with one sub-window, as the main client holds them.
struct Client {
  Client() {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(600, 400);
    frame = area.addSubWindow(window);
    frame->setGeometry(50, 60, 100, 80);
    area.show();
  }
  QMdiArea area;
  QWidget* window = new QWidget;
  QMdiSubWindow* frame = nullptr;
};

// Records what the placement tells a reading window before placing it.
class ReadingWindow : public QWidget, public Receives<ReadingWindowPlacing> {
 public:
  int told = 0;

 private:
  void On(ReadingWindowPlacing&) override { ++told; }
};

}  // namespace

class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void savedPlacementIsRestoredOnlyWhenItCanBeSeen_data();
  void savedPlacementIsRestoredOnlyWhenItCanBeSeen();
  void mainWindowTakesItsDefaultWhenTheTitleBarWouldBeHidden();
  void maximizedMainWindowIsRestoredMaximized();
  void readingWindowsOpenAtTheDefaultPlacement();
  void newReadingWindowsCascade();
  void windowReturnsToItsRecordAfterTheOwnerHadNoSize();
};

void PlacementTest::savedPlacementIsRestoredOnlyWhenItCanBeSeen_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("cx");
  QTest::addColumn<int>("cy");
  QTest::addColumn<bool>("titleBarOffset");  // y is given below the title-bar limit
  QTest::addColumn<bool>("applied");
  // Where the frame goes (top-left origin): a window partly outside the
  // client is brought inside it.
  QTest::addColumn<QRect>("placed");
  QTest::newRow("inside") << 10 << 10 << 200 << 150 << false << true << QRect(10, 240, 200, 150);
  QTest::newRow("left edge at the right border")
      << 600 << 10 << 50 << 50 << false << true << QRect(550, 340, 50, 50);
  QTest::newRow("beyond the right border") << 601 << 10 << 50 << 50 << false << false << QRect();
  QTest::newRow("beyond the top") << 10 << 401 << 50 << 50 << false << false << QRect();
  QTest::newRow("right edge at the left border")
      << -50 << 10 << 50 << 50 << false << true << QRect(0, 340, 50, 50);
  QTest::newRow("left of the client") << -51 << 10 << 50 << 50 << false << false << QRect();
  QTest::newRow("below the client") << 10 << -51 << 50 << 50 << false << false << QRect();
  QTest::newRow("title bar's lower edge at the top")
      << 10 << 0 << 50 << 50 << true << true << QRect(10, 0, 50, 50);
  QTest::newRow("title bar above the top") << 10 << 1 << 50 << 50 << true << false << QRect();
  // A height once saved as 0xFFAE: the buttons would lie far below.
  QTest::newRow("taller than the client")
      << 20 << -65054 << 300 << 65454 << false << true << QRect(20, 0, 300, 400);
  QTest::newRow("larger than the client")
      << -10 << -300 << 900 << 700 << false << true << QRect(0, 0, 600, 400);
  QTest::newRow("no width") << 10 << 10 << 0 << 50 << false << false << QRect();
  QTest::newRow("negative height") << 10 << 10 << 50 << -82 << false << false << QRect();
}

void PlacementTest::savedPlacementIsRestoredOnlyWhenItCanBeSeen() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, cx);
  QFETCH(int, cy);
  QFETCH(bool, titleBarOffset);
  QFETCH(bool, applied);
  QFETCH(QRect, placed);
  Client client;
  QCOMPARE(client.area.viewport()->size(), QSize(600, 400));
  if (titleBarOffset) {
    // y + cy - title bar = 400 at offset 0: the title bar's top at the client's top.
    const int titleBar =
        client.frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, client.frame);
    y += 400 - cy + titleBar;
  }
  const QRect before = client.frame->geometry();
  QCOMPARE(RestorePlacement(client.window, Placement(x, y, cx, cy)), applied);
  QCOMPARE(client.frame->geometry(), applied ? placed : before);

  // Maximized or minimized records are applied whatever their coordinates.
  QVERIFY(RestorePlacement(client.window, Placement(5000, -5000, 10, 10, kPlacementMaximized)));
  QVERIFY(client.frame->isMaximized());
}

void PlacementTest::mainWindowTakesItsDefaultWhenTheTitleBarWouldBeHidden() {
  TestHome home;
  QMainWindow main;
  const QRect screen = main.screen()->availableGeometry();
  // The frame's top 60 pixels above the screen: the title bar is gone.
  Options().mainWindowPos = Placement(40, screen.height() - 340, 400, 400);
  PlaceMainWindow(&main);
  QVERIFY(main.isVisible());
  QCOMPARE(main.pos(), screen.topLeft() + QPoint(2, 0));
  QCOMPARE(main.size(), QSize(screen.width() - 6, screen.height() - screen.height() / 8));

  Options().mainWindowPos = Placement(40, screen.height() - 500, 400, 400);
  PlaceMainWindow(&main);
  QCOMPARE(main.pos(), screen.topLeft() + QPoint(40, 100));
  QCOMPARE(main.size(), QSize(400, 400));
}

void PlacementTest::maximizedMainWindowIsRestoredMaximized() {
  TestHome home;
  QMainWindow main;
  Options().mainWindowPos = Placement(-9000, 9000, 10, 10, kPlacementMaximized | 0x0B);
  PlaceMainWindow(&main);
  QVERIFY(main.isVisible());
  QVERIFY(main.isMaximized());
  QVERIFY(QueryPlacement(&main).fl & kPlacementMaximized);
}

void PlacementTest::readingWindowsOpenAtTheDefaultPlacement() {
  TestHome home;
  QDir().mkpath(home.Path());
  LoadProgramOptions(home.ProgramPath());
  Client client;
  auto* reading = new ReadingWindow;
  client.area.addSubWindow(reading);

  // Neither a saved placement nor a default: (2, 2), 490 by 330, which
  // becomes the default.
  Options().readMsgPos.cx = 0;
  PlaceReadingWindow(&client.area, reading, "ALPHA", 3);
  QCOMPARE(reading->told, 1);
  QCOMPARE(reading->parentWidget()->geometry(), QRect(2, 400 - 332, 490, 330));
  const WindowPlacement& defaults = Options().readMsgPos;
  QCOMPARE((QList<int>{defaults.x, defaults.y, defaults.cx, defaults.cy}),
           (QList<int>{2, 2, 490, 330}));

  // A conference with a saved placement opens there.
  QVERIFY(SaveReadWindowPlacement("ALPHA", 3, Placement(20, 30, 300, 200), 400));
  PlaceReadingWindow(&client.area, reading, "ALPHA", 3);
  QCOMPARE(reading->parentWidget()->geometry(), QRect(20, 400 - 230, 300, 200));
  QVERIFY(!reading->parentWidget()->isMaximized());
}

void PlacementTest::newReadingWindowsCascade() {
  TestHome home;
  QDir().mkpath(home.Path());
  LoadProgramOptions(home.ProgramPath());
  Client client;                                        // its own sub-window is no reading window
  Options().readMsgPos = Placement(10, 150, 300, 200);  // top-left (10, 50)
  const auto open = [&client](ConferenceSelector conference) {
    auto* reading = new ReadingWindow;
    client.area.addSubWindow(reading);
    PlaceReadingWindow(&client.area, reading, "ALPHA", conference);
    return reading->parentWidget();
  };
  QWidget* first = open(1);
  const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
  QVERIFY(step > 10);
  QCOMPARE(first->geometry(), QRect(10, 50, 300, 200));
  QWidget* second = open(2);
  QCOMPARE(second->geometry(), QRect(10 + step, 50 + step, 300, 200));

  // A saved placement wins, and the next one cascades from there, wrapping
  // at the client's right and bottom edges.
  QVERIFY(SaveReadWindowPlacement("ALPHA", 3, Placement(290, 10, 300, 200), 400));
  QWidget* third = open(3);
  QCOMPARE(third->geometry(), QRect(290, 190, 300, 200));
  QWidget* fourth = open(4);
  QCOMPARE(fourth->geometry(), QRect(0, 0, 300, 200));
  QCOMPARE(open(5)->geometry(), QRect(step, step, 300, 200));

  // Windows gone or minimized are passed over.
  delete fourth;
  client.area.subWindowList().last()->close();
  third->showMinimized();
  QCOMPARE(open(6)->geometry(), QRect(10 + 2 * step, 50 + 2 * step, 300, 200));
}

void PlacementTest::windowReturnsToItsRecordAfterTheOwnerHadNoSize() {
  Client client;
  RelativePlacement record;
  KeepRelativePlacement(client.window, nullptr, record);
  QCOMPARE(record.left, std::int16_t(50));
  QCOMPARE(record.top, std::int16_t(60 + 80));  // its bottom edge, from the top

  client.frame->move(200, 10);
  OwnerPlacements owner{Placement(0, 0, 600, 400), Placement(0, 0, 0, 0)};
  KeepRelativePlacement(client.window, &owner, record);
  QCOMPARE(client.frame->geometry().topLeft(), QPoint(50, 60));

  // An owner without a size now changes nothing.
  client.frame->move(200, 10);
  owner.current.cy = 0;
  KeepRelativePlacement(client.window, &owner, record);
  QCOMPARE(client.frame->geometry().topLeft(), QPoint(200, 10));
}

}  // namespace tavro

QTEST_MAIN(tavro::PlacementTest)
#include "placement_qtest.moc"
