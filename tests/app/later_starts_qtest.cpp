// The running reader's answer to a later start: the packets handed over
// reach the main window's packet opener, a minimized main window comes
// back, and a hand-over that comes while the reader still starts waits
// for its main window.
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <unistd.h>

#include "reader/app/later_starts.h"
#include "reader/shell/reader_instance.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/window_test_support.h"

namespace tavro {

class LaterStartsTest : public QObject {
  Q_OBJECT

 private slots:
  void handedOverPacketsOpenAndTheWindowComesBack();
  void aHandOverDuringTheStartWaitsForTheWindow();
};

namespace {

// A hand-over from another thread, as a later start makes it, while this
// thread's event loop answers.
std::future<bool> HandOver(const std::vector<std::string>& paths) {
  return std::async(std::launch::async,
                    [paths] { return HandOverToRunningReader(paths, 20000); });
}

// Runs the test in a directory of its own: the socket is named relative to it.
struct SocketDirectory {
  SocketDirectory() : saved(QDir::currentPath()) { QDir::setCurrent(directory.path()); }
  ~SocketDirectory() { QDir::setCurrent(saved); }
  QTemporaryDir directory;
  QString saved;
};

}  // namespace

void LaterStartsTest::handedOverPacketsOpenAndTheWindowComesBack() {
  TestHome home;
  SocketDirectory here;
  LaterStarts laterStarts(ListenForLaterStarts());
  MainWindow main;
  std::vector<std::vector<std::string>> opened;
  main.SetPacketOpener([&opened](const std::vector<std::string>& paths) { opened.push_back(paths); });
  main.showMinimized();
  QVERIFY(main.isMinimized());
  laterStarts.SetMainWindow(&main);

  std::future<bool> answered = HandOver({"/srv/a b/LAKESIDE.QWK", "/tmp/HARBOR.QWK"});
  QTRY_COMPARE_WITH_TIMEOUT(opened.size(), std::size_t(1), 20000);
  QVERIFY(answered.get());
  QCOMPARE(opened.front(), (std::vector<std::string>{"/srv/a b/LAKESIDE.QWK", "/tmp/HARBOR.QWK"}));
  QVERIFY(!main.isMinimized());

  // A start with nothing to hand over only brings the window forward.
  main.showMinimized();
  QVERIFY(main.isMinimized());
  answered = HandOver({});
  QTRY_VERIFY_WITH_TIMEOUT(!main.isMinimized(), 20000);
  QVERIFY(answered.get());
  QCOMPARE(opened.size(), std::size_t(1));
}

void LaterStartsTest::aHandOverDuringTheStartWaitsForTheWindow() {
  TestHome home;
  SocketDirectory here;
  LaterStarts laterStarts(ListenForLaterStarts());
  std::future<bool> answered = HandOver({"/tmp/EARLY.QWK"});
  QTRY_VERIFY_WITH_TIMEOUT(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                           20000);
  QVERIFY(answered.get());

  MainWindow main;
  std::vector<std::string> opened;
  main.SetPacketOpener([&opened](const std::vector<std::string>& paths) { opened = paths; });
  laterStarts.SetMainWindow(&main);
  QCOMPARE(opened, std::vector<std::string>{"/tmp/EARLY.QWK"});
}

}  // namespace tavro

QTEST_MAIN(tavro::LaterStartsTest)
#include "later_starts_qtest.moc"
