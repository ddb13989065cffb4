// The reply file and Replies.NDX over fuzzed contents: once the start's
// repair has run, a second finds nothing; the replies read are the records
// of the index; an appended reply is read back as written, a refused one
// changes nothing; a deletion takes one reply away; and what the operations
// leave needs no repair.
//
// Input: the BBS id (a part; letters and digits kept), the reply file and
// Replies.NDX (parts), the position to delete (a byte), the header of the
// reply to append (128 bytes), then its text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;

constexpr std::uint16_t kMostReadReplies = 64;

std::uint16_t ReplyCount(const std::string& directory) {
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  return index ? IndexCount(*index) : 0;
}

// The text as a reply stores it and reading gives it back: without carriage
// returns, to its first zero byte, 0xE3 read as a line feed.
std::string ReadBack(const std::string& text) {
  std::string back;
  for (const char c : text) {
    if (c == '\0') break;
    if (c == '\r') continue;
    back += static_cast<unsigned char>(c) == 0xE3 ? '\n' : c;
  }
  return back;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");
  fuzz::FuzzInput input(data, size);
  std::string bbsId;
  for (const char c : input.Part()) {
    if (std::isalnum(static_cast<unsigned char>(c))) bbsId += c;
  }
  if (bbsId.empty()) bbsId = "TESTBBS";
  const std::string replyPath = JoinPath(directory, ReplyFileName(bbsId));
  const std::string indexPath = JoinPath(directory, IndexFileName(kRepliesSelector));
  FUZZ_CHECK(testsupport::WriteFileBytes(replyPath, input.Part()));
  FUZZ_CHECK(testsupport::WriteFileBytes(indexPath, input.Part()));
  const std::uint8_t deleted = input.Byte();
  MessageHeader header;
  const std::string headerBytes = input.Bytes(kBlockSize);
  std::memcpy(header.bytes, headerBytes.data(), headerBytes.size());
  const std::string text = input.Rest();

  RepairReplyFiles(directory, bbsId);
  FUZZ_CHECK(RepairReplyFiles(directory, bbsId).empty());

  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  const std::uint16_t count = index ? IndexCount(*index) : 0;
  std::vector<MessageHeader> headers;
  FUZZ_CHECK(ReadReplyHeaders(directory, index ? &*index : nullptr, headers, bbsId) <= count);
  // The first reply through the entries that open the file, the others
  // through the open file they call.
  const File replies = File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read);
  for (std::uint16_t position = 0; index && position < count && position < kMostReadReplies;
       ++position) {
    MessageHeader read;
    if (position == 0) {
      ReadReply(directory, &*index, position, read, bbsId);
      ReadReplyBlock(directory, *index, position, read, bbsId);
    } else {
      ReadReply(replies, &*index, position, read);
      ReadReplyBlock(replies, *index, position, read);
    }
  }

  const std::string replyBefore = ReadFileBytes(replyPath);
  const std::string indexBefore = ReadFileBytes(indexPath);
  if (AppendReply(directory, header, text, bbsId) == 1) {
    const std::optional<Index> after = ReadIndex(directory, kRepliesSelector);
    FUZZ_CHECK(after && IndexCount(*after) == count + 1);
    MessageHeader read;
    const auto stored = ReadReply(directory, &*after, count, read, bbsId);
    const std::string expected = ReadBack(text);
    FUZZ_CHECK(stored && stored->compare(0, expected.size(), expected) == 0);
    FUZZ_CHECK(std::memcmp(read.bytes + header::kBlocks, header.bytes + header::kBlocks,
                           header::kBlocksWidth) == 0);
  } else {
    FUZZ_CHECK(ReadFileBytes(replyPath) == replyBefore && ReadFileBytes(indexPath) == indexBefore);
  }
  FUZZ_CHECK(RepairReplyFiles(directory, bbsId).empty());

  const std::uint16_t before = ReplyCount(directory);
  const std::uint16_t position = before == 0 ? deleted : deleted % before;
  if (DeleteReply(directory, position, bbsId) == 1) {
    FUZZ_CHECK(position < before && ReplyCount(directory) == before - 1);
  } else {
    FUZZ_CHECK(ReplyCount(directory) == before);
  }
  FUZZ_CHECK(RepairReplyFiles(directory, bbsId).empty());
  return 0;
}
