// The messages of one BBS directory with the fields they show: what the
// search's scan and its index both read, in the order of Messages.Dat or
// one by one where the index found them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reader/files/headers_dat.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/files/messages_dat.h"

namespace tavro {

// Where a BBS's Messages.Dat stands: size and modification time, which tell
// whether what was read of it before still holds.
struct MessagesSignature {
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const MessagesSignature& other) const {
    return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};
// nullopt when the directory has no readable Messages.Dat.
std::optional<MessagesSignature> SignatureOfMessages(const std::string& directory);

struct WalkedMessage {
  std::int32_t block = 0;  // of its header in Messages.Dat
  MessageHeader header;    // as stored, but for the fixed conference bytes
  std::uint16_t conference = 0;
  MessageFieldViews fields;  // To, From, Subject as shown; valid until the next read
  std::string_view text;     // the stored text (0xE3 line ends, padding); the same
};

class BbsMessages {
 public:
  // Messages.Dat of the directory, and its HEADERS.DAT when it has one,
  // which gives the fields it can stand for.
  explicit BbsMessages(const std::string& directory);
  bool IsOpen() const { return source_.IsOpen(); }

  // The message whose header is `block`; false when there is none there.
  bool At(std::int32_t block, WalkedMessage& message);
  // Calls visit for each message header from block 1 on, following the
  // headers by their block counts and trying the next block where one is
  // no header; visit returns false to stop, and so does `cancel` becoming
  // true. False when Messages.Dat cannot be read.
  bool Walk(const std::atomic<bool>& cancel,
            const std::function<bool(const WalkedMessage&)>& visit);

 private:
  MessageTextSource source_;
  std::uint64_t size_ = 0;
  std::optional<HeadersDat> sections_;
};

}  // namespace tavro
