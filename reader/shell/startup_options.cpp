#include "reader/shell/startup_options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "reader/addressbook/address_book_file.h"
#include "reader/platform/file_system.h"

namespace tavro {

bool sliderEnabled = true;

namespace {

// The variable's value without trailing slashes; none when unset or empty.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  std::string text(value);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::optional<std::string> UserHome() {
  if (auto home = Environment("HOME")) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return std::string(entry->pw_dir);
  }
  return std::nullopt;
}

// A directory is no packet: "/" alone stays the switch prefix it always was.
bool NamesExistingFile(const std::string& argument) {
  struct stat status {};
  return stat(argument.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string AbsolutePath(const std::string& path) {
  if (path.front() == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

std::optional<std::string> ReaderHomeDirectory() {
  if (auto home = Environment("TAVRO_HOME")) {
    // Made absolute now: start-up changes into it, and paths built from it
    // must still name it afterwards.
    if (home->front() == '/') return home;
    char here[4096];
    if (!getcwd(here, sizeof here)) return std::nullopt;
    return std::string(here) + "/" + *home;
  }
  if (auto data = Environment("XDG_DATA_HOME"); data && data->front() == '/') {
    return *data + "/tavro";
  }
  if (auto home = UserHome()) return *home + "/.local/share/tavro";
  return std::nullopt;
}

bool EnterReaderHome(const std::string& home) {
  // Every directory on the way down, so that a fresh account gets
  // ~/.local/share as well.
  for (std::size_t slash = home.find('/', 1); slash != std::string::npos;
       slash = home.find('/', slash + 1)) {
    CreateDirectory(home.substr(0, slash));
  }
  return CreateDirectory(home) && chdir(home.c_str()) == 0;
}

std::string ReaderProgramPath(const std::string& home) {
  if (!home.empty() && home.back() == '/') return home + "tavro";
  return home + "/tavro";
}

std::string ReaderAddressBookPath() {
  return ResolveName(AddressBookPath(ReaderProgramPath(ReaderHomeDirectory().value_or("."))));
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      line.request = CommandLineRequest::Help;
      return line;
    }
    if (argument == "--version") line.request = CommandLineRequest::Version;
  }
  if (line.request != CommandLineRequest::Run) return line;
  for (const std::string& argument : arguments) {
    const bool switchForm = argument.size() >= 1 && (argument[0] == '/' || argument[0] == '-');
    if (argument.empty() || (switchForm && !NamesExistingFile(argument))) {
      if (argument.size() < 2) continue;
      if (argument[1] == 'x' || argument[1] == 'X') line.switches.resetPlacements = true;
      if (argument[1] == '2') line.switches.noSliderBar = true;
      continue;
    }
    line.packets.push_back(AbsolutePath(argument));
  }
  return line;
}

void ApplyStartupSwitches(const StartupSwitches& switches, ProgramOptions& options) {
  if (options.preferences.noSliderBar) sliderEnabled = false;
  if (switches.resetPlacements) {
    options.mainWindowPos.fl = 0;
    options.bbsWindowPos.fl = 0;
  }
  if (switches.noSliderBar) {
    options.preferences.noSliderBar = true;
    sliderEnabled = false;
  }
}

}  // namespace tavro
