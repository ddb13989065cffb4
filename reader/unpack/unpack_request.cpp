#include "reader/unpack/unpack_request.h"

#include "reader/files/control_file.h"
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
                     const StopSignal& stop) {
  UnpackOutcome outcome{request.bbsId, kUnpackFailed};
  // Both names come from packet tags; neither may leave its directory.
  const std::string& file = request.fileName;
  if (!IsPlainBbsId(request.bbsId) || file.empty() || file.find('/') != std::string::npos ||
      file == "." || file == "..") {
    return outcome;
  }
  const std::string directory = ShortBbsId(request.bbsId);
  if (!PrepareDirectory(directory)) return outcome;
  const auto command =
      UnpackCommand(request.kind, options.inboundPath, file, ResolveName(directory), options);
  if (command && RunArchiver(*command, ResolveName(directory), kNoTimeLimit, &stop) ==
                     RunOutcome::Ended) {
    outcome.code = 0;
  }
  return outcome;
}

}  // namespace tavro
