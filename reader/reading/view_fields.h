// The whole sender, recipient and subject of a view's messages where the
// packet gives more than the header's 25 characters, and the messages
// written in UTF-8: what the reading window, the message list, the sort and
// the filter show and work on. The header loader makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/files/headers_dat.h"
#include "reader/files/index_files.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/messages_dat.h"

namespace tavro {

// What a message has beyond its header, as views into the ViewFields it
// came from (valid while that lives unchanged); an empty field is the
// header's.
struct LongFields {
  std::string_view to;
  std::string_view from;
  std::string_view subject;
  bool utf8 = false;                   // the fields and the text are UTF-8, not CP437
  std::optional<WrittenTime> written;  // from the section's WhenWritten
};

// The ids of the HEADERS.DAT section a message's fields came from (either
// may be empty), for the thread order; views as LongFields are.
struct SectionIds {
  std::string_view messageId;
  std::string_view inReplyTo;
};

// Kept only for the messages that have any, by message index, their texts
// in one block.
class ViewFields {
 public:
  // Room for `messages` message indexes; Set makes more as needed.
  explicit ViewFields(std::size_t messages = 0);
  // `ids`: those of the section used, nullptr when none was.
  void Set(std::uint16_t messageIndex, const LongFields& fields, const SectionIds* ids);
  // Takes over the fields of `later`, which were read for messages this
  // one has none for.
  void Append(const ViewFields& later);
  // nullopt when the message has none.
  std::optional<LongFields> Find(std::uint16_t messageIndex) const;
  // nullopt when no section was used for the message.
  std::optional<SectionIds> FindIds(std::uint16_t messageIndex) const;
  // The message's written time, or nullptr; cheaper than Find for the sort.
  const WrittenTime* FindWritten(std::uint16_t messageIndex) const;
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t start = 0;        // of its texts in texts_, one after the other
    std::uint16_t lengths[5] = {};  // to, from, subject, message id, reply id
    bool utf8 = false;
    bool section = false;
    bool hasWritten = false;
    WrittenTime written;
  };
  const Entry* EntryOf(std::uint16_t messageIndex) const;
  std::vector<std::uint32_t> slots_;  // by message index: 0 none, else entry + 1
  std::vector<Entry> entries_;
  std::string texts_;
};

// The long fields of the first `count` messages of a view whose index
// entries (`index`) and loaded headers (`headers`) are given, from
// HEADERS.DAT (`headersDat`, or nullopt) and, in a QWKE packet, from the
// kludge lines of the texts whose header field is full and not covered by
// their section (only those texts are read, from `messagesPath`).
ViewFields ReadViewFields(const std::string& messagesPath, const Index& index,
                          const std::vector<MessageHeader>& headers, std::size_t count,
                          const std::optional<HeadersDat>& headersDat, bool qwke);

// HEADERS.DAT of the packet in `directory` as the view's fields read it:
// limits of a Messages.Dat of one block per message. nullopt without one.
std::optional<HeadersDat> ReadPacketHeadersDat(const std::string& directory);

// The fields of a loaded message as they are listed, sorted and filtered:
// the long ones where the loader found them, else the loaded header's
// (trimmed, up to a zero byte). Views into `headers` and `fields`, valid
// until the view's next load; empty fields for a message index past the
// loaded headers.
struct ShownFields {
  std::string_view to;
  std::string_view from;
  std::string_view subject;
  bool utf8 = false;
  std::optional<WrittenTime> written;
};
ShownFields MessageShownFields(const std::vector<MessageHeader>& headers, const ViewFields& fields,
                               std::uint16_t messageIndex);

// The shown message's fields (its `header` as read with its text, message
// index `messageIndex`): the header's whole 25 characters, or the QWKE lines
// among `kludges` (split from its text), unless the loader found longer
// ones.
ShownFields DisplayedMessageFields(const MessageHeader& header, const ViewFields& fields,
                                   std::uint16_t messageIndex, const KludgeBlock& kludges);

}  // namespace tavro
