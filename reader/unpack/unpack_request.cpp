#include "reader/unpack/unpack_request.h"

#include <cerrno>

#include "reader/files/control_file.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/packet_staging.h"
#include "reader/unpack/unpack_room.h"
#include "reader/unpack/workers.h"

namespace tavro {

bool StartUnpack(const UnpackRequest& request, const UnpackReport& report) {
  const ProgramOptions options = Options();
  // Claimed here, before the packet dialog closes and discards it.
  const bool staged = ClaimStaging(request, options);
  const bool started = StartWorker([request, options, report, staged](const StopSignal& stop) {
    const UnpackOutcome outcome = Unpack(request, options, stop);
    if (staged) ReleaseStagingClaim();
    if (report) report(outcome);
  });
  if (!started && staged) ReleaseStagingClaim();
  // The BBS list counts unpacks in progress; this one must end too.
  if (!started && report) {
    UnpackOutcome outcome;
    outcome.bbsId = request.bbsId;
    outcome.code = kUnpackFailed;
    outcome.failure = UnpackFailure::NoThread;
    outcome.fileName = request.fileName;
    report(outcome);
  }
  return started;
}

UnpackOutcome Unpack(const UnpackRequest& request, const ProgramOptions& options,
                     const StopSignal& stop, const UnpackLimits& limits) {
  return UnpackInto(request, options, stop, limits, ShortBbsId(request.bbsId), true);
}

UnpackOutcome UnpackInto(const UnpackRequest& request, const ProgramOptions& options,
                         const StopSignal& stop, const UnpackLimits& limits,
                         const std::string& directory, bool mayTakeStaging) {
  UnpackOutcome outcome;
  outcome.bbsId = request.bbsId;
  outcome.code = kUnpackFailed;
  outcome.fileName = request.fileName;
  const auto fail = [&outcome](UnpackFailure failure) {
    outcome.failure = failure;
    return outcome;
  };
  // Both names come from packet tags; neither may leave its directory.
  const std::string& file = request.fileName;
  if (!IsPlainBbsId(request.bbsId) || file.empty() || file.find('/') != std::string::npos ||
      file == "." || file == "..") {
    return fail(UnpackFailure::BadRequest);
  }
  // Judged before the directory is emptied, so that a refused packet costs
  // the messages already there nothing.
  const UnpackLimits fitted = WithinFreeSpace(limits, ".");
  if (request.kind == ArchiverKind::Zip) {
    outcome.refusal = CheckZipPacket(PacketPath(options.inboundPath, file), fitted);
    if (outcome.refusal.check != PacketCheck::Fits) return fail(UnpackFailure::PacketRefused);
  }
  // Named as it is, or will be once made; asked before the directory is
  // emptied, so that a packet nothing unpacks costs no messages either.
  const std::string target = ResolveName(directory);
  if (!UnpackCommand(request.kind, options.inboundPath, file, target, options)) {
    return fail(UnpackFailure::NoUnarchiver);
  }
  if (mayTakeStaging && TakeStaging(request, options, directory)) {
    outcome.code = 0;
    return outcome;
  }
  // A stop that ended the staging must not cost the messages there now.
  if (stop.Raised()) return fail(UnpackFailure::Stopped);
  if (!PrepareDirectory(directory)) {
    outcome.error = errno;
    return fail(UnpackFailure::DirectoryNotReady);
  }
  // The unarchiver writes in a room of its own, where what it writes beside
  // the directory is seen.
  UnpackRoom room(target);
  if (!room.Entered()) {
    outcome.error = errno;
    RemoveTree(target);
    return fail(UnpackFailure::DirectoryNotReady);
  }
  const auto command =
      UnpackCommand(request.kind, options.inboundPath, file, room.Target(), options);
  // tavro-unzip's refusal says what it found, not how much: the sizes and
  // counts stay 0.
  outcome.refusal = PacketVerdict{};
  RunOutcome run = RunArchiver(*command, room.Target(), kNoTimeLimit, &stop, &fitted,
                               &outcome.refusal, &outcome.end, &room);
  if (run == RunOutcome::OverLimit) outcome.refusal = CheckTree(room.Target(), fitted);
  // Written outside weighs more than any other finding.
  const std::vector<std::string> escapes = room.RemoveEscapes();
  if (!escapes.empty()) {
    run = RunOutcome::Refused;
    outcome.refusal = PacketVerdict{PacketCheck::WroteOutside, 0, 0, escapes.front()};
  }
  if (!room.Leave()) {
    outcome.error = errno;
    return fail(UnpackFailure::DirectoryNotReady);
  }
  UnpackFailure failure = UnpackFailure::None;
  switch (run) {
    case RunOutcome::Ended:
      // What the reader cannot load would leave the BBS list without a word.
      if (FileExists(JoinPath(target, "Control.Dat"))) {
        outcome.code = 0;
        return outcome;
      }
      failure = UnpackFailure::NoControlFile;
      break;
    case RunOutcome::NotStarted:
      failure = UnpackFailure::NotStarted;
      break;
    case RunOutcome::Cut:
      failure = UnpackFailure::Stopped;
      break;
    case RunOutcome::OverLimit:
    case RunOutcome::Refused:
      failure = UnpackFailure::PacketRefused;
      break;
  }
  RemoveTree(target);
  return fail(failure);
}

}  // namespace tavro
