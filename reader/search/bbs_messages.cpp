#include "reader/search/bbs_messages.h"

#include <sys/stat.h>

#include <algorithm>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/reading/view_fields.h"

namespace tavro {
namespace {

std::string MessagesPath(const std::string& directory) {
  return ResolveName(JoinPath(directory, "Messages.Dat"));
}

}  // namespace

std::optional<MessagesSignature> SignatureOfMessages(const std::string& directory) {
  const std::string path = MessagesPath(directory);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return MessagesSignature{static_cast<std::uint64_t>(info.st_size),
                           static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                               info.st_mtim.tv_nsec};
}

BbsMessages::BbsMessages(const std::string& directory) : source_(MessagesPath(directory)) {
  if (!source_.IsOpen()) return;
  if (const std::optional<MessagesSignature> signature = SignatureOfMessages(directory)) {
    size_ = signature->size;
  }
  sections_ = ReadPacketHeadersDat(directory);
}

bool BbsMessages::At(std::int32_t block, WalkedMessage& message) {
  std::optional<StoredMessage> stored = source_.Read(block);
  if (!stored || !IsMessageHeader(stored->header, block, size_)) return false;
  message.block = block;
  message.header = stored->header;
  MessageHeader& h = message.header;
  FixConferenceBytes(h);
  message.conference = HeaderConference(h);
  const HeadersDatEntry* section =
      sections_ ? sections_->Find(static_cast<std::uint64_t>(block) * kBlockSize) : nullptr;
  message.fields = ResolveMessageFieldViews(h, section, nullptr);
  message.text = stored->text;
  return true;
}

bool BbsMessages::Walk(const std::atomic<bool>& cancel,
                       const std::function<bool(const WalkedMessage&)>& visit) {
  if (!source_.IsOpen()) return false;
  // Blocks are numbered in 32 bits.
  const std::uint64_t blocks = std::min<std::uint64_t>(size_ / kBlockSize, 0x7FFFFFFF);
  WalkedMessage message;
  std::uint64_t block = 1;
  while (block < blocks && !cancel.load(std::memory_order_relaxed)) {
    if (!At(static_cast<std::int32_t>(block), message)) {
      ++block;
      continue;
    }
    if (!visit(message)) break;
    block += std::max<std::uint16_t>(1, HeaderBlockCount(message.header));
  }
  return true;
}

}  // namespace tavro
