// Unpacking one packet into its BBS directory, on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/unpack_limits.h"

namespace tavro {

struct UnpackRequest {
  std::string bbsId;     // names the BBS directory
  std::string fileName;  // the packet in the inbound directory
  ArchiverKind kind = ArchiverKind::Zip;
};

// The unpack-done message's payload: code 0 when the unarchiver has run,
// kUnpackFailed when the packet was refused, the BBS directory could not be
// prepared, or the unarchiver could not run to its end within the limits.
constexpr std::uint16_t kUnpackFailed = 0xFFFE;
// Why an unpack failed.
enum class UnpackFailure {
  None,
  NoThread,           // the unpack thread could not be started
  BadRequest,         // the BBS id or the file name may not name a file
  PacketRefused,      // by its directory, or by what the unarchiver wrote: `refusal`
  DirectoryNotReady,  // the BBS directory cannot be made or emptied: `error`
  NoUnarchiver,       // no program is set up for the packet's kind
  NotStarted,         // the unarchiver could not be started: `end.startError`
  Stopped,            // the reader is stopping: the unarchiver was killed
  NoControlFile,      // the unarchiver ended (`end`) and left no Control.Dat
};
struct UnpackOutcome {
  std::string bbsId;
  std::uint16_t code = 0;
  UnpackFailure failure = UnpackFailure::None;
  // With PacketRefused: what about the packet was refused, and what was
  // found; Fits when the packet was not to blame.
  PacketVerdict refusal;
  std::string fileName;  // the packet, in the inbound directory
  int error = 0;         // DirectoryNotReady: the system's reason
  ProgramEnd end;        // how the unarchiver ended, once it was started
};
// Called once per request: on the unpack thread, or on the caller's when
// that thread cannot be started.
using UnpackReport = std::function<void(const UnpackOutcome&)>;

// Empties (or creates) the BBS directory and runs the unarchiver on the
// whole packet, with the settings as they are now. False (after reporting
// the failure) when the thread cannot be started.
bool StartUnpack(const UnpackRequest& request, const UnpackReport& report);

// What the unpack thread does. A ZIP packet whose central directory is
// unreadable, names a file outside the BBS directory or goes past the
// limits (or the free space) is refused before the BBS directory is
// touched; any unarchiver is killed once what it wrote goes past them. An
// unpack that fails after the directory was emptied removes it with all
// that the unarchiver left, as does one whose unarchiver ended without
// leaving a Control.Dat. A kind that no program unpacks fails before the
// directory is touched. The unarchiver writes in an UnpackRoom: a name it
// wrote beside the BBS directory, or a link it left that leads outside,
// refuses the packet (WroteOutside, LinkOutside) and is removed.
// A staging of the packet that StartUnpack claimed is taken instead of
// running the unarchiver, once the same checks have passed.
UnpackOutcome Unpack(const UnpackRequest& request, const ProgramOptions& options,
                     const StopSignal& stop, const UnpackLimits& limits = kPacketLimits);
// Unpack into `directory` instead of the BBS directory, taking a staging
// only when `mayTakeStaging`: the staging's own unpack.
UnpackOutcome UnpackInto(const UnpackRequest& request, const ProgramOptions& options,
                         const StopSignal& stop, const UnpackLimits& limits,
                         const std::string& directory, bool mayTakeStaging);

}  // namespace tavro
