// Unpacking one packet into its BBS directory, on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/unpack_limits.h"

namespace tavro {

struct UnpackRequest {
  std::string bbsId;     // names the BBS directory
  std::string fileName;  // the packet in the inbound directory
  std::uint16_t kind = 0;
};

// The unpack-done message's payload: code 0 when the unarchiver has run,
// kUnpackFailed when the packet was refused, the BBS directory could not be
// prepared, or the unarchiver could not run to its end within the limits.
constexpr std::uint16_t kUnpackFailed = 0xFFFE;
struct UnpackOutcome {
  std::string bbsId;
  std::uint16_t code = 0;
  // With kUnpackFailed: what about the packet was refused; Fits when the
  // packet was not to blame (the request, the directory, the unarchiver).
  PacketCheck refusal = PacketCheck::Fits;
};
// Called once per request: on the unpack thread, or on the caller's when
// that thread cannot be started.
using UnpackReport = std::function<void(const UnpackOutcome&)>;

// Empties (or creates) the BBS directory and runs the unarchiver on the
// whole packet, with the settings as they are now. False (after reporting
// the failure) when the thread cannot be started.
bool StartUnpack(const UnpackRequest& request, UnpackReport report);

// What the unpack thread does. A ZIP packet whose central directory is
// unreadable, names a file outside the BBS directory or goes past the
// limits (or the free space) is refused before the BBS directory is
// touched; any unarchiver is killed once what it wrote goes past them. An
// unpack that fails after the directory was emptied removes it with all
// that the unarchiver left.
UnpackOutcome Unpack(const UnpackRequest& request, const ProgramOptions& options,
                     const StopSignal& stop, const UnpackLimits& limits = kPacketLimits);

}  // namespace tavro
