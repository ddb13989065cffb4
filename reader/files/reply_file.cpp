#include "reader/files/reply_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/reply_sections.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr unsigned char kLineEnd = 0xE3;
constexpr char kEndOfFileByte = 0x1A;
constexpr unsigned char kReplyMark = 0xFE;
constexpr std::size_t kRecordSize = sizeof(IndexEntry);
// Index counts are 16-bit.
constexpr std::uint64_t kMaxReplies = std::numeric_limits<std::uint16_t>::max();
// The most one append writes: the padding of a torn block, the id block, the
// header and the longest text.
constexpr std::uint64_t kLargestAppend =
    (kBlockSize - 1) + kBlockSize * (2 + kMaxReplyText / kBlockSize);

std::string RepliesIndexPath(const std::string& directory) {
  return JoinPath(directory, IndexFileName(kRepliesSelector));
}

// The byte offset of the header of the reply at `position`: the position
// must lie before the index's terminator and the whole header block inside
// the file, past block 0 (the BBS id).
std::optional<std::uint64_t> HeaderOffset(const Index& index, std::uint16_t position,
                                          const File& file) {
  if (position >= IndexCount(index)) return std::nullopt;
  const std::int32_t block = index[position].block;
  const auto size = file.Size();
  if (block <= 0 || !size) return std::nullopt;
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * kBlockSize;
  if (offset + kBlockSize > *size) return std::nullopt;
  return offset;
}

bool CopyRange(const File& from, std::uint64_t begin, std::uint64_t end, File& to) {
  std::vector<char> chunk(64 * 1024);
  for (std::uint64_t at = begin; at < end;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
    if (from.ReadAt(at, chunk.data(), want) != static_cast<long long>(want) ||
        !to.Write(chunk.data(), want)) {
      return false;
    }
    at += want;
  }
  return true;
}

// Reads the 128-byte header at a byte offset of a reply file: false when
// no whole block can be read there.
using HeaderAt = std::function<bool(std::uint64_t offset, MessageHeader& header)>;

HeaderAt HeadersOf(const File& reply) {
  return [&reply](std::uint64_t offset, MessageHeader& h) {
    return reply.ReadAt(offset, h.bytes, kBlockSize) == static_cast<long long>(kBlockSize);
  };
}

// How many of the index's records name whole replies, each right after the
// one before from block 1 on, and where the last of them ends.
struct WholeReplies {
  std::uint16_t records = 0;
  std::uint64_t end = kBlockSize;
};

WholeReplies CountWholeReplies(const Index& index, std::uint64_t size, const HeaderAt& headerAt) {
  WholeReplies whole;
  for (; whole.records < IndexCount(index); ++whole.records) {
    MessageHeader h;
    if (static_cast<std::uint64_t>(index[whole.records].block) * kBlockSize != whole.end ||
        whole.end + kBlockSize > size || !headerAt(whole.end, h)) {
      break;
    }
    const std::uint64_t length = std::uint64_t{HeaderBlockCount(h)} * kBlockSize;
    if (length == 0 || whole.end + length > size) break;
    whole.end += length;
  }
  return whole;
}

// What the start's repair takes for the torn tail of a pair whose reply
// file is `size` bytes long: records a crash lost the blocks of, or blocks
// of an append cut off before its record.
struct TornTail {
  enum class Kind {
    kNone,         // nothing is torn
    kRecords,      // the index keeps its first `kept` records
    kBothFiles,    // no record names a reply that is there: neither file holds one
    kBlocks,       // the reply file keeps its first `kept` bytes
    kFirstAppend,  // an empty index beside a reply file: the first append, if its id block says so
  } kind = Kind::kNone;
  std::uint64_t kept = 0;
};

