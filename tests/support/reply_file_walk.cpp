#include "tests/support/reply_file_walk.h"

#include <cstdlib>
#include <cstring>

namespace tavro::testsupport {

ReplyFileWalk WalkReplyFile(const std::string& bytes, const std::string& index,
                            const std::string& bbsId) {
  ReplyFileWalk walk;
  if (bytes.size() % kBlockSize != 0) {
    walk.error = "the file is no whole number of blocks";
    return walk;
  }
  if (bytes.empty()) {
    if (!index.empty()) walk.error = "an index without replies";
    return walk;
  }
  if (bytes.compare(0, kBlockSize, bbsId + std::string(kBlockSize - bbsId.size(), ' ')) != 0) {
    walk.error = "block 0 is not the BBS id";
    return walk;
  }
  std::string records;
  for (std::size_t block = 1; block * kBlockSize < bytes.size();) {
    const std::string at = "the reply at block " + std::to_string(block) + ": ";
    WalkedReply reply;
    std::memcpy(reply.header.bytes, bytes.data() + block * kBlockSize, kBlockSize);
    const std::string count(bytes, block * kBlockSize + header::kBlocks, header::kBlocksWidth);
    const std::size_t blocks = std::strtoul(count.c_str(), nullptr, 10);
    const std::string digits = std::to_string(blocks);
    if (count != digits + std::string(header::kBlocksWidth - digits.size(), ' ')) {
      walk.error = at + "block count \"" + count + "\"";
      return walk;
    }
    if (blocks < 2 || (block + blocks) * kBlockSize > bytes.size()) {
      walk.error = at + "its blocks do not fit the file";
      return walk;
    }
    for (std::size_t i = (block + 1) * kBlockSize; i < (block + blocks) * kBlockSize; ++i) {
      if (bytes[i] == '\n' || bytes[i] == '\r') {
        walk.error = at + "a line feed or carriage return in its text";
        return walk;
      }
      reply.text += bytes[i] == '\xE3' ? '\n' : bytes[i];
    }
    for (int shift = 0; shift < 32; shift += 8) records += static_cast<char>(block >> shift);
    records += '\xFE';
    walk.replies.push_back(reply);
    block += blocks;
  }
  if (index != records) walk.error = "Replies.NDX does not name the replies' header blocks";
  return walk;
}

}  // namespace tavro::testsupport
