#include "reader/app/reader_startup.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "reader/addressbook/address_book_file.h"
#include "reader/app/later_starts.h"
#include "reader/app/termination_signals.h"
#include "reader/app/usage_text.h"
#include "reader/app/window_wiring.h"
#include "reader/packing/reply_recovery.h"
#include "reader/platform/file_system.h"
#include "reader/platform/home_lock.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/reader_instance.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/packet_staging.h"
#include "reader/unpack/unpack_room.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/workspace/layout_settings.h"

namespace tavro {
namespace {

constexpr int kTitleLength = 60;
// How long the end of the program waits for a packet scan; one still
// running then is stopped at exit.
constexpr int kPacketScanWait = 10000;  // milliseconds

void CheckAddressBook(const std::string& programPath) {
  const AddressBookCheck check = OpenAddressBook(programPath);
  if (check.state != AddressBookState::OtherType) return;
  const QMessageBox::StandardButton chosen = ShowMessageBox(
      nullptr, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
      QString::fromStdString(AddressBookTypeMessage(check)), QMessageBox::Ok | QMessageBox::Help);
  if (chosen == QMessageBox::Help) ShowHelpPanel(kAddressBookHelpPanel);
}

// Before any window uses them, what a crash left of the stored replies is
// put right, and the user told. An unpacking cut off leaves its room, which
// goes (its packet is still in the inbound directory).
void RecoverReplies() {
  RemoveUnpackRooms();
  const std::string report = RecoveryReport(RecoverStoredReplies(Options().outboundPath));
  if (report.empty()) return;
  ShowMessageBox(nullptr, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                 QString::fromStdString(report));
}

// A later start on a home another reader holds: the packets go to that
// reader, which comes forward. When it does not answer, this start says so
// and ends without touching the home.
int HandOver(const std::string& home, const std::vector<std::string>& packets, pid_t holder,
             int argc, char** argv) {
  if (HandOverToRunningReader(packets, kHandOverWait)) return 0;
  const std::string name = ProcessName(holder);
  const QString process =
      holder <= 0 ? QStringLiteral("another process")
                  : QStringLiteral("process %1%2").arg(holder).arg(
                        name.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(name)));
  const QString text = QStringLiteral(
                           "The home %1 is in use by %2, which does not answer. This start ends "
                           "without changing anything in it.")
                           .arg(QString::fromLocal8Bit(home.c_str()), process);
  std::fprintf(stderr, "tavro: %s\n", text.toLocal8Bit().constData());
  // Started from a desktop, where nobody reads the errors.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    QApplication application(argc, argv);
    ShowMessageBox(nullptr, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption), text);
  }
  return 1;
}

}  // namespace

ReaderSession::~ReaderSession() = default;

std::unique_ptr<ReaderSession> StartReader(const std::vector<std::string>& arguments,
                                           const WindowWiring& wire) {
  return StartReaderSession(ParseCommandLine(arguments), wire);
}

std::unique_ptr<ReaderSession> StartReaderSession(const CommandLine& line,
                                                  const WindowWiring& wire) {
  auto session = std::make_unique<ReaderSession>();
  sliderEnabled = true;

  const std::optional<std::string> home = ReaderHomeDirectory();
  if (!home || !EnterReaderHome(*home)) {
    ShowMessageBox(nullptr, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                   QStringLiteral("The reader's home directory %1 cannot be created or entered.")
                       .arg(QString::fromStdString(home.value_or("(none: HOME is not set)"))));
    return session;
  }
  session->home = *home;
  const std::string programPath = ReaderProgramPath(*home);

  session->help = std::make_unique<HelpInstance>();
  QApplication::setOverrideCursor(Qt::WaitCursor);

  Options() = DefaultProgramOptions();
  // Loading makes the profile of a new home.
  const bool newHome = !FileExists(ProfilePath(programPath));
  LoadProgramOptions(programPath);
  if (newHome) ChooseNewHomeLayout();
  ApplyStartupSwitches(line.switches, Options());
  CheckAddressBook(programPath);
  RecoverReplies();
  // A packet staged when the last run ended is no one's any more.
  RemoveLeftoverStaging();

  session->mainWindow = std::make_unique<MainWindow>();
  MainWindow* main = session->mainWindow.get();
  main->setWindowIcon(QIcon(QStringLiteral(":/icons/tavro.svg")));
  if (!session->help->IsAvailable()) ReportHelpMissing(main);
  main->setWindowTitle(StringText(kProgramTitleText).left(kTitleLength));
  if (wire) wire(*main);
  // The inbound packets are identified from the start, so that the packet
  // dialog finds them ready; with none unpacked yet, the main window then
  // offers to unpack them.
  const QPointer<MainWindow> offerTo(main);
  StartPacketScan(nullptr, [offerTo] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [offerTo] { if (offerTo) OfferWaitingPackets(*offerTo); },
        Qt::QueuedConnection);
  });
  main->SetClosingStep([] { WaitPacketScan(kPacketScanWait); });
  main->Initialize();
  if (session->help->IsAvailable()) session->help->Associate(main);
  main->OpenPackets(line.packets);
  return session;
}

int RunReader(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Answered before anything else: no display is needed, nothing is made.
  const CommandLine line = ParseCommandLine(arguments);
  if (line.request != CommandLineRequest::Run) {
    const std::string text = line.request == CommandLineRequest::Help ? UsageText() : VersionText();
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  // One reader per home, decided before any thread exists; a home that
  // cannot be made is reported by the start-up below.
  HomeLock lock;
  int listening = -1;
  if (const std::optional<std::string> home = ReaderHomeDirectory();
      home && EnterReaderHome(*home)) {
    lock = HomeLock::Take(kHomeLockName);
    if (lock.Status() == HomeLock::State::HeldElsewhere) {
      return HandOver(*home, line.packets, lock.Holder(), argc, argv);
    }
    if (lock.Status() == HomeLock::State::Held) listening = ListenForLaterStarts();
  }
  QApplication application(argc, argv);
  LaterStarts laterStarts(listening);
  std::unique_ptr<ReaderSession> session = StartReaderSession(line, WireReaderWindows);
  if (!session->mainWindow) return 1;
  laterStarts.SetMainWindow(session->mainWindow.get());
  const TerminationSignals termination(*session->mainWindow);
  QApplication::exec();
  session.reset();
  // Still the home's holder, in the home: the socket goes with the reader.
  if (listening >= 0) unlink(kReaderSocketName);
  return 0;
}

}  // namespace tavro