TornTail FindTornTail(const Index& index, std::uint64_t size, const HeaderAt& headerAt) {
  const std::uint16_t count = IndexCount(index);
  const WholeReplies whole = CountWholeReplies(index, size, headerAt);
  if (whole.records < count) {
    // Records past the end of a file that ends with the last whole reply:
    // replies a crash lost, though their records had reached the disk.
    for (std::uint16_t i = whole.records; i < count; ++i) {
      if (index[i].block < 0 || static_cast<std::uint64_t>(index[i].block) * kBlockSize < size) {
        return {};
      }
    }
    if (size != whole.end) return {};
    if (whole.records == 0) return {TornTail::Kind::kBothFiles};
    return {TornTail::Kind::kRecords, std::uint64_t{whole.records} * kRecordSize};
  }
  // Blocks past the last indexed reply, no more than one append writes: an
  // append cut off before its index record.
  const std::uint64_t end = count > 0 ? whole.end : 0;
  if ((count > 0 && size == end) || size - end > kLargestAppend) return {};
  if (count == 0) return {TornTail::Kind::kFirstAppend};
  return {TornTail::Kind::kBlocks, end};
}

// The only reply: both files go. The index is moved aside first, so that a
// reply file that cannot be deleted gets its index back; a crash in between
// is put right at the next start (RepairReplyFiles).
std::optional<FileError> DeleteOnlyReply(const std::string& indexPath,
                                         const std::string& replyPath) {
  const std::string index = ResolveName(indexPath);
  const std::string aside = index + kOldFileSuffix;
  if (!MoveFile(index, aside)) return FileError{index, errno};
  if (!DeleteFile(replyPath)) {
    const int error = errno;
    if (FileExists(replyPath)) {
      MoveFile(aside, index);
      return FileError{ResolveName(replyPath), error};
    }
  }
  SyncDirectoryOf(index);
  DeleteFile(aside);
  return std::nullopt;
}

// Any reply of several: the reply file without it (and with `added`, the
// blocks of a reply stored in its place, at the end) and the index to match
// replace the pair together (ReplaceFilePair), so the reply file and its
// index always agree; RepairReplyFiles finishes what a crash cut off.
int RewriteWithout(const Index& index, std::uint16_t position, const std::string& indexPath,
                   const std::string& replyPath, const std::string& added = std::string()) {
  File reply = File::Open(replyPath, OpenMode::Read);
  if (!reply) return 0;
  const auto size = reply.Size();
  const auto start = HeaderOffset(index, position, reply);
  if (!size || !start) return 0;
  MessageHeader h;
  if (reply.ReadAt(*start, h.bytes, kBlockSize) != static_cast<long long>(kBlockSize)) return 0;

  // The header's count must name blocks inside the file, and no other reply
  // may start among them.
  const std::int64_t blocks = HeaderBlockCount(h);
  const std::uint64_t length = static_cast<std::uint64_t>(blocks) * kBlockSize;
  if (blocks == 0 || *start + length > *size) return 0;
  const std::int64_t first = index[position].block;
  const std::int64_t end = first + blocks;
  std::string records;
  Index after;
  const std::size_t count = index.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == position) continue;
    std::int64_t block = index[i].block;
    if (block >= first && block < end) return 0;
    if (block >= end) block -= blocks;
    after.push_back({static_cast<std::int32_t>(block), index[i].extra});
    records += IndexRecord(after.back());
  }
  // The reply stored in its place starts on the next block boundary.
  const std::uint64_t kept = *size - length;
  std::string tail;
  if (!added.empty()) {
    tail.assign(static_cast<std::size_t>((kBlockSize - kept % kBlockSize) % kBlockSize), ' ');
    const std::uint64_t block = (kept + tail.size()) / kBlockSize;
    if (block > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return 0;
    tail += added;
    after.push_back({static_cast<std::int32_t>(block), kReplyMark});
    records += IndexRecord(after.back());
  }
  after.push_back({-1, 0});
  // Records and blocks the reader did not write can come out of a deletion
  // looking like what a crash leaves: the start's repair would then cut
  // them, or remove both files. Such a deletion is refused.
  const HeaderAt oldHeaderAt = HeadersOf(reply);
  const HeaderAt headerAfter = [&](std::uint64_t offset, MessageHeader& header) {
    if (offset < *start) return oldHeaderAt(offset, header);
    if (offset < kept) return oldHeaderAt(offset + length, header);
    if (offset - kept + kBlockSize > tail.size()) return false;
    std::memcpy(header.bytes, tail.data() + (offset - kept), kBlockSize);
    return true;
  };
  if (FindTornTail(after, kept + tail.size(), headerAfter).kind != TornTail::Kind::kNone) return 0;
  const bool replaced = ReplaceFilePair(
      replyPath,
      [&](File& out) {
        return CopyRange(reply, 0, *start, out) && CopyRange(reply, *start + length, *size, out) &&
               out.Write(tail.data(), tail.size());
      },
      indexPath, [&](File& out) { return out.Write(records.data(), records.size()); });
  return replaced ? 1 : 0;
}

