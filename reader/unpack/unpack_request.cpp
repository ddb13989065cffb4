#include "reader/unpack/unpack_request.h"

#include "reader/files/control_file.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/workers.h"

namespace tavro {

bool StartUnpack(const UnpackRequest& request, UnpackReport report) {
  const ProgramOptions options = Options();
  const bool started = StartWorker([request, options, report](const StopSignal& stop) {
    const UnpackOutcome outcome = Unpack(request, options, stop);
    if (report) report(outcome);
  });
  // The BBS list counts unpacks in progress; this one must end too.
  if (!started && report) report(UnpackOutcome{request.bbsId, kUnpackFailed});
  return started;
}

UnpackOutcome Unpack(const UnpackRequest& request, const ProgramOptions& options,
                     const StopSignal& stop, const UnpackLimits& limits) {
  UnpackOutcome outcome{request.bbsId, kUnpackFailed};
  // Both names come from packet tags; neither may leave its directory.
  const std::string& file = request.fileName;
  if (!IsPlainBbsId(request.bbsId) || file.empty() || file.find('/') != std::string::npos ||
      file == "." || file == "..") {
    return outcome;
  }
  const std::string directory = ShortBbsId(request.bbsId);
  // Judged before the directory is emptied, so that a refused packet costs
  // the messages already there nothing.
  const UnpackLimits fitted = WithinFreeSpace(limits, ".");
  if (request.kind == kArchiverZip) {
    outcome.refusal = CheckZipPacket(PacketPath(options.inboundPath, file), fitted);
    if (outcome.refusal != PacketCheck::Fits) return outcome;
  }
  if (!PrepareDirectory(directory)) return outcome;
  const std::string target = ResolveName(directory);
  const auto command = UnpackCommand(request.kind, options.inboundPath, file, target, options);
  const RunOutcome run =
      command ? RunArchiver(*command, target, kNoTimeLimit, &stop, &fitted, &outcome.refusal)
              : RunOutcome::NotStarted;
  if (run == RunOutcome::Ended) {
    outcome.code = 0;
    return outcome;
  }
  if (run == RunOutcome::OverLimit) outcome.refusal = CheckTree(target, fitted);
  RemoveTree(target);
  return outcome;
}

}  // namespace tavro
