// What start-up decides before any window exists: the reader's home
// directory, the command line with its two switches and its packets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/settings/program_options.h"

namespace tavro {

// Reading windows show their slider bar while set.
extern bool sliderEnabled;

// $TAVRO_HOME, else $XDG_DATA_HOME/tavro, else $HOME/.local/share/tavro.
// Empty and relative XDG values count as unset; nullopt when no home is known.
std::optional<std::string> ReaderHomeDirectory();
// Creates the home (with its parents) and makes it the current directory.
bool EnterReaderHome(const std::string& home);
// The path the settings and the address book place their files beside.
std::string ReaderProgramPath(const std::string& home);
// The address book file of the reader's home (the current directory when
// no home is known), spelt as it is on disk.
std::string ReaderAddressBookPath();

struct StartupSwitches {
  bool resetPlacements = false;  // /x
  bool noSliderBar = false;      // /2
};

enum class CommandLineRequest { Run, Help, Version };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::Run;
  StartupSwitches switches;
  // The packets named, made absolute against the current directory.
  std::vector<std::string> packets;
};

// `arguments` are those after the program name. "--help" or "-h" asks for
// the usage text and "--version" for the version, wherever they stand. An
// argument that names an existing file is a packet, also when it starts
// with "/"; any other argument starting with "/" or "-" is a switch, of
// which only the second character is looked at; the rest are packets too
// (a missing one is reported when it is opened).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Runs after the settings load: the placements of the main window and the
// BBS list are dropped for this run, the slider bar is turned off.
void ApplyStartupSwitches(const StartupSwitches& switches, ProgramOptions& options);

}  // namespace tavro