// Finishes or undoes a deletion a crash cut off, by the files it leaves
// beside the pair (see DeleteOnlyReply and RewriteWithout).
std::optional<ReplyFinding> FinishDeletion(const std::string& indexName,
                                           const std::string& replyName) {
  // The names beside the pair are seldom there: one listing of the
  // directory answers for all of them.
  const std::vector<std::optional<std::string>> beside =
      FindNames({indexName + kOldFileSuffix, indexName + kNewFileSuffix, replyName + kOldFileSuffix,
                 replyName + kNewFileSuffix});
  const std::optional<std::string>& indexAside = beside[0];
  const std::optional<std::string>& freshIndex = beside[1];
  const std::optional<std::string>& replyAside = beside[2];
  const std::optional<std::string>& freshReply = beside[3];
  const auto exists = [](const std::optional<std::string>& name) {
    return name && FileExists(*name);
  };
  const auto asideOf = [](const std::string& aside) {
    return aside.substr(0, aside.size() - std::strlen(kOldFileSuffix));
  };
  std::optional<ReplyFinding> finding;
  if (exists(indexAside) && !FileExists(indexName)) {
    // The only reply: the index went aside before the reply file went.
    if (FileExists(replyName)) {
      if (!MoveFile(*indexAside, asideOf(*indexAside))) return ReplyFinding::CannotRepair;
      finding = ReplyFinding::DeletionUndone;
    } else {
      DeleteFile(*indexAside);
      finding = ReplyFinding::DeletionFinished;
    }
  }
  if (exists(freshIndex)) {
    // Cut off before the new index took the old one's place: the old pair holds.
    if (exists(replyAside) && !MoveFile(*replyAside, asideOf(*replyAside))) {
      return ReplyFinding::CannotRepair;
    }
    if (freshReply) DeleteFile(*freshReply);
    DeleteFile(*freshIndex);
    return ReplyFinding::DeletionUndone;
  }
  if (exists(replyAside)) {
    DeleteFile(*replyAside);
    return ReplyFinding::DeletionFinished;
  }
  if (exists(freshReply)) {
    DeleteFile(*freshReply);
    return ReplyFinding::DeletionUndone;
  }
  return finding;
}

// Block 0 of the reply file: the id the reply file and its packet are
// named by (the BBS id's first 8 characters), padded with blanks; a door
// checks it against the packet's name.
std::string IdBlock(const std::string& bbsId) {
  const std::string id = ShortBbsId(bbsId);
  std::string block(kBlockSize, ' ');
  id.copy(block.data(), std::min(id.size(), kBlockSize));
  return block;
}

std::size_t LengthWithoutCarriageReturns(const std::string& text) {
  return text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
}

