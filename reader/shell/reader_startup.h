// Start-up and shut-down of the reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
// QApplication. `arguments` are those after the program name.
std::unique_ptr<ReaderSession> StartReader(const std::vector<std::string>& arguments);

// The program: start-up, the event loop until the main window closes, and
// shut-down. Returns the exit code.
int RunReader(int argc, char** argv);

}  // namespace tavro
