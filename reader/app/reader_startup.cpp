#include "reader/app/reader_startup.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "reader/addressbook/address_book_file.h"
#include "reader/app/termination_signals.h"
#include "reader/app/usage_text.h"
#include "reader/app/window_wiring.h"
#include "reader/packing/reply_recovery.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/packet_scan.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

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
// put right, and the user told.
void RecoverReplies() {
  const std::string report = RecoveryReport(RecoverStoredReplies(Options().outboundPath));
  if (report.empty()) return;
  ShowMessageBox(nullptr, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                 QString::fromStdString(report));
}

}  // namespace

ReaderSession::~ReaderSession() = default;

std::unique_ptr<ReaderSession> StartReader(const std::vector<std::string>& arguments,
                                           const WindowWiring& wire) {
  auto session = std::make_unique<ReaderSession>();
  sliderEnabled = true;
  // Before the home becomes the current directory: packet names are
  // relative to the directory they were given in.
  const CommandLine line = ParseCommandLine(arguments);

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
  LoadProgramOptions(programPath);
  ApplyStartupSwitches(line.switches, Options());
  CheckAddressBook(programPath);
  RecoverReplies();

  session->mainWindow = std::make_unique<MainWindow>();
  MainWindow* main = session->mainWindow.get();
  main->setWindowIcon(QIcon(QStringLiteral(":/icons/tavro.svg")));
  if (!session->help->IsAvailable()) ReportHelpMissing(main);
  main->setWindowTitle(StringText(kProgramTitleText).left(kTitleLength));
  if (wire) wire(*main);
  // The inbound packets are identified from the start, so that the packet
  // dialog finds them ready.
  StartPacketScan();
  main->SetClosingStep([] { WaitPacketScan(kPacketScanWait); });
  main->Initialize();
  if (session->help->IsAvailable()) session->help->Associate(main);
  main->OpenPackets(line.packets);
  return session;
}

int RunReader(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Answered before anything else: no display is needed, nothing is made.
  const CommandLine line = ParseCommandLine(arguments);
  if (line.request != CommandLineRequest::Run) {
    const std::string text = line.request == CommandLineRequest::Help ? UsageText() : VersionText();
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  QApplication application(argc, argv);
  std::unique_ptr<ReaderSession> session = StartReader(arguments, WireReaderWindows);
  if (!session->mainWindow) return 1;
  const TerminationSignals termination(*session->mainWindow);
  QApplication::exec();
  session.reset();
  return 0;
}

}  // namespace tavro