// The header and the non-empty text of a reply, of at most kMaxReplyText
// bytes without carriage returns, as its blocks; the header takes their
// count.
std::string ReplyBlocks(MessageHeader& header, const std::string& text) {
  std::size_t length = LengthWithoutCarriageReturns(text);
  // Every line ends in 0xE3, the last one too: a door that keeps only the
  // lines so ended would otherwise lose it (mostly the cutline). A text
  // that fills a reply whole has no room left for it.
  const bool closeLastLine = text.back() != '\n' && length < kMaxReplyText;
  if (closeLastLine) ++length;
  const std::size_t replyBlocks = (length + kBlockSize - 1) / kBlockSize + 1;
  std::string blocks(replyBlocks * kBlockSize, ' ');
  char count[16];
  std::snprintf(count, sizeof count, "%-*d", static_cast<int>(header::kBlocksWidth),
                static_cast<int>(replyBlocks));
  std::memcpy(header.bytes + header::kBlocks, count, header::kBlocksWidth);
  std::memcpy(blocks.data(), header.bytes, kBlockSize);
  std::size_t at = kBlockSize;
  for (const char c : text) {
    if (c == '\r') continue;
    // Byte 26 is the code page's arrow, but a door reading the packet in
    // text mode takes it for the end of the file: it goes as ">", which
    // every door keeps and which points the same way.
    blocks[at++] = c == '\n' ? static_cast<char>(kLineEnd) : c == kEndOfFileByte ? '>' : c;
  }
  if (closeLastLine) blocks[at++] = static_cast<char>(kLineEnd);
  return blocks;
}

}  // namespace

namespace {

std::vector<ReplyFinding> RepairReplyPair(const std::string& directory, const std::string& bbsId) {
  std::vector<ReplyFinding> findings;
  const auto found = [&findings](ReplyFinding finding) {
    findings.push_back(finding);
    return findings;
  };
  // The index and the reply file as they are named now, from one listing
  // when both are missing; nullopt: no such file.
  struct Pair {
    std::string indexPath, replyPath;
    std::optional<std::string> index, reply;
  };
  const auto findPair = [&] {
    Pair pair{RepliesIndexPath(directory), ReplyFilePath(directory, bbsId), {}, {}};
    const auto found = FindNames({pair.indexPath, pair.replyPath});
    pair.index = found[0];
    pair.reply = found[1];
    return pair;
  };
  {
    const Pair before = findPair();
    if (const auto finding = FinishDeletion(before.index.value_or(before.indexPath),
                                            before.reply.value_or(before.replyPath))) {
      findings.push_back(*finding);
      if (*finding == ReplyFinding::CannotRepair) return findings;
    }
  }
  const Pair pair = findPair();
  const std::string indexName = pair.index.value_or(pair.indexPath);
  const std::string replyName = pair.reply.value_or(pair.replyPath);
  const auto cutIndex = [&indexName](std::uint64_t length) {
    File index = File::Open(indexName, OpenMode::Update);
    return index && index.Truncate(length) && index.Sync();
  };
  // Neither file then holds a stored reply.
  const auto removeBoth = [&](File& reply) {
    reply.Close();
    if (!DeleteFile(replyName)) return false;
    DeleteFile(indexName);
    SyncDirectoryOf(replyName);
    return true;
  };

  switch (pair.index ? CutPartialRecord(indexName, kRecordSize) : RecordTail::Whole) {
    case RecordTail::Whole:
      break;
    case RecordTail::Cut:
      findings.push_back(ReplyFinding::TornIndexRecord);
      break;
    case RecordTail::CannotCut:
      return found(ReplyFinding::CannotRepair);
  }
  // What no operation of the reader leaves (an index without its reply
  // file, records that disagree with it, a foreign file) is left alone:
  // the readers bound what they take from such files.
  if (!pair.reply || !FileExists(replyName)) return findings;
  File reply = File::Open(replyName, OpenMode::Update);
  const auto size = reply.Size();
  if (!size) return found(ReplyFinding::CannotRepair);
  const Index index = ReadIndex(directory, kRepliesSelector).value_or(Index{IndexEntry{-1, 0}});
  const TornTail torn = FindTornTail(index, *size, HeadersOf(reply));
  switch (torn.kind) {
    case TornTail::Kind::kNone:
      return findings;
    case TornTail::Kind::kRecords:
      return found(cutIndex(torn.kept) ? ReplyFinding::MissingReplies : ReplyFinding::CannotRepair);
    case TornTail::Kind::kBothFiles:
      return found(removeBoth(reply) ? ReplyFinding::MissingReplies : ReplyFinding::CannotRepair);
    case TornTail::Kind::kBlocks:
      if (!reply.Truncate(torn.kept) || !reply.Sync()) return found(ReplyFinding::CannotRepair);
      return found(ReplyFinding::AppendUndone);
    case TornTail::Kind::kFirstAppend:
      break;
  }
  // The first append makes the file (empty until it writes), and writes the
  // id block with its reply.
  std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(*size, kBlockSize)), '\0');
  if (reply.ReadAt(0, start.data(), start.size()) != static_cast<long long>(start.size()) ||
      IdBlock(bbsId).compare(0, start.size(), start) != 0) {
    return findings;
  }
  return found(removeBoth(reply) ? ReplyFinding::AppendUndone : ReplyFinding::CannotRepair);
}

}  // namespace

