// Unpacking a packet ahead of the user's Unpack: while the packet dialog
// shows a packet selected, it is unpacked into a staging directory of the
// home, so that Unpack only empties the BBS directory and moves the files
// into it. One packet is staged at a time; a staging nobody takes is
// removed, and one left by a reader that ended without is removed at the
// next start. A staging that failed is never used: Unpack then runs as it
// always does, with its checks and refusals.
#pragma once

#include <string>

#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/unpack_request.h"

namespace tavro {

// Starts staging the packet on a thread of its own; the staging of any
// other packet is stopped and removed first. A packet staged (or being
// staged) already, unchanged, is left as it is. False when the thread
// cannot be started or an unpack has claimed the staging.
bool StartStaging(const UnpackRequest& request, const ProgramOptions& options = Options(),
                  const UnpackLimits& limits = kPacketLimits);

// Stops the staging and removes what it wrote, unless an unpack has claimed
// it.
void DiscardStaging();

// On the thread that starts an unpack: whether the staging is of this very
// packet (the file unchanged since, the same unarchiver command); if so it
// is the unpack's from now on, and no packet dialog discards it.
bool ClaimStaging(const UnpackRequest& request, const ProgramOptions& options);
// On the unpack thread, once the unpack's own checks have passed: waits for
// a claimed staging of the request to end. When it unpacked the packet,
// the BBS directory `directory` is emptied (or created) and the staged
// files are moved into it: true. False when there is none, it failed, or
// the move did not complete; the staging is gone either way.
bool TakeStaging(const UnpackRequest& request, const ProgramOptions& options,
                 const std::string& directory);
// After an unpack: a claimed staging it did not take is removed.
void ReleaseStagingClaim();

// At start-up: removes a staging directory that an earlier run left.
void RemoveLeftoverStaging();

}  // namespace tavro
