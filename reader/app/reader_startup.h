// Start-up and shut-down of the reader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/shell/startup_options.h"

namespace tavro {

class HelpInstance;
class MainWindow;

struct ReaderSession {
  std::string home;
  std::unique_ptr<HelpInstance> help;
  std::unique_ptr<MainWindow> mainWindow;  // none when start-up failed
  ~ReaderSession();
};

// Everything up to the event loop, in order: the home directory, the
// settings, the command-line switches, the address book check, the string
// table, the main window with its title and its initialisation. Needs a
// QApplication. `arguments` are those after the program name; the packets
// they name are unpacked once the main window is ready. `wire` runs
// on the new main window before its initialisation: there the windows of
// the other subsystems set the BBS list factory and the command handlers.
using WindowWiring = std::function<void(MainWindow&)>;
std::unique_ptr<ReaderSession> StartReader(const std::vector<std::string>& arguments,
                                           const WindowWiring& wire = nullptr);
// The same with the command line parsed already (packets made absolute).
std::unique_ptr<ReaderSession> StartReaderSession(const CommandLine& line,
                                                  const WindowWiring& wire = nullptr);

// The program: --help and --version; one reader per home (a later start
// hands its packets to the running one and ends); start-up, the event loop
// until the main window closes (also on SIGTERM and SIGHUP, which close it
// unattended), and shut-down. Returns the exit code.
int RunReader(int argc, char** argv);

}  // namespace tavro
