#include "reader/unpack/packet_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "reader/files/tags.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/unpack_room.h"
#include "reader/unpack/workers.h"

namespace tavro {
namespace {

constexpr const char* kPacketPattern = "*.q*";
// Extracting one small file takes moments; an unarchiver still running
// after this is taken for hung and killed, and the packet is tried again
// at the next scan.
constexpr int kIdentifyTimeLimit = 60000;

// The identification-finished event: set while no scan runs.
class ScanEvent {
 public:
  bool Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!finished_) return false;
    finished_ = false;
    return true;
  }
  void Post() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }
  bool Wait(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return finished_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = true;
};

ScanEvent scanEvent;

std::string InboundDirectory(const std::string& inboundPath) {
  return inboundPath.empty() ? "." : inboundPath;
}

std::vector<std::string> PacketFiles(const std::string& inboundPath) {
  return FindEntries(InboundDirectory(inboundPath), kPacketPattern, FindKind::Files);
}

std::string Tag(const std::string& path, const char* name, std::size_t bufferSize) {
  int error = 0;
  return GetTag(path, name, error, bufferSize).value_or(std::string());
}

// The "QWKFILE" value for the file as it is now; empty when it cannot be
// asked, which no tag equals.
std::string VersionText(const std::string& path) {
  const auto version = FileVersionOf(path);
  if (!version) return std::string();
  return std::to_string(version->size) + " " + std::to_string(version->modified);
}

// Whether the tags were written for the file at `version`.
bool TagsDescribe(const std::string& path, const std::string& version) {
  return !version.empty() && Tag(path, kTagPacketFile, 64) == version;
}

// The "QWKBBSID" tag while it describes the file as it is now.
std::optional<std::string> CurrentId(const std::string& path, std::size_t bufferSize) {
  int error = 0;
  auto id = GetTag(path, kTagBbsId, error, bufferSize);
  if (!id || !TagsDescribe(path, VersionText(path))) return std::nullopt;
  return id;
}

// The "QWKREASON" values, in the order of NotPacketReason.
constexpr const char* kReasonNames[] = {
    "",        "",       "EMPTY",       "UNREADABLE",     "UNKNOWN KIND",
    "DAMAGED", "LIMITS", "UNSAFE NAME", "NO CONTROL.DAT", "BAD CONTROL.DAT",
};
static_assert(sizeof kReasonNames / sizeof kReasonNames[0] ==
                  static_cast<std::size_t>(NotPacketReason::BadControlFile) + 1,
              "one name for each reason");

NotPacketReason ReasonFromName(const std::string& name) {
  for (std::size_t i = static_cast<std::size_t>(NotPacketReason::Empty);
       i < sizeof kReasonNames / sizeof kReasonNames[0]; ++i) {
    if (name == kReasonNames[i]) return static_cast<NotPacketReason>(i);
  }
  return NotPacketReason::Unstated;
}

void TagNotPacket(const std::string& packet, NotPacketReason reason) {
  SetTag(packet, kTagBbsId, 0, kNotQwkPacket);
  SetTag(packet, kTagNotPacketReason, 0, kReasonNames[static_cast<std::size_t>(reason)]);
}

NotPacketReason ReasonOfCheck(PacketCheck check) {
  switch (check) {
    case PacketCheck::Fits:
      break;
    case PacketCheck::TooLarge:
    case PacketCheck::TooManyEntries:
      return NotPacketReason::OverLimits;
    case PacketCheck::UnsafeName:
    case PacketCheck::WroteOutside:
    case PacketCheck::LinkOutside:
      return NotPacketReason::UnsafeName;
    case PacketCheck::Unreadable:
      return NotPacketReason::Damaged;
  }
  return NotPacketReason::None;
}

// Why a file whose first bytes name no archive is none.
NotPacketReason ReasonOfUnknownKind(const std::string& packet) {
  const File file = File::Open(packet, OpenMode::Read);
  const auto size = file.Size();
  if (!size) return NotPacketReason::Unreadable;
  return *size == 0 ? NotPacketReason::Empty : NotPacketReason::UnknownKind;
}

