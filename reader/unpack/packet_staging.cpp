#include "reader/unpack/packet_staging.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/workers.h"

namespace tavro {
namespace {

// As it is spelt in the home, whatever its case.
std::string StagingPath() { return ResolveName(kStagingDirectory); }

enum class StageState { Waiting, Running, Staged, Failed };

// What the staging directory holds, or is about to: the packet as it was
// when its staging started, and the command that unpacks it.
struct Stage {
  std::uint64_t generation = 0;
  UnpackRequest request;
  std::optional<FileVersion> version;
  std::optional<ProgramCommand> command;
  std::shared_ptr<StopSignal> stop;
  StageState state = StageState::Waiting;
  bool claimed = false;
};

bool SameCommand(const std::optional<ProgramCommand>& a, const std::optional<ProgramCommand>& b) {
  if (!a || !b) return !a && !b;
  return a->path == b->path && a->arguments == b->arguments;
}

bool SameVersion(const std::optional<FileVersion>& a, const std::optional<FileVersion>& b) {
  return a && b && *a == *b;
}

// Staging threads may outlive every window, so the record is never
// destroyed.
class Staging {
 public:
  static Staging& Instance() {
    static auto* staging = new Staging;
    return *staging;
  }

  bool Start(const UnpackRequest& request, const ProgramOptions& options,
             const UnpackLimits& limits) {
    Stage next = Describe(request, options);
    if (!next.version || !next.command) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_) {
      if (current_->claimed) return false;
      if (current_->state != StageState::Failed && Matches(*current_, next)) return true;
      // The next thread empties the directory before it writes.
      current_->stop->Raise();
    }
    next.generation = ++generations_;
    next.stop = std::make_shared<StopSignal>();
    current_ = next;
    lock.unlock();
    const std::uint64_t generation = next.generation;
    const bool started = StartWorker(
        [this, generation, request, options, limits](const StopSignal& stop) {
          Run(generation, request, options, limits, stop);
        },
        next.stop);
    if (started) return true;
    lock.lock();
    if (current_ && current_->generation == generation) current_.reset();
    // What an earlier staging left has no thread to remove it.
    if (!busy_) RemoveTree(StagingPath());
    return false;
  }

  void Discard(bool claimed) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!current_ || current_->claimed != claimed) return;
    Drop(lock);
  }

  bool Claim(const UnpackRequest& request, const ProgramOptions& options) {
    const Stage wanted = Describe(request, options);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_ || current_->claimed || current_->state == StageState::Failed ||
        !Matches(*current_, wanted)) {
      return false;
    }
    current_->claimed = true;
    return true;
  }

  bool Take(const UnpackRequest& request, const ProgramOptions& options,
            const std::string& directory) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!current_ || !current_->claimed || !SameRequest(current_->request, request)) return false;
    const std::uint64_t generation = current_->generation;
    changed_.wait(lock, [this, generation] {
      return !current_ || current_->generation != generation ||
             current_->state == StageState::Staged || current_->state == StageState::Failed;
    });
    if (!current_ || current_->generation != generation) return false;
    // The packet may have been replaced while it was staged.
    const bool staged =
        current_->state == StageState::Staged &&
        SameVersion(current_->version,
                    FileVersionOf(PacketPath(options.inboundPath, request.fileName)));
    if (!staged) {
      Drop(lock);
      return false;
    }
    current_.reset();
    busy_ = true;
    lock.unlock();
    // An emptied directory is replaced by the staging in one rename; one
    // that keeps subdirectories (never the unarchiver's to remove) takes
    // the staged files one by one.
    const std::string target = ResolveName(directory);
    const bool moved = PrepareDirectory(directory) &&
                       (MoveFile(StagingPath(), target) || MoveTreeInto(StagingPath(), target)) &&
                       FileExists(JoinPath(target, "Control.Dat"));
    RemoveTree(StagingPath());
    lock.lock();
    busy_ = false;
    changed_.notify_all();
    return moved;
  }

 private:
  static bool SameRequest(const UnpackRequest& a, const UnpackRequest& b) {
    return a.bbsId == b.bbsId && a.fileName == b.fileName && a.kind == b.kind;
  }

  static bool Matches(const Stage& stage, const Stage& wanted) {
    return SameRequest(stage.request, wanted.request) &&
           SameVersion(stage.version, wanted.version) && SameCommand(stage.command, wanted.command);
  }

  static Stage Describe(const UnpackRequest& request, const ProgramOptions& options) {
    Stage stage;
    stage.request = request;
    stage.version = FileVersionOf(PacketPath(options.inboundPath, request.fileName));
    stage.command = UnpackCommand(request.kind, options.inboundPath, request.fileName,
                                  kStagingDirectory, options);
    return stage;
  }

  // Forgets the staging, with `lock` held: its thread, if one runs, stops
  // and removes what it wrote; a finished one is removed here.
  void Drop(std::unique_lock<std::mutex>& lock) {
    current_->stop->Raise();
    const bool finished = current_->state == StageState::Staged && !busy_;
    current_.reset();
    changed_.notify_all();
    if (!finished) return;
    busy_ = true;
    lock.unlock();
    RemoveTree(StagingPath());
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }

  void Run(std::uint64_t generation, const UnpackRequest& request, const ProgramOptions& options,
           const UnpackLimits& limits, const StopSignal& stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One staging directory: the thread of the staging before waits to end.
    changed_.wait(lock, [this] { return !busy_; });
    if (!current_ || current_->generation != generation) return;
    busy_ = true;
    current_->state = StageState::Running;
    lock.unlock();
    RemoveTree(StagingPath());
    const UnpackOutcome outcome =
        UnpackInto(request, options, stop, limits, kStagingDirectory, false);
    lock.lock();
    const bool wanted = current_ && current_->generation == generation;
    if (wanted && outcome.code == 0) {
      current_->state = StageState::Staged;
    } else {
      if (wanted) current_->state = StageState::Failed;
      lock.unlock();
      RemoveTree(StagingPath());
      lock.lock();
    }
    busy_ = false;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Stage> current_;
  bool busy_ = false;  // a thread writes, moves or removes the staging directory
  std::uint64_t generations_ = 0;
};

}  // namespace

bool StartStaging(const UnpackRequest& request, const ProgramOptions& options,
                  const UnpackLimits& limits) {
  return Staging::Instance().Start(request, options, limits);
}

void DiscardStaging() { Staging::Instance().Discard(false); }

bool ClaimStaging(const UnpackRequest& request, const ProgramOptions& options) {
  return Staging::Instance().Claim(request, options);
}

bool TakeStaging(const UnpackRequest& request, const ProgramOptions& options,
                 const std::string& directory) {
  return Staging::Instance().Take(request, options, directory);
}

void ReleaseStagingClaim() { Staging::Instance().Discard(true); }

void RemoveLeftoverStaging() { RemoveTree(StagingPath()); }

}  // namespace tavro
