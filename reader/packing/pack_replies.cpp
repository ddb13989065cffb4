#include "reader/packing/pack_replies.h"

#include <limits.h>
#include <unistd.h>

#include "reader/files/control_file.h"
#include "reader/files/message_base.h"
#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/packing/pack_commands.h"
#include "reader/packing/packet_target.h"
#include "reader/packing/reply_summary.h"
#include "reader/packing/zip_directory.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/workers.h"

namespace tavro {
namespace {

constexpr const char* kAsideSuffix = ".old";
constexpr int kAsideNames = 100;
// The reply file of the existing packet, kept in the work directory while
// the merged copy is written.
constexpr const char* kMergedName = "merged.old";

// The archiver runs in the work directory, so the paths it is given must
// not depend on the reader's own.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return std::string();
  return JoinPath(buffer, path);
}

// The BBS's work directory, emptied first and removed with what it holds.
class WorkDirectory {
 public:
  explicit WorkDirectory(std::string path)
      : path_(std::move(path)), ready_(PrepareDirectory(path_)) {}
  ~WorkDirectory() {
    if (ready_) RemoveBbsDirectory(path_);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  bool Ready() const { return ready_; }
  std::string File(const std::string& name) const { return JoinPath(path_, name); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool ready_;
};

// A name beside the packet that nothing has; empty when none is free.
std::string AsideName(const std::string& packet) {
  for (int i = 0; i < kAsideNames; ++i) {
    const std::string name = packet + kAsideSuffix + (i == 0 ? "" : std::to_string(i));
    if (!FileExists(name) && !DirectoryExists(name)) return name;
  }
  return std::string();
}

// The replies of the existing packet after those of the reply file, as the
// staged copy. The packet is only read.
bool StageMerged(const std::string& packet, const WorkDirectory& work, const std::string& reply,
                 const std::string& staged, const std::string& bbsId,
                 const ProgramOptions& options, const StopSignal& stop) {
  const std::uint16_t kind = DetectArchiver(packet);
  if (kind > kArchiverArc) return false;
  const auto slash = packet.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : packet.substr(0, slash + 1);
  const auto command =
      UnpackCommand(kind, directory, packet.substr(slash + 1), work.Path(), options);
  if (!command || RunArchiver(*command, work.Path(), kNoTimeLimit, &stop) != RunOutcome::Ended) {
    return false;
  }
  const std::string old = ResolveName(work.File(ReplyFileName(bbsId)));
  const std::string kept = work.File(kMergedName);
  return FileExists(old) && MoveFile(old, kept) && StageReplyFile(reply, kept, staged);
}

bool PacketIsSound(const std::string& packet, std::uint16_t kind, const std::string& name,
                   std::uint64_t size) {
  return FileExists(packet) && DetectArchiver(packet) == kind &&
         (kind != kArchiverZip || ZipHoldsFile(packet, name, size));
}

}  // namespace

PackOutcome PackReplies(const PackRequest& request, const ProgramOptions& options,
                        const StopSignal& stop) {
  PackOutcome outcome{request.bbsId, PackResult::NoReplies, 0};
  const auto finish = [&outcome](PackResult result) {
    outcome.result = result;
    return outcome;
  };
  // Only a plain id ever named a BBS directory, so only it has replies.
  if (!IsPlainBbsId(request.bbsId)) return outcome;
  const std::string directory = ResolveName(request.directory);
  const std::string reply = ReplyFilePath(directory, request.bbsId);
  const auto replySize = FileSize(reply);
  if (!replySize || *replySize <= kBlockSize) return outcome;

  const std::string packet = ReplyPacketPath(request.outboundPath, request.bbsId);
  const std::string name = ReplyFileName(request.bbsId);
  auto command = PackCommand(request.kind, Absolute(packet), name, options);
  if (!command) return finish(PackResult::ArchiverMissing);
  command->path = Absolute(command->path);

  const WorkDirectory work(JoinPath(directory, kWorkDirectory));
  const std::string staged = work.File(name);
  const bool exists = FileExists(packet);
  const std::string original = ResolveName(packet);  // an existing packet's own spelling
  if (!work.Ready()) return finish(PackResult::StagingFailed);
  if (exists && request.append) {
    if (!StageMerged(original, work, reply, staged, request.bbsId, options, stop)) {
      return finish(PackResult::MergeFailed);
    }
  } else if (!StageReplyFile(reply, std::string(), staged)) {
    return finish(PackResult::StagingFailed);
  }
  const auto stagedSize = FileSize(staged);
  const std::string summary = BuildReplySummary(staged);

  const std::string aside = exists ? AsideName(original) : std::string();
  if (exists && (aside.empty() || !MoveFile(original, aside))) {
    return finish(PackResult::PacketNotMovable);
  }
  // From here on a failure takes away whatever the archiver left and puts
  // the old packet back.
  const auto undo = [&](PackResult result) {
    DeleteFile(packet);
    if (exists) MoveFile(aside, original);
    return finish(result);
  };

  SpawnOptions spawn;
  spawn.workingDirectory = work.Path();
  spawn.quiet = true;  // nobody answers an archiver's questions
  Child child = Child::Start(command->path, command->arguments, spawn);
  if (!child.Started()) return undo(PackResult::ArchiverNotStarted);
  if (child.Wait(kNoTimeLimit, &stop) != WaitResult::Ended) {
    child.Kill();
    return undo(PackResult::ArchiverFailed);
  }
  if (child.ExitCode() != 0) return undo(PackResult::ArchiverFailed);
  if (!stagedSize || FileExists(staged) ||
      !PacketIsSound(packet, request.kind, name, *stagedSize)) {
    return undo(PackResult::PacketNotMade);
  }

  // The index waits in the work directory until the reply file is gone, so
  // that the two never part.
  const std::string index = ResolveName(JoinPath(directory, IndexFileName(kRepliesSelector)));
  const std::string indexKept = work.File(IndexFileName(kRepliesSelector));
  const bool indexed = FileExists(index);
  if (indexed && !MoveFile(index, indexKept)) return undo(PackResult::RepliesKept);
  if (!DeleteFile(reply) && FileExists(reply)) {
    if (indexed) MoveFile(indexKept, index);
    return undo(PackResult::RepliesKept);
  }
  if (exists) DeleteFile(aside);
  // An empty summary also clears what a side file may still say about an
  // older packet of this name.
  SetTag(packet, kTagReplySummary, 0, summary);
  outcome.replies = summary.size() / kSummaryEntrySize;
  return finish(PackResult::Packed);
}

bool StartPacking(const PackRequest& request, PackReport report) {
  const ProgramOptions options = Options();
  const bool started = StartWorker([request, options, report](const StopSignal& stop) {
    const PackOutcome outcome = PackReplies(request, options, stop);
    if (report) report(outcome);
  });
  if (!started && report) report(PackOutcome{request.bbsId, PackResult::ArchiverNotStarted, 0});
  return started;
}

}  // namespace tavro
