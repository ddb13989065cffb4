#include "reader/files/reply_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr unsigned char kLineEnd = 0xE3;
constexpr unsigned char kReplyMark = 0xFE;
constexpr std::size_t kRecordSize = sizeof(IndexEntry);
// Index counts are 16-bit.
constexpr std::uint64_t kMaxReplies = std::numeric_limits<std::uint16_t>::max();
// Names beside the real files while a deletion builds and swaps them in.
constexpr const char* kFreshSuffix = ".new";
constexpr const char* kAsideSuffix = ".old";

std::string RepliesIndexPath(const std::string& directory) {
  return JoinPath(directory, IndexFileName(kRepliesSelector));
}

void AppendRecord(std::string& out, std::int32_t block, std::uint8_t extra) {
  const auto value = static_cast<std::uint32_t>(block);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
  out += static_cast<char>(extra);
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

// Appends one record to Replies.NDX. A torn last record is cut off first so
// the new one lands on a record boundary. On failure the file is as it was,
// apart from such a torn tail.
bool AppendIndexRecord(const std::string& path, std::int32_t block) {
  const bool existed = FileExists(path);
  File index = File::Open(path, OpenMode::Append);
  if (!index) return false;
  const auto size = index.Size();
  const std::uint64_t aligned = size ? *size / kRecordSize * kRecordSize : 0;
  std::string record;
  AppendRecord(record, block, kReplyMark);
  if (size && (aligned == *size || index.Truncate(aligned)) &&
      index.Write(record.data(), record.size())) {
    return true;
  }
  if (existed) {
    index.Truncate(aligned);
  } else {
    index.Close();
    DeleteFile(path);
  }
  return false;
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

// The only reply: both files go. The index is moved aside first, so that a
// reply file that cannot be deleted gets its index back.
int DeleteOnlyReply(const std::string& indexPath, const std::string& replyPath) {
  const std::string index = ResolveName(indexPath);
  const std::string aside = index + kAsideSuffix;
  if (!MoveFile(index, aside)) return 0;
  if (!DeleteFile(replyPath) && FileExists(replyPath)) {
    MoveFile(aside, index);
    return 0;
  }
  DeleteFile(aside);
  return 1;
}

// Any reply of several: the reply file without it and the index without its
// record are built beside the old files, then swapped in. Whatever fails, the
// old pair is put back, so the reply file and its index always agree.
int DeleteOneOfSeveral(const Index& index, std::uint16_t position, const std::string& indexPath,
                       const std::string& replyPath) {
  const std::string replyName = ResolveName(replyPath);
  File reply = File::Open(replyName, OpenMode::Read);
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
  const std::size_t count = index.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == position) continue;
    std::int64_t block = index[i].block;
    if (block >= first && block < end) return 0;
    if (block >= end) block -= blocks;
    AppendRecord(records, static_cast<std::int32_t>(block), index[i].extra);
  }

  const std::string fresh = replyName + kFreshSuffix;
  DeleteFile(fresh);
  {
    File out = File::Open(fresh, OpenMode::Create);
    if (!out || !CopyRange(reply, 0, *start, out) ||
        !CopyRange(reply, *start + length, *size, out) || !out.Sync()) {
      out.Close();
      DeleteFile(fresh);
      return 0;
    }
  }
  reply.Close();

  const std::string aside = replyName + kAsideSuffix;
  if (!MoveFile(replyName, aside)) {
    DeleteFile(fresh);
    return 0;
  }
  if (!MoveFile(fresh, replyName)) {
    MoveFile(aside, replyName);
    DeleteFile(fresh);
    return 0;
  }
  if (!ReplaceFileContents(indexPath, records)) {
    MoveFile(aside, replyName);
    return 0;
  }
  DeleteFile(aside);
  return 1;
}

}  // namespace

std::string ReplyFileName(const std::string& bbsId) { return ShortBbsId(bbsId) + ".MSG"; }

std::string ReplyFilePath(const std::string& directory, const std::string& bbsId) {
  const std::string path = JoinPath(directory, ReplyFileName(bbsId));
  if (bbsId.size() > kBbsIdLength) {
    // Stored before the reply file took the short name: adopted, not lost.
    const std::string longPath = JoinPath(directory, bbsId + ".MSG");
    if (!FileExists(path) && FileExists(longPath)) MoveFile(longPath, path);
  }
  return path;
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
  out.Close();
  DeleteFile(to);
  return false;
}

int AppendReply(const std::string& directory, MessageHeader& header, const std::string& text,
                const std::string& bbsId) {
  const auto length =
      text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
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
  // with its index.
  const auto giveBack = [&] {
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

  const std::size_t replyBlocks = (length + kBlockSize - 1) / kBlockSize + 1;
  std::string buffer(pad + (block == 0 ? kBlockSize : 0) + replyBlocks * kBlockSize, ' ');
  std::size_t at = pad;
  if (block == 0) {
    bbsId.copy(buffer.data(), std::min(bbsId.size(), kBlockSize));
    at = kBlockSize;
    block = 1;
  }
  char count[16];
  std::snprintf(count, sizeof count, "%-*d", static_cast<int>(header::kBlocksWidth),
                static_cast<int>(replyBlocks));
  std::memcpy(header.bytes + header::kBlocks, count, header::kBlocksWidth);
  std::memcpy(buffer.data() + at, header.bytes, kBlockSize);
  at += kBlockSize;
  for (const char c : text) {
    if (c == '\r') continue;
    buffer[at++] = c == '\n' ? static_cast<char>(kLineEnd) : c;
  }

  if (!reply.Write(buffer.data(), buffer.size()) ||
      !AppendIndexRecord(indexPath, static_cast<std::int32_t>(block))) {
    return giveBack();
  }
  return 1;
}

int ReadReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                   MessageHeader& block, const std::string& bbsId) {
  const File file = File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read);
  if (!file) return 0;
  const auto offset = HeaderOffset(index, position, file);
  if (!offset || file.ReadAt(*offset, block.bytes, kBlockSize) !=
                     static_cast<long long>(kBlockSize)) {
    return 0;
  }
  return static_cast<int>(kBlockSize);
}

int WriteReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                    const MessageHeader& block, const std::string& bbsId) {
  File file = File::Open(ReplyFilePath(directory, bbsId), OpenMode::Update);
  if (!file) return 0;
  const auto offset = HeaderOffset(index, position, file);
  if (!offset || !file.WriteAt(*offset, block.bytes, kBlockSize)) return 0;
  return static_cast<int>(kBlockSize);
}

int DeleteReply(const std::string& directory, std::uint16_t position, const std::string& bbsId) {
  const auto index = ReadIndex(directory, kRepliesSelector);
  if (!index || position >= IndexCount(*index)) return 0;
  const std::string indexPath = RepliesIndexPath(directory);
  const std::string replyPath = ReplyFilePath(directory, bbsId);
  if (index->size() - 1 == 1) return DeleteOnlyReply(indexPath, replyPath);
  return DeleteOneOfSeveral(*index, position, indexPath, replyPath);
}

}  // namespace tavro
