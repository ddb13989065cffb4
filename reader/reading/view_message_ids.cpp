#include "reader/reading/view_message_ids.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "reader/files/headers_dat.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/platform/file_system.h"
#include "reader/reading/view_fields.h"

namespace tavro {

std::vector<MessageIds> ReadViewMessageIds(const ReadingState& state) {
  state.headersReady.Wait();
  std::vector<MessageIds> ids;
  if (state.selector == kRepliesSelector) return ids;
  const std::string path = JoinPath(state.directory, "Messages.Dat");
  MessageTextSource texts(path);
  const std::optional<std::uint64_t> size = FileSize(path);
  if (!texts.IsOpen() || !size) return ids;

  // HEADERS.DAT covers the whole packet, not just this view.
  const std::optional<HeadersDat> headersDat = ReadPacketHeadersDat(state.directory);
  const bool qwke = state.qwke;

  const std::size_t count =
      std::min({static_cast<std::size_t>(state.headerCount), state.headers.size(),
                static_cast<std::size_t>(IndexCount(state.index))});
  ids.resize(count);
  for (std::size_t m = 0; m < count; ++m) {
    const std::int32_t block = state.index[m].block;
    if (block < 0) continue;
    const HeadersDatEntry* section =
        headersDat ? headersDat->Find(static_cast<std::uint64_t>(block) * kBlockSize) : nullptr;
    // A section that gives the message's id gives the id it answers too
    // where there is one: the text need not be read then.
    if (section) {
      const MessageFieldViews fields = ResolveMessageFieldViews(state.headers[m], section, nullptr);
      if (!fields.messageId.empty()) {
        ids[m] = {std::string(fields.messageId), std::string(fields.inReplyTo)};
        continue;
      }
    }
    const std::optional<StoredMessage> message = texts.Read(block);
    if (!message) continue;
    const KludgeBlock kludges = SplitKludgeLines(ShownText(message->text), qwke);
    if (section) {
      const MessageFieldViews fields = ResolveMessageFieldViews(message->header, section, &kludges);
      ids[m] = {std::string(fields.messageId), std::string(fields.inReplyTo)};
    } else {
      // Without a section the ids are the kludge lines' alone, and the
      // header's fields need not be looked at.
      ids[m] = {std::string(KludgeValue(kludges, KludgeKind::MessageId)),
                std::string(KludgeValue(kludges, KludgeKind::Reply))};
    }
  }
  return ids;
}

}  // namespace tavro
