// The archivers that build REP packets and their packing command lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"

namespace tavro {

// An archiver offered for packing: its kind and the setting that names it.
struct PackingArchiver {
  ArchiverKind kind = ArchiverKind::Zip;
  std::string program;
};
// Zip, Lzh and Arc in that order, each when its setting names a program
// that exists and is no DOS program.
std::vector<PackingArchiver> PackingArchivers(const ProgramOptions& options = Options());

// The command that moves `replyFile` into the new packet `packetPath`:
// the setting's program and options, then "-m" (Zip) or "m" (Lzh, Arc),
// the packet and the reply file. nullopt for other kinds and for a setting
// that names no program.
std::optional<ProgramCommand> PackCommand(ArchiverKind kind, const std::string& packetPath,
                                          const std::string& replyFile,
                                          const ProgramOptions& options = Options());

}  // namespace tavro
