// The archivers QWK packets come in: recognising them, knowing which can be
// unpacked with the configured programs, and running those programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/unpack_room.h"

namespace tavro {

// What a packet's first bytes say it was packed with.
enum class ArchiverKind : std::uint16_t {
  Zip = 0,
  Lzh = 1,
  Arc = 2,
  Arj = 3,
  Zoo = 4,
  Unknown = 99,         // none of those
  Unreadable = 0xFFFF,  // the packet could not be read
};

struct ArchiverEntry {
  ArchiverKind kind;
  const char* name;                       // the "ARCHIVER" tag value
  std::string ProgramOptions::*packer;    // builds REP packets
  std::string ProgramOptions::*unpacker;  // nullptr: never unpacked
};
// The entry of Zip .. Zoo, nullptr for any other kind.
const ArchiverEntry* FindArchiver(ArchiverKind kind);

// The kind from the packet's first four bytes; ArchiverKind::Unreadable when it
// cannot be opened or is shorter.
ArchiverKind DetectArchiver(const std::string& path);
// "ZIP" .. "ZOO" for Zip .. Zoo, "Unknown" for every other kind.
const char* ArchiverName(ArchiverKind kind);
// Zip .. Arj for "ZIP", "LZH", "ARC", "ARJ" (case ignored), Unknown for
// anything else.
ArchiverKind ArchiverFromName(const std::string& text);
// The kind the packet's "ARCHIVER" tag names; an untagged packet is
// recognised from its bytes and tagged.
ArchiverKind TaggedArchiver(const std::string& packetPath);

// Whether the kind (ZIP, LZH or ARC) has a usable unpacking program in
// `options`: one that exists and is no DOS program. ZIP asks about the UnZip
// setting. Asked anew each time and kept nowhere, so that a scan running
// with the settings of its start cannot answer for the settings of now.
bool IsUnarchiverUsable(ArchiverKind kind, const ProgramOptions& options = Options());
// Whether the packet can be unpacked; `kind` gets its archiver either way.
bool PacketArchiver(const std::string& packetPath, ArchiverKind& kind,
                    const ProgramOptions& options = Options());

// The command that extracts Control.Dat alone into `targetDirectory`.
std::optional<ProgramCommand> ControlDatCommand(ArchiverKind kind, const std::string& packetPath,
                                                const std::string& targetDirectory,
                                                const ProgramOptions& options = Options());
// The command that extracts the whole packet into `targetDirectory`.
std::optional<ProgramCommand> UnpackCommand(ArchiverKind kind, const std::string& inboundDirectory,
                                            const std::string& packetFileName,
                                            const std::string& targetDirectory,
                                            const ProgramOptions& options = Options());

// The path of a file of the inbound directory as handed to an archiver: an
// empty inbound path is the current directory, and a path never starts
// with "-", so that it cannot pass for an option.
std::string PacketPath(const std::string& inboundDirectory, const std::string& fileName);

enum class RunOutcome {
  NotStarted,  // the program could not be started
  Ended,       // it ended by itself; its exit code is not judged
  Cut,         // killed: out of time, or the reader is stopping
  OverLimit,   // killed, or ended, with more in the target than `limits` allow
  Refused,     // tavro-unzip ended refusing the packet (see UnzipRefusal), or the
               // program left a link leading outside the target (LinkOutside)
};
constexpr int kNoTimeLimit = -1;
// How the program of a run ended, for a message that says so.
struct ProgramEnd {
  int exitCode = -1;   // -1 when it was killed or did not start
  int signal = 0;      // the signal that ended it (the reader's own kill included)
  int startError = 0;  // the system's reason when it could not be started
};
// Runs the command quietly in the current directory and waits for it. With
// `limits`, what is below `targetDirectory` is measured every
// kWatchMilliseconds while it runs and once it has ended. What it left in
// `targetDirectory` keeps no symbolic links. With `refusal`, a Refused
// outcome says there why; with `end`, how the program ended. With `room`,
// the program and what it starts may change files in the room only, and
// keep their temporary files there.
constexpr int kWatchMilliseconds = 50;
RunOutcome RunArchiver(const ProgramCommand& command, const std::string& targetDirectory,
                       int timeLimitMilliseconds, const StopSignal* stop,
                       const UnpackLimits* limits = nullptr, PacketVerdict* refusal = nullptr,
                       ProgramEnd* end = nullptr, const UnpackRoom* room = nullptr);

}  // namespace tavro
