// tavro-unzip: extracts ZIP packets from the PKUNZIP-style command lines
// tavro's UnZip templates produce, inflating with libdeflate, and hands
// what it does not do to kivex.
#include <cstdio>
#include <string>
#include <vector>

#include "reader/unpack/unzip_exit_codes.h"
#include "unarchiver/command_line.h"
#include "unarchiver/extraction.h"
#include "unarchiver/kivex_handoff.h"

int main(int argc, char** argv) {
  using namespace tavro::unarchiver;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto line = ParseUnzipCommandLine(args);
  if (!line) {
    std::fputs(
        "Usage: tavro-unzip [-options] file.zip [outdir/] [name...]\n"
        "\n"
        "Options: -o replace existing files, -C match names ignoring case,\n"
        "-q quiet, -l list the members. Names may hold the wildcards * and ?.\n"
        "Packets it cannot unpack itself go to kivex and Info-ZIP unzip.\n",
        stderr);
    return tavro::kUnzipExitUsage;
  }
  const int code = Extract(*line, stdout, stderr);
  if (code != kHandToKivex) return code;
  std::fflush(stdout);
  HandToKivex(args);
  std::fputs("tavro-unzip: this packet needs kivex and Info-ZIP unzip, and kivex cannot be run\n",
             stderr);
  return tavro::kUnzipExitUsage;
}
