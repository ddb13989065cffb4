#include "messages.h"

namespace kivex {

Messages::Messages(const char* logPath) {
  // "e": UNZIP must not inherit the log's descriptor.
  if (logPath != nullptr) log_.reset(std::fopen(logPath, "ae"));
}

void Messages::Print(const std::string& text) {
  // Flushed at once so that the texts keep their place among UNZIP's output.
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (log_) {
    std::fputs(text.c_str(), log_.get());
    std::fflush(log_.get());
  }
}

void Messages::Usage() {
  Print(
      "Kivex " KIVEX_VERSION "\n"
      "\n"
      "Kivex is a front end processor for Info-ZIP's UNZIP to help make\n"
      "it more command line compatible with PKUnZip.\n"
      "\n"
      "Usage: Kivex [-options[modifiers]] file[.zip] [outdir/] [filespec...]\n"
      "\n"
      "Options and modifiers are identical to those allowed by Info-ZIP but\n"
      "the zipfile name may contain wildcards and an output path is allowed.\n"
      "\n"
      "Note: To succeed, this program must be able to execute the Info-ZIP\n"
      "UNZIP program.  It must be located somewhere in your PATH.  If you have\n"
      "renamed unzip to something else, you may inform Kivex of this by\n"
      "setting the environment variable KIVEX to the new name.  I.e., if you\n"
      "have changed the name of unzip to iunzip, you must set the KIVEX\n"
      "environment variable to \"iunzip\".\n"
      "\n");
}

void Messages::Version() { Print("kivex " KIVEX_VERSION "\n"); }

void Messages::CantLocateProgram(const std::string& programName) {
  Print("** Can't locate program file " + programName + " **\n\n");
}

void Messages::FailureExecuting(const std::string& programPath) {
  Print("Failure executing " + programPath + "\n");
}

void Messages::NoFilesFound(const std::string& zipName) {
  Print("No files found matching " + zipName + "\n");
}

void Messages::CantChangeDirectory(const std::string& directory) {
  Print("Can't change to directory " + directory + "\n");
}

}  // namespace kivex
