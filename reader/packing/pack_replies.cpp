#include "reader/packing/pack_replies.h"

#include <sys/stat.h>

#include <limits.h>
#include <unistd.h>

#include "reader/files/control_file.h"
#include "reader/files/headers_dat.h"
#include "reader/files/index_files.h"
#include "reader/files/message_text_source.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/files/tags.h"
#include "reader/packing/pack_commands.h"
#include "reader/packing/packet_target.h"
#include "reader/packing/reply_summary.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/workers.h"
#include "reader/unpack/zip_directory.h"

namespace tavro {
namespace {

// The new packet is made beside the old one and renamed over it at last:
// "DEMO1.RE$" beside "DEMO1.REP" (some archivers take DOS names only).
std::string FreshPacketPath(const std::string& packet) {
  return packet.substr(0, packet.size() - 1) + '$';
}
// The reply file of the existing packet, kept in the work directory while
// the merged copy is written.
constexpr const char* kMergedName = "merged.old";
// Bounds on a merged packet's HEADERS.DAT: the sections of a reply file's
// 65535 replies, far beyond any.
constexpr std::size_t kMaxHeadersDatInPacket = 64u << 20;
constexpr std::size_t kMaxHeadersDatSections = 65535;

// The archiver runs in the work directory, so the paths it is given must
// not depend on the reader's own.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return std::string();
  return JoinPath(buffer, path);
}

// The BBS's work directory, emptied first and removed with all it holds (an
// old packet may bring directories), unless it is kept for the next start
// to finish a packing (see below).
class WorkDirectory {
 public:
  explicit WorkDirectory(std::string path)
      : path_(std::move(path)), ready_(PrepareDirectory(path_)) {}
  ~WorkDirectory() {
    if (ready_ && !kept_) RemoveTree(path_);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  bool Ready() const { return ready_; }
  std::string File(const std::string& name) const { return JoinPath(path_, name); }
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool ready_;
  bool kept_ = false;
};

// The replies of the existing packet after those of the reply file, as the
// staged copy. The packet is only read, and unpacked within the limits of
// a packet from elsewhere: the file in the outbound directory may be
// anyone's by now.
bool StageMerged(const std::string& packet, const WorkDirectory& work, const std::string& reply,
                 const std::string& staged, const std::string& bbsId, const ProgramOptions& options,
                 const StopSignal& stop) {
  const ArchiverKind kind = DetectArchiver(packet);
  if (kind > ArchiverKind::Arc) return false;
  const UnpackLimits limits = WithinFreeSpace(kPacketLimits, work.Path());
  if (kind == ArchiverKind::Zip && CheckZipPacket(packet, limits).check != PacketCheck::Fits)
    return false;
  const auto slash = packet.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : packet.substr(0, slash + 1);
  const auto command =
      UnpackCommand(kind, directory, packet.substr(slash + 1), work.Path(), options);
  if (!command ||
      RunArchiver(*command, work.Path(), kNoTimeLimit, &stop, &limits) != RunOutcome::Ended) {
    return false;
  }
  const std::string old = ResolveName(work.File(ReplyFileName(bbsId)));
  const std::string kept = work.File(kMergedName);
  return FileExists(old) && MoveFile(old, kept) && StageReplyFile(reply, kept, staged);
}

// HEADERS.DAT of the new packet, "" when none of its replies has a
// section: the sections of the BBS's replies, named by where each header
// starts in the staged reply file, which begins with the BBS's reply file
// (`replySize` bytes); then those of a merged packet's own HEADERS.DAT in
// the work directory, whose replies follow there without their id block.
std::string PacketHeadersDat(const std::string& directory, const std::string& staged,
                             std::uint64_t replySize, const WorkDirectory& work, bool merged) {
  std::string text;
  const std::map<std::uint64_t, ReplySection> sections = ReadReplySections(directory);
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  if (!sections.empty() && index) {
    MessageTextSource replies(staged);
    std::string reply;
    for (std::uint16_t position = 0; position < IndexCount(*index); ++position) {
      const std::optional<StoredMessage> stored = replies.Read((*index)[position].block);
      if (!stored) continue;
      reply.assign(reinterpret_cast<const char*>(stored->header.bytes), kBlockSize);
      reply.append(stored->text);
      const auto found = sections.find(ReplyKey(reply));
      if (found == sections.end()) continue;
      text +=
          HeadersDatSection(std::uint64_t((*index)[position].block) * kBlockSize, found->second);
    }
  }
  const std::string old = ResolveName(work.File(kHeadersDatName));
  const auto oldSize = FileSize(work.File(kMergedName));
  if (merged && FileExists(old) && oldSize) {
    const std::optional<std::string> bytes = ReadWholeFile(old, kMaxHeadersDatInPacket);
    const HeadersDat older =
        ParseHeadersDat(bytes.value_or(std::string()), *oldSize, kMaxHeadersDatSections);
    for (const HeadersDatEntry& entry : older.Entries()) {
      text += HeadersDatSection(replySize + entry.headerOffset - kBlockSize, SectionOfEntry(entry));
    }
  }
  return text;
}

bool PacketIsSound(const std::string& packet, ArchiverKind kind, const std::string& name,
                   std::uint64_t size) {
  return FileExists(packet) && DetectArchiver(packet) == kind &&
         (kind != ArchiverKind::Zip || ZipHoldsFile(packet, name, size));
}

// The packet holds the user's mail: it is the user's alone, whatever modes
// the archiver gave it (best effort: some file systems keep no modes).
bool SealPacket(const std::string& path) {
  File file = File::Open(path, OpenMode::Read);
  if (file) fchmod(file.Descriptor(), S_IRUSR | S_IWUSR);
  return file && file.Sync();
}

// The mark that the new packet holds the replies: Replies.NDX moved into the
// work directory, or an empty file of that name when there was none. While
// it is there, a packing a crash cut off is finished at the next start;
// without it, it is undone.
bool Commit(const std::string& index, bool indexed, const std::string& mark) {
  if (indexed) return MoveFile(index, mark);
  File created = File::Open(mark, OpenMode::CreateNew);
  return static_cast<bool>(created);
}

bool Uncommit(const std::string& index, bool indexed, const std::string& mark) {
  return indexed ? MoveFile(mark, index) : DeleteFile(mark);
}

// A packet begun but never committed goes, and with it the summary tagged
// on it, which a side file would keep after the packet had gone.
bool DiscardFreshPacket(const std::string& fresh) {
  if (!FileExists(fresh)) return true;
  SetTag(fresh, kTagReplySummary, 0, std::string());
  return DeleteFile(fresh);
}

}  // namespace

PackOutcome PackReplies(const PackRequest& request, const ProgramOptions& options,
                        const StopSignal& stop) {
  PackOutcome outcome;
  outcome.bbsId = request.bbsId;
  const auto finish = [&outcome](PackResult result) {
    outcome.result = result;
    return outcome;
  };
  // A failure on a file: named with the system's reason, taken now.
  const auto failOn = [&outcome, &finish](PackResult result, const std::string& path) {
    outcome.problem = FileError{path, errno};
    return finish(result);
  };
  // Only a plain id ever named a BBS directory, so only it has replies.
  if (!IsPlainBbsId(request.bbsId)) return outcome;
  const std::string directory = ResolveName(request.directory);
  const std::string reply = ReplyFilePath(directory, request.bbsId);
  const auto replySize = FileSize(reply);
  if (!replySize || *replySize <= kBlockSize) return outcome;
  const auto indexSize =
      FileSize(ResolveName(JoinPath(directory, IndexFileName(kRepliesSelector))));

  const std::string packet = ReplyPacketPath(request.outboundPath, request.bbsId);
  const std::string fresh = FreshPacketPath(packet);
  outcome.packet = packet;
  const std::string name = ReplyFileName(request.bbsId);
  auto command = PackCommand(request.kind, Absolute(fresh), name, options);
  if (!command) return finish(PackResult::ArchiverMissing);
  command->path = Absolute(command->path);

  // A packing cut off after its mark waits for the start to finish it;
  // emptying its work directory would lose the index kept there.
  const std::string workPath = JoinPath(directory, kWorkDirectory);
  if (FileExists(JoinPath(workPath, IndexFileName(kRepliesSelector)))) {
    return finish(PackResult::StagingFailed);
  }
  WorkDirectory work(workPath);
  const std::string staged = work.File(name);
  const bool exists = FileExists(packet);
  const std::string original = ResolveName(packet);  // an existing packet's own spelling
  if (!work.Ready()) return finish(PackResult::StagingFailed);
  // Info-ZIP writes its temporary archive beside the packet unless told
  // otherwise; killed with the reader, it would leave that in the outbound
  // directory. In the work directory the start's recovery takes it away.
  if (request.kind == ArchiverKind::Zip &&
      command->path.compare(command->path.find_last_of('/') + 1, std::string::npos, "zip") == 0) {
    command->arguments.insert(command->arguments.begin() + 1, {"-b", Absolute(work.Path())});
  }
  DiscardFreshPacket(fresh);  // half made by a run a crash cut off: an archiver would add to it
  {
    // An outbound directory that cannot take the new packet (missing, no
    // directory, not writable, full) is named with the system's reason,
    // which no archiver's exit code tells.
    File probe = File::Open(fresh, OpenMode::CreateNew);
    if (!probe) return failOn(PackResult::OutboundNotWritable, packet);
    probe.Close();
    DeleteFile(fresh);
  }
  if (exists && request.append) {
    if (!StageMerged(original, work, reply, staged, request.bbsId, options, stop)) {
      return finish(PackResult::MergeFailed);
    }
  } else if (!StageReplyFile(reply, std::string(), staged)) {
    return finish(PackResult::StagingFailed);
  }
  const auto stagedSize = FileSize(staged);
  const std::string summary = BuildReplySummary(staged);
  // The replies' sections go along in a HEADERS.DAT of the packet's own.
  const std::string headersDat =
      PacketHeadersDat(directory, staged, *replySize, work, exists && request.append);
  const std::string headersPath = work.File(kHeadersDatName);
  if (!headersDat.empty()) {
    const std::string old = ResolveName(headersPath);
    if ((FileExists(old) && !DeleteFile(old)) || !ReplaceFileContents(headersPath, headersDat)) {
      return finish(PackResult::StagingFailed);
    }
    command->arguments.push_back(kHeadersDatName);
  }
  // Until the commit a failure only takes away what the archiver made.
  const auto undo = [&](PackResult result) {
    DiscardFreshPacket(fresh);
    return finish(result);
  };

  SpawnOptions spawn;
  spawn.workingDirectory = work.Path();
  spawn.quiet = true;  // nobody answers an archiver's questions
  spawn.endsWithStarter = true;
  Child child = Child::Start(command->path, command->arguments, spawn);
  if (!child.Started()) {
    outcome.problem = FileError{command->path, child.Error()};
    return undo(PackResult::ArchiverNotStarted);
  }
  const bool ended = child.Wait(kNoTimeLimit, &stop) == WaitResult::Ended;
  child.Kill();  // nothing when it has ended
  outcome.archiver = ProgramEnd{child.ExitCode(), child.TermSignal(), 0};
  if (!ended || child.ExitCode() != 0) return undo(PackResult::ArchiverFailed);
  if (!stagedSize || FileExists(staged) || !PacketIsSound(fresh, request.kind, name, *stagedSize) ||
      (!headersDat.empty() &&
       !PacketIsSound(fresh, request.kind, kHeadersDatName, headersDat.size()))) {
    return undo(PackResult::PacketNotMade);
  }
  // The summary goes on first, so that it moves with the packet, and the
  // packet is on disk before the replies leave the BBS. An empty summary
  // takes nothing away from a new file.
  if (!summary.empty()) {
    if (const int error = SetTag(fresh, kTagReplySummary, 0, summary)) {
      outcome.problem = FileError{fresh, error};
      return undo(PackResult::PacketNotStored);
    }
  }
  if (!SealPacket(fresh)) {
    outcome.problem = FileError{fresh, errno};
    return undo(PackResult::PacketNotStored);
  }
  SyncDirectoryOf(fresh);

  // The windows go on while the archiver runs, and may store or delete a
  // reply meanwhile: the packet would lack it, or hold one deleted.
  const std::string index = ResolveName(JoinPath(directory, IndexFileName(kRepliesSelector)));
  if (FileSize(reply) != replySize || FileSize(index) != indexSize) {
    return undo(PackResult::RepliesChanged);
  }
  const bool indexed = FileExists(index);
  const std::string mark = work.File(IndexFileName(kRepliesSelector));
  if (!Commit(index, indexed, mark)) return undo(PackResult::RepliesKept);
  SyncDirectoryOf(index);
  if (!MoveFile(fresh, original)) {
    outcome.problem = FileError{original, errno};
    if (!Uncommit(index, indexed, mark)) {
      work.Keep();  // the next start finishes what cannot be undone now
      return finish(PackResult::PacketNotStored);
    }
    return undo(PackResult::PacketNotStored);
  }
  SyncDirectoryOf(original);
  if (!RemovePackedReplies(directory, request.bbsId)) {
    work.Keep();
    return finish(PackResult::RepliesKept);
  }
  // A side file holds the summary by name: written again for the name the
  // packet now has (an attribute moved with the file and is only rewritten);
  // an empty one clears what it may say about the old packet.
  SetTag(original, kTagReplySummary, 0, summary);
  outcome.replies = summary.size() / kSummaryEntrySize;
  return finish(PackResult::Packed);
}

PackingFinding RecoverPacking(const std::string& directory, const std::string& bbsId,
                              const std::string& outboundPath) {
  const std::string work = ResolveName(JoinPath(ResolveName(directory), kWorkDirectory));
  const std::string packet = ReplyPacketPath(outboundPath, bbsId);
  const std::string fresh = ResolveName(FreshPacketPath(packet));
  if (!DirectoryExists(work)) {
    // Only an archiver that outlived its packing writes one without it.
    if (!FileExists(fresh)) return PackingFinding::None;
    return DiscardFreshPacket(fresh) ? PackingFinding::Undone : PackingFinding::Unfinished;
  }
  if (!FileExists(JoinPath(work, IndexFileName(kRepliesSelector)))) {
    return DiscardFreshPacket(fresh) && RemoveTree(work) ? PackingFinding::Undone
                                                         : PackingFinding::Unfinished;
  }
  // Replies stored since a start that could not finish this are the BBS's
  // own again: only the packed ones leave.
  if ((FileExists(fresh) && !MoveFile(fresh, ResolveName(packet))) ||
      !RemovePackedReplies(ResolveName(directory), bbsId)) {
    return PackingFinding::Unfinished;
  }
  return RemoveTree(work) ? PackingFinding::Finished : PackingFinding::Unfinished;
}

bool StartPacking(const PackRequest& request, const PackReport& report) {
  const ProgramOptions options = Options();
  const bool started = StartWorker([request, options, report](const StopSignal& stop) {
    const PackOutcome outcome = PackReplies(request, options, stop);
    if (report) report(outcome);
  });
  if (!started && report) {
    PackOutcome outcome;
    outcome.bbsId = request.bbsId;
    outcome.result = PackResult::ArchiverNotStarted;
    report(outcome);
  }
  return started;
}

}  // namespace tavro
