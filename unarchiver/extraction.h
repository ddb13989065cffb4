// Extracting (or listing) the members a command line selects. Everything
// is judged before the first byte is written: the names, the sizes
// together and the count against the packet limits, the methods, and where
// each member's bytes lie.
#pragma once

#include <cstdio>

#include "unarchiver/command_line.h"

namespace tavro::unarchiver {

// Not an exit code: the command is kivex's to run.
constexpr int kHandToKivex = -1;

// Runs the command line; messages go to `errors`, a listing and the names
// extracted to `output`. Returns one of the exit codes the reader reads
// (unzip_exit_codes.h), or kHandToKivex.
int Extract(const UnzipCommandLine& line, std::FILE* output, std::FILE* errors);

}  // namespace tavro::unarchiver