// Tags the packet from the Control.Dat extracted into the work directory.
NotPacketReason TagFromWorkDirectory(const std::string& packet, PacketStamp& stamp) {
  if (ReadPacketStamp(kWorkDirectory, stamp) != 1 || !IsPlainBbsId(stamp.bbsId)) {
    const bool found = FileExists(JoinPath(kWorkDirectory, "Control.Dat"));
    const NotPacketReason reason =
        found ? NotPacketReason::BadControlFile : NotPacketReason::NoControlFile;
    TagNotPacket(packet, reason);
    return reason;
  }
  SetTag(packet, kTagBbsId, 0, stamp.bbsId);
  SetTag(packet, kTagDate, 0, PacketDateText(stamp.packetDate, stamp.packetTime));
  return NotPacketReason::None;
}

}  // namespace

PacketEntry MakePacketEntry(const std::string& inboundPath, const std::string& fileName,
                            const std::string& bbsId) {
  PacketEntry entry;
  entry.path = PacketPath(inboundPath, fileName);
  entry.fileName = fileName;
  entry.bbsId = bbsId;
  entry.date = Tag(entry.path, kTagDate, 128);
  entry.archiver = Tag(entry.path, kTagArchiver, 64);
  if (bbsId == kNotQwkPacket) {
    entry.notPacket = ReasonFromName(Tag(entry.path, kTagNotPacketReason, 64));
  }
  const int length = std::snprintf(nullptr, 0, "%-8.8s * %-14.14s * %s", bbsId.c_str(),
                                   entry.date.c_str(), fileName.c_str());
  entry.line.resize(static_cast<std::size_t>(length) + 1);
  std::snprintf(entry.line.data(), entry.line.size(), "%-8.8s * %-14.14s * %s", bbsId.c_str(),
                entry.date.c_str(), fileName.c_str());
  entry.line.pop_back();
  return entry;
}

std::string PacketDateText(const std::string& date, const std::string& time) {
  std::string year = date.size() > 6 ? date.substr(6) : std::string();
  if (year.size() >= 4) year.erase(0, 2);
  char text[16];
  std::snprintf(text, sizeof text, "%-2.2s-%-5.5s %-5.5s", year.c_str(), date.c_str(),
                time.c_str());
  return text;
}

void IdentifyPacket(const std::string& inboundPath, const std::string& fileName,
                    const ProgramOptions& options, const PacketReport& report,
                    const StopSignal& stop) {
  const std::string packet = PacketPath(inboundPath, fileName);
  const std::string version = VersionText(packet);
  int error = 0;
  const auto id = GetTag(packet, kTagBbsId, error, 260);
  const bool current = TagsDescribe(packet, version);
  if (id && current) {
    if (report) report(MakePacketEntry(inboundPath, fileName, *id));
    return;
  }
  if (!current) {
    // Written for another file under this name, or before the tags named
    // their file: nothing of them is trusted.
    for (const char* tag :
         {kTagBbsId, kTagDate, kTagArchiver, kTagNotPacketReason, kTagPacketFile}) {
      if (GetTagLength(packet, tag, error) != 0) SetTag(packet, tag, 0, "");
    }
  }
  const ArchiverKind kind = TaggedArchiver(packet);
  // The version read before anything was learnt: a file written meanwhile
  // is identified again next time.
  if (!current && !version.empty()) SetTag(packet, kTagPacketFile, 0, version);
  if (kind == ArchiverKind::Unknown || kind == ArchiverKind::Unreadable) {
    const NotPacketReason reason = ReasonOfUnknownKind(packet);
    // A file that cannot be read now may be readable later: listed, not tagged.
    if (reason != NotPacketReason::Unreadable) TagNotPacket(packet, reason);
    if (report) {
      PacketEntry entry = MakePacketEntry(inboundPath, fileName, kNotQwkPacket);
      entry.notPacket = reason;
      report(entry);
    }
    return;
  }
  if (!IsUnarchiverUsable(kind, options)) return;  // tried again next time
  const auto command = ControlDatCommand(kind, packet, kWorkDirectory, options);
  // A work directory left by an interrupted run must not lend its
  // Control.Dat to this packet.
  if (!command || !PrepareDirectory(kWorkDirectory)) return;
  // No packet's Control.Dat comes near the limits: one that would, by the
  // directory or by what the unarchiver writes, makes no packet.
  const UnpackLimits limits = WithinFreeSpace(kControlDatLimits, ".");
  NotPacketReason refused = NotPacketReason::None;
  if (kind == ArchiverKind::Zip)
    refused = ReasonOfCheck(CheckZipPacket(packet, limits, "Control.Dat").check);
  RunOutcome run = RunOutcome::OverLimit;
  if (refused == NotPacketReason::None) {
    UnpackRoom room(ResolveName(kWorkDirectory));
    if (!room.Entered()) return;  // tried again next time
    PacketVerdict check;
    run = RunArchiver(*ControlDatCommand(kind, packet, room.Target(), options), room.Target(),
                      kIdentifyTimeLimit, &stop, &limits, &check, nullptr, &room);
    if (run == RunOutcome::OverLimit) refused = NotPacketReason::OverLimits;
    if (run == RunOutcome::Refused) refused = ReasonOfCheck(check.check);
    if (!room.RemoveEscapes().empty()) refused = NotPacketReason::UnsafeName;
    if (!room.Leave()) return;
  }
  PacketStamp stamp;
  if (refused != NotPacketReason::None) {
    TagNotPacket(packet, refused);
  } else if (run == RunOutcome::Ended) {
    refused = TagFromWorkDirectory(packet, stamp);
  }
  RemoveTree(kWorkDirectory);
  if (!report || (refused == NotPacketReason::None && run != RunOutcome::Ended)) return;
  PacketEntry entry = MakePacketEntry(
      inboundPath, fileName, refused == NotPacketReason::None ? stamp.bbsId : kNotQwkPacket);
  entry.notPacket = refused;
  report(entry);
}