std::vector<ReplyFinding> RepairReplyFiles(const std::string& directory, const std::string& bbsId) {
  std::vector<ReplyFinding> findings = RepairReplyPair(directory, bbsId);
  // Sections of replies the repair took away, or that an operation cut off
  // before it could drop them, go now.
  KeepReplySections(directory, bbsId);
  return findings;
}

bool StageReplyFile(const std::string& from, const std::string& older, const std::string& to) {
  const File reply = File::Open(from, OpenMode::Read);  // never through a link
  const auto replySize = reply.Size();
  if (!reply || !replySize) return false;
  if (older.empty() && link(ResolveName(from).c_str(), to.c_str()) == 0) return true;

  const File previous = older.empty() ? File() : File::Open(older, OpenMode::Read);
  const auto previousSize = previous.Size();
  if (!older.empty() && (!previous || !previousSize)) return false;
  File out = File::Open(to, OpenMode::Create);
  bool written = out && CopyRange(reply, 0, *replySize, out);
  if (written && previous && *previousSize > kBlockSize) {
    written = CopyRange(previous, kBlockSize, *previousSize, out);
  }
  if (written && out.Sync()) return true;
  const ErrnoKept kept;
  out.Close();
  DeleteFile(to);
  return false;
}

int AppendReply(const std::string& directory, MessageHeader& header, const std::string& text,
                const std::string& bbsId, const BeforeIndexing& beforeIndexing) {
  const std::size_t length = LengthWithoutCarriageReturns(text);
  if (length == 0 || length > kMaxReplyText) return 0;
  const std::string indexPath = RepliesIndexPath(directory);
  const auto indexSize = FileSize(indexPath);
  if (indexSize && *indexSize / kRecordSize >= kMaxReplies) return 0;

  const std::string replyPath = ReplyFilePath(directory, bbsId);
  const bool existed = FileExists(replyPath);
  File reply = File::Open(replyPath, OpenMode::Append);
  if (!reply) return 0;
  const auto oldSize = reply.Size();
  // Whatever cannot be written is taken back, so the file keeps agreeing
  // with its index; errno keeps the first failure's reason. Blocks that
  // cannot be taken back are cut away by the next start (RepairReplyFiles).
  const auto giveBack = [&] {
    const ErrnoKept kept;
    if (existed && oldSize) {
      reply.Truncate(*oldSize);
    } else if (!existed) {
      reply.Close();
      DeleteFile(replyPath);
    }
    return 0;
  };
  if (!oldSize) return giveBack();
  // A torn last block is padded so that the header starts on a boundary.
  const auto pad = static_cast<std::size_t>((kBlockSize - *oldSize % kBlockSize) % kBlockSize);
  std::uint64_t block = (*oldSize + pad) / kBlockSize;
  if (block > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return giveBack();
  }

  std::string buffer(pad, ' ');
  if (block == 0) {
    buffer = IdBlock(bbsId);
    block = 1;
  }
  const std::size_t replyStart = buffer.size();
  buffer += ReplyBlocks(header, text);

  // The reply and its name are on disk before an index record names it, so
  // that a crash leaves at most blocks no record names (RepairReplyFiles).
  if (!reply.Write(buffer.data(), buffer.size()) || !reply.Sync()) return giveBack();
  if (!existed) SyncDirectoryOf(replyPath);
  if (beforeIndexing && !beforeIndexing(std::string_view(buffer).substr(replyStart))) {
    return giveBack();
  }
  if (!AppendIndexRecord(indexPath, {static_cast<std::int32_t>(block), kReplyMark})) {
    return giveBack();
  }
  return 1;
}

int ReadReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                   MessageHeader& block, const std::string& bbsId) {
  return ReadReplyBlock(File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read), index,
                        position, block);
}

std::optional<std::uint16_t> FindReply(const std::string& directory, const Index& index,
                                       const MessageHeader& header, const std::string& bbsId) {
  const File replies = File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read);
  const std::uint16_t count = IndexCount(index);
  for (std::uint16_t position = 0; position < count; ++position) {
    MessageHeader block;
    if (ReadReplyBlock(replies, index, position, block) == static_cast<int>(kBlockSize) &&
        std::memcmp(block.bytes, header.bytes, kBlockSize) == 0) {
      return position;
    }
  }
  return std::nullopt;
}

int ReadReplyBlock(const File& replies, const Index& index, std::uint16_t position,
                   MessageHeader& block) {
  if (!replies) return 0;
  const auto offset = HeaderOffset(index, position, replies);
  if (!offset ||
      replies.ReadAt(*offset, block.bytes, kBlockSize) != static_cast<long long>(kBlockSize)) {
    return 0;
  }
  return static_cast<int>(kBlockSize);
}

int WriteReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                    const MessageHeader& block, const std::string& bbsId) {
  File file = File::Open(ReplyFilePath(directory, bbsId), OpenMode::Update);
  if (!file) return 0;
  const auto offset = HeaderOffset(index, position, file);
  MessageHeader old;
  if (!offset ||
      file.ReadAt(*offset, old.bytes, kBlockSize) != static_cast<long long>(kBlockSize)) {
    return 0;
  }
  // One aligned block inside a page: a crash leaves the old or the new
  // header. What cannot be written and synced is taken back.
  if (file.WriteAt(*offset, block.bytes, kBlockSize) && file.Sync()) {
    return static_cast<int>(kBlockSize);
  }
  const ErrnoKept kept;
  file.WriteAt(*offset, old.bytes, kBlockSize);
  return 0;
}

int DeleteReply(const std::string& directory, std::uint16_t position, const std::string& bbsId) {
  const auto index = ReadIndex(directory, kRepliesSelector);
  if (!index || position >= IndexCount(*index)) return 0;
  const std::string indexPath = RepliesIndexPath(directory);
  const std::string replyPath = ReplyFilePath(directory, bbsId);
  const int deleted = index->size() - 1 == 1
                          ? (DeleteOnlyReply(indexPath, replyPath) ? 0 : 1)
                          : RewriteWithout(*index, position, indexPath, replyPath);
  if (deleted == 1) KeepReplySections(directory, bbsId);
  return deleted;
}

int ReplaceReply(const std::string& directory, std::uint16_t position, MessageHeader& header,
                 const std::string& text, const std::string& bbsId,
                 const BeforeIndexing& beforeIndexing) {
  const std::size_t length = LengthWithoutCarriageReturns(text);
  if (length == 0 || length > kMaxReplyText) return 0;
  const auto index = ReadIndex(directory, kRepliesSelector);
  if (!index || position >= IndexCount(*index)) return 0;
  const std::string blocks = ReplyBlocks(header, text);
  const int replaced = beforeIndexing && !beforeIndexing(blocks)
                           ? 0
                           : RewriteWithout(*index, position, RepliesIndexPath(directory),
                                            ReplyFilePath(directory, bbsId), blocks);
  // The replaced reply's section goes, or on failure the one kept for the new.
  const ErrnoKept kept;
  KeepReplySections(directory, bbsId);
  return replaced;
}

