// tavro-unzip, the project's own UnZip program, says with its exit code
// why it refused a packet, in the terms of the unpack limits; the reader
// reads them back as those refusals. Any other unarchiver's exit code is
// not judged.
#pragma once

#include <optional>
#include <string>

#include "reader/unpack/unpack_limits.h"

namespace tavro {

// Its name, as the UnZip setting gives it by default.
constexpr const char* kOwnUnzipProgram = "tavro-unzip";

constexpr int kUnzipExitDone = 0;
constexpr int kUnzipExitNoMatch = 1;          // the names given matched no member
constexpr int kUnzipExitDamaged = 2;          // no zip, a damaged directory, members that fail
constexpr int kUnzipExitTooLarge = 3;         // over the size limit, or a member larger than stated
constexpr int kUnzipExitTooManyEntries = 4;   // more members than the limit
constexpr int kUnzipExitUnsafeName = 5;       // a name that would leave the directory
constexpr int kUnzipExitCannotWrite = 6;      // the output directory or a file cannot be written
constexpr int kUnzipExitUsage = 255;

// The exit code that says `check`.
int UnzipExitFor(PacketCheck check);
// What the exit code of the program at `programPath` says of the packet:
// nullopt when the program is not tavro-unzip or the code judges no packet
// (done, no match, a file it could not write, usage), as another
// unarchiver's would not.
std::optional<PacketCheck> UnzipRefusal(const std::string& programPath, int exitCode);

}  // namespace tavro