bool StartPacketScan(const PacketReport& report, const std::function<void()>& finished) {
  if (!scanEvent.Reset()) return false;
  const ProgramOptions options = Options();
  const bool started = StartWorker([options, report, finished](const StopSignal& stop) {
    for (const auto& name : PacketFiles(options.inboundPath)) {
      if (stop.Raised()) break;
      IdentifyPacket(options.inboundPath, name, options, report, stop);
    }
    scanEvent.Post();
    if (finished) finished();
  });
  if (!started) {
    scanEvent.Post();
    if (finished) finished();
  }
  return started;
}

int WaitPacketScan(int timeoutMilliseconds) {
  return scanEvent.Wait(timeoutMilliseconds) ? 0 : kScanTimedOut;
}

std::vector<PacketEntry> ListTaggedPackets(const std::string& inboundPath) {
  std::vector<PacketEntry> entries;
  for (const auto& name : PacketFiles(inboundPath)) {
    const auto id = CurrentId(PacketPath(inboundPath, name), 260);
    if (id) entries.push_back(MakePacketEntry(inboundPath, name, *id));
  }
  std::sort(entries.begin(), entries.end(),
            [](const PacketEntry& a, const PacketEntry& b) { return a.line < b.line; });
  return entries;
}

PacketListNotice CheckPacketList(const std::string& inboundPath, std::size_t lineCount) {
  const std::size_t count = PacketFiles(inboundPath).size();
  if (count == 0) return PacketListNotice::NoPackets;
  if (count == lineCount) return PacketListNotice::None;
  return lineCount ? PacketListNotice::SomeNotUnpackable : PacketListNotice::NoneUnpackable;
}

std::optional<PacketMatch> FindBbsPacket(const std::string& inboundPath, const ControlInfo& info) {
  const std::string dateText = PacketDateText(info.packetDate, info.packetTime);
  // Tags keep the first 8 characters of the id, as the directory name does.
  const std::string id = ShortBbsId(info.bbsId);
  for (const auto& name : PacketFiles(inboundPath)) {
    const std::string path = PacketPath(inboundPath, name);
    const auto taggedId = CurrentId(path, 32);
    if (!taggedId || *taggedId != id) continue;
    int error = 0;
    const auto taggedDate = GetTag(path, kTagDate, error, 32);
    if (taggedDate && *taggedDate == dateText) return PacketMatch{path, dateText};
  }
  return std::nullopt;
}

}  // namespace tavro
