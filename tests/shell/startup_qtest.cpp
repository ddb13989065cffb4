/*
 * Drives the reader's start from command line to finished session and checks what it leaves
 * behind. The tests that start the reader make a TestHome and a MessageBoxDriver, call
 * StartReader, and judge the result by the session's mainWindow, the global Options(), the message
 * boxes and the files in the home. The command-line and environment tests call ParseCommandLine
 * and ReaderHomeDirectory directly instead. The current directory, the environment and the umask
 * belong to the whole process, so it matters when a test changes them and when it puts them back.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "reader/addressbook/address_book_file.h"
#include "reader/app/reader_startup.h"
#include "reader/files/tags.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/window_test_support.h"

namespace tavro {

// Qt Test calls the private slots by itself. A slot ending in _data is no test: it fills the table
// for the slot it is named after, which then runs once per row.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void switchesApplyAfterTheSettingsLoad_data();
  void switchesApplyAfterTheSettingsLoad();
  void commandLineSeparatesPacketsFromSwitches_data();
  void commandLineSeparatesPacketsFromSwitches();
  void startUpPreparesTheHome();
  void homeFollowsTheEnvironment_data();
  void homeFollowsTheEnvironment();
  void addressBookOfAnotherTypeIsReportedOnce();
  void homeThatCannotBeMadeStopsTheStart();
};

// A switch is a slash or a dash followed by its character, and only that second character is read.
// So "/xyz" counts as x, while "//x" has a slash in second place and "/" has nothing there.
void StartupTest::switchesApplyAfterTheSettingsLoad_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("placementsReset");
  QTest::addColumn<bool>("noSliderBar");
  QTest::newRow("none") << QStringList{} << false << false;
  QTest::newRow("/x") << QStringList{"/x"} << true << false;
  QTest::newRow("-X") << QStringList{"-X"} << true << false;
  QTest::newRow("/xyz: second character only") << QStringList{"/xyz"} << true << false;
  QTest::newRow("x without prefix") << QStringList{"x", "2"} << false << false;
  QTest::newRow("/2") << QStringList{"/2"} << false << true;
  QTest::newRow("-2") << QStringList{"-2"} << false << true;
  QTest::newRow("/2 /x") << QStringList{"/2", "/x"} << true << true;
  QTest::newRow("-x other -2") << QStringList{"-x", "file", "-2"} << true << true;
  QTest::newRow("/ alone and //x") << QStringList{"/", "//x"} << false << false;
}

void StartupTest::switchesApplyAfterTheSettingsLoad() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, placementsReset);
  QFETCH(bool, noSliderBar);
  TestHome home;
  MessageBoxDriver boxes;
  // Saved placements that could be restored, in a profile made beforehand.
  QDir().mkpath(home.Path());
  LoadProgramOptions(home.ProgramPath());
  WindowPlacement saved;
  // The flags must not be zero: a zero fl after the start is how the test recognises a dropped
  // placement.
  saved.fl = 0x0B;
  saved.x = 20;
  saved.y = 40;
  saved.cx = 500;
  saved.cy = 400;
  QVERIFY(SaveMainPlacements(saved, &saved));

  std::vector<std::string> args;
  for (const QString& argument : arguments) args.push_back(argument.toStdString());
  // The start loads the saved records with fl 0x0B, so a reset made before that load would be
  // overwritten and the /x rows would fail.
  std::unique_ptr<ReaderSession> session = StartReader(args);
  QVERIFY(session->mainWindow);

  QCOMPARE(Options().mainWindowPos.fl == 0, placementsReset);
  QCOMPARE(Options().bbsWindowPos.fl == 0, placementsReset);
  QCOMPARE(Options().mainWindowPos.cx, 500);  // only the flags are dropped
  QCOMPARE(Options().preferences.noSliderBar, noSliderBar);
  QCOMPARE(sliderEnabled, !noSliderBar);
  // Applying a switch must not by itself mark the options as changed.
  QVERIFY(!Options().optionsChanged);
  // The main window went where the saved record says, or to its default place.
  const QWidget* main = session->mainWindow.get();
  QVERIFY(main->isVisible());
  // 500 is the saved width, so the rows that reset the placements rely on the default width being
  // a different one.
  QCOMPARE(main->width() == 500, !placementsReset);
}

void StartupTest::commandLineSeparatesPacketsFromSwitches_data() {
  // "HERE" stands for the directory the arguments are given in, which holds
  // the files "-xmas.qwk" and "xfer/A.QWK".
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("request");
  QTest::addColumn<bool>("placementsReset");
  QTest::addColumn<QStringList>("packets");
  const int run = int(CommandLineRequest::Run);
  // An existing file is recognised before the switch form is considered, so the leading "-x"
  // resets nothing here.
  QTest::newRow("existing file in switch form") << QStringList{"-xmas.qwk"} << run << false
                                                << QStringList{"HERE/-xmas.qwk"};
  // With no such file the same form is a switch, and its second character, x, resets the
  // placements.
  QTest::newRow("missing file in switch form") << QStringList{"-xmas.q"} << run << true
                                               << QStringList{};
  QTest::newRow("absolute path of an existing file")
      << QStringList{"HERE/xfer/A.QWK", "/2"} << run << false << QStringList{"HERE/xfer/A.QWK"};
  // Relative names become absolute against the current directory even when nothing exists there,
  // so LAKESIDE.QWK is still listed.
  QTest::newRow("relative names, missing or not")
      << QStringList{"xfer/A.QWK", "LAKESIDE.QWK", "-x"} << run << true
      << QStringList{"HERE/xfer/A.QWK", "HERE/LAKESIDE.QWK"};
  // "/" exists but is a directory, so it does not pass as an existing file and ends as a switch
  // without a character. "xfer" has no switch prefix and is listed without regard to its being a
  // directory.
  QTest::newRow("a directory is no packet") << QStringList{"/", "xfer"} << run << false
                                            << QStringList{"HERE/xfer"};
  // A help request leaves the switches and packets empty, even those that came before it.
  QTest::newRow("--help wins") << QStringList{"-x", "A.QWK", "--help"}
                               << int(CommandLineRequest::Help) << false << QStringList{};
  QTest::newRow("-h") << QStringList{"-h"} << int(CommandLineRequest::Help) << false
                      << QStringList{};
  QTest::newRow("--version") << QStringList{"--version", "-2"}
                             << int(CommandLineRequest::Version) << false << QStringList{};
}

void StartupTest::commandLineSeparatesPacketsFromSwitches() {
  QFETCH(QStringList, arguments);
  QFETCH(int, request);
  QFETCH(bool, placementsReset);
  QFETCH(QStringList, packets);
  QTemporaryDir here;
  QVERIFY(QDir(here.path()).mkpath("xfer"));
  // Empty files are enough, because parsing looks only at whether a file exists.
  for (const char* name : {"-xmas.qwk", "xfer/A.QWK"}) {
    QFile file(here.path() + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(here.path()));
  std::vector<std::string> args;
  for (const QString& argument : arguments) {
    args.push_back(QString(argument).replace("HERE", here.path()).toStdString());
  }
  const CommandLine line = ParseCommandLine(args);
  // Put back before the first comparison: a failing QCOMPARE returns from the function, and later
  // tests would then run in a temporary directory that is gone.
  QDir::setCurrent(before);
  QCOMPARE(int(line.request), request);
  QCOMPARE(line.switches.resetPlacements, placementsReset);
  QStringList found;
  for (const std::string& packet : line.packets) found << QString::fromStdString(packet);
  for (QString& packet : packets) packet.replace("HERE", here.path());
  QCOMPARE(found, packets);
}

void StartupTest::startUpPreparesTheHome() {
  TestHome home;
  MessageBoxDriver boxes;
  // A directory that is there keeps its modes; what the start makes is the
  // user's alone, however permissive the umask.
  QVERIFY(QDir().mkpath(home.Path()));
  // Owner read, write and execute give 7, the group gets nothing, and others' read and execute
  // give 5: the 0705 expected below. The odd value shows that an existing directory is left as it
  // was.
  QVERIFY(QFile::setPermissions(home.Path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther));
  // Two missing levels, so that the modes of an intermediate directory are checked as well as
  // those of the home itself.
  const QString nested = home.Path() + "/deeper/still";
  qputenv("TAVRO_HOME", nested.toUtf8());
  std::unique_ptr<ReaderSession> session;
  {
    // A umask of 0 takes no bits away, so 0700 and 0600 can only come from modes the start asks
    // for itself.
    testsupport::ScopedUmask permissive(0);
    session = StartReader({});
  }
  QVERIFY(session->mainWindow);
  // The start also makes the home the current directory, which is why command-line names have to
  // be absolute by then.
  QCOMPARE(QDir::currentPath(), nested);
  QVERIFY(QFile::exists(nested + "/tavro.ini"));
  QVERIFY(QFile::exists(nested + "/AddrBook.TVR"));
  const std::pair<QString, int> modes[] = {
      {home.Path(), 0705},
      {home.Path() + "/deeper", 0700},
      {nested, 0700},
      {nested + "/tavro.ini", 0600},
      {nested + "/AddrBook.TVR", 0600},
  };
  for (const auto& [path, mode] : modes) {
    QCOMPARE(testsupport::ModeOf(path.toStdString()), mode);
  }
  QCOMPARE(session->mainWindow->windowTitle(), QStringLiteral("Vandrel TAVRO Offline Mail Reader"));
  // The profile loaded at start-up stays the one beside the home's "tavro".
  QCOMPARE(QString::fromStdString(Options().profilePath), nested + "/tavro.ini");
}

void StartupTest::homeFollowsTheEnvironment_data() {
  QTest::addColumn<QByteArray>("tavroHome");
  QTest::addColumn<QByteArray>("xdgDataHome");
  QTest::addColumn<QString>("expected");  // below the user's HOME
  // The trailing slash is dropped from the result.
  QTest::newRow("TAVRO_HOME wins") << QByteArray("/srv/qwk/") << QByteArray("/data") << "/srv/qwk";
  // A relative TAVRO_HOME is resolved against the current directory, whereas a relative
  // XDG_DATA_HOME is passed over as if it were not set.
  QTest::newRow("relative TAVRO_HOME") << QByteArray("qwk") << QByteArray() << "CWD/qwk";
  QTest::newRow("XDG_DATA_HOME") << QByteArray() << QByteArray("/data") << "/data/tavro";
  QTest::newRow("relative XDG ignored")
      << QByteArray() << QByteArray("data") << "HOME/.local/share/tavro";
  QTest::newRow("neither") << QByteArray() << QByteArray() << "HOME/.local/share/tavro";
}

void StartupTest::homeFollowsTheEnvironment() {
  QFETCH(QByteArray, tavroHome);
  QFETCH(QByteArray, xdgDataHome);
  QFETCH(QString, expected);
  const QByteArray savedTavro = qgetenv("TAVRO_HOME"), savedXdg = qgetenv("XDG_DATA_HOME");
  qputenv("TAVRO_HOME", tavroHome);
  qputenv("XDG_DATA_HOME", xdgDataHome);
  const std::optional<std::string> home = ReaderHomeDirectory();
  // The environment is restored before any check, since a failing check returns at once and would
  // leave the row's values to the tests that follow.
  qputenv("TAVRO_HOME", savedTavro);
  qputenv("XDG_DATA_HOME", savedXdg);
  QVERIFY(home);
  expected.replace("HOME", qEnvironmentVariable("HOME")).replace("CWD", QDir::currentPath());
  QCOMPARE(QString::fromStdString(*home), expected);
}

void StartupTest::addressBookOfAnotherTypeIsReportedOnce() {
  TestHome home;
  QDir().mkpath(home.Path());
  const QString book = home.Path() + "/AddrBook.TVR";
  {
    QFile file(book);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an address book");
  }
  // The type is a tag kept apart from the file's contents. It is set once the block above has
  // closed the file, and 0 means it was stored.
  QCOMPARE(SetTag(book.toStdString(), ".TYPE", 0, "Plain Text"), 0);
  MessageBoxDriver boxes;
  std::unique_ptr<ReaderSession> session = StartReader({});
  QVERIFY(session->mainWindow);
  QCOMPARE(boxes.captions.count(QStringLiteral("Notice!")), 1);
  const int notice = boxes.captions.indexOf(QStringLiteral("Notice!"));
  QVERIFY(boxes.texts[notice].contains(QStringLiteral("Plain Text")));
  QFile file(book);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The start must leave a file of another type byte for byte as it found it, besides reporting
  // it.
  QCOMPARE(file.readAll(), QByteArray("not an address book"));
}

void StartupTest::homeThatCannotBeMadeStopsTheStart() {
  TestHome home;
  QDir().mkpath(home.Path());
  QFile blocker(home.Path() + "/file");
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A regular file stands where a parent directory would be needed, so making the home has to
  // fail.
  qputenv("TAVRO_HOME", (home.Path() + "/file/tavro").toUtf8());
  MessageBoxDriver boxes;
  std::unique_ptr<ReaderSession> session = StartReader({});
  // A failed start still returns a session, and callers tell the failure by its empty mainWindow.
  QVERIFY(!session->mainWindow);
  // Comparing the whole list also shows that no second box follows the error.
  QCOMPARE(boxes.captions, QStringList{"TAVRO Error!"});
  QVERIFY(boxes.texts.first().contains(home.Path() + "/file/tavro"));
}

}  // namespace tavro

QTEST_MAIN(tavro::StartupTest)
#include "startup_qtest.moc"
