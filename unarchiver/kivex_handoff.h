// Members in a method this program does not inflate (the PKZIP 1.x methods
// of old packets, deflate64, encryption) or options it does not know: the
// whole command goes to kivex, which runs Info-ZIP unzip, so that every
// packet that unpacked before this program existed still does.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavro::unarchiver {

// kivex beside this program's own executable, else the first executable
// "kivex" in a directory of PATH (empty entries skipped, as kivex skips
// them for unzip); nullopt when there is none.
std::optional<std::string> LocateKivex();

// Replaces this process with kivex run on `args` (the arguments after the
// program name, unchanged). Returns only when that fails.
void HandToKivex(const std::vector<std::string>& args);

}  // namespace tavro::unarchiver