std::optional<FileError> DeleteAllReplies(const std::string& directory, const std::string& bbsId) {
  const std::string replyPath = ReplyFilePath(directory, bbsId);
  const auto found = FindNames({RepliesIndexPath(directory), replyPath});
  if (found[0]) {
    if (auto error = DeleteOnlyReply(*found[0], replyPath)) return error;
  } else if (found[1] && !DeleteFile(*found[1])) {
    const int error = errno;
    if (FileExists(*found[1])) return FileError{*found[1], error};
  }
  KeepReplySections(directory, bbsId);
  return std::nullopt;
}

namespace {

bool RemovePackedPair(const std::string& directory, const std::string& bbsId) {
  const std::string replyPath = ResolveName(ReplyFilePath(directory, bbsId));
  const std::string indexPath = ResolveName(RepliesIndexPath(directory));
  const auto removeBoth = [&] {
    if (!DeleteFile(replyPath) && FileExists(replyPath)) return false;
    DeleteFile(indexPath);
    SyncDirectoryOf(replyPath);
    return true;
  };
  if (!FileExists(replyPath)) return true;
  const auto index = ReadIndex(directory, kRepliesSelector);
  if (!index || IndexCount(*index) == 0) return removeBoth();

  File reply = File::Open(replyPath, OpenMode::Read);
  const auto size = reply.Size();
  if (!size) return false;
  // Each record names a whole reply after the one before (appends go to the
  // end, and a deletion keeps the order); anything else is not the reader's
  // and stays as it is.
  struct Range {
    std::uint64_t begin, end;
  };
  std::vector<Range> ranges;
  std::string records;
  std::uint64_t previousEnd = kBlockSize, keptEnd = kBlockSize;
  for (std::uint16_t position = 0; position < IndexCount(*index); ++position) {
    const auto start = HeaderOffset(*index, position, reply);
    MessageHeader h;
    if (!start || *start < previousEnd ||
        reply.ReadAt(*start, h.bytes, kBlockSize) != static_cast<long long>(kBlockSize)) {
      return false;
    }
    const std::uint64_t length = std::uint64_t{HeaderBlockCount(h)} * kBlockSize;
    if (length == 0 || *start + length > *size) return false;
    ranges.push_back({*start, *start + length});
    records +=
        IndexRecord({static_cast<std::int32_t>(keptEnd / kBlockSize), (*index)[position].extra});
    previousEnd = *start + length;
    keptEnd += length;
  }
  // Already without packed replies: a finish cut off after its rewrite.
  if (ranges.front().begin == kBlockSize && keptEnd == *size) return true;
  return ReplaceFilePair(
      replyPath,
      [&](File& out) {
        if (!CopyRange(reply, 0, kBlockSize, out)) return false;
        for (const Range& range : ranges) {
          if (!CopyRange(reply, range.begin, range.end, out)) return false;
        }
        return true;
      },
      indexPath, [&](File& out) { return out.Write(records.data(), records.size()); });
}

}  // namespace

bool RemovePackedReplies(const std::string& directory, const std::string& bbsId) {
  if (!RemovePackedPair(directory, bbsId)) return false;
  KeepReplySections(directory, bbsId);
  return true;
}

std::uint16_t ReadReplyHeaders(const std::string& directory, const Index* index,
                               std::vector<MessageHeader>& headers, const std::string& bbsId) {
  // Reply headers keep their conference bytes; the list still shows
  // trimmed names.
  return ReadHeaderList(ReplyFilePath(directory, bbsId), index, headers, TrimNames);
}

std::optional<std::string> ReadReply(const std::string& directory, const Index* index,
                                     std::uint16_t position, MessageHeader& header,
                                     const std::string& bbsId, bool utf8) {
  return ReadStoredMessage(File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read), index,
                           position, header, utf8);
}

std::optional<std::string> ReadReply(const File& replies, const Index* index,
                                     std::uint16_t position, MessageHeader& header) {
  return ReadStoredMessage(replies, index, position, header, false);
}

}  // namespace tavro
