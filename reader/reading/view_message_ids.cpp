#include "reader/reading/view_message_ids.h"

#include <algorithm>
#include <optional>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/message_text_source.h"
#include "reader/reading/view_fields.h"

namespace tavro {

std::vector<MessageIds> ReadViewMessageIds(const ReadingState& state) {
  state.headersReady.Wait();
  std::vector<MessageIds> ids;
  if (state.selector == kRepliesSelector) return ids;
  MessageTextSource texts(JoinPath(state.directory, "Messages.Dat"));
  if (!texts.IsOpen()) return ids;

  const std::size_t count =
      std::min({static_cast<std::size_t>(state.headerCount), state.headers.size(),
                static_cast<std::size_t>(IndexCount(state.index))});
  ids.resize(count);
  for (std::size_t m = 0; m < count; ++m) {
    const std::int32_t block = state.index[m].block;
    if (block < 0) continue;
    // The ids of the HEADERS.DAT section the loader used; one that gives
    // the message's id gives the id it answers too where there is one, and
    // the text need not be read then.
    const std::optional<SectionIds> section = state.fields.FindIds(static_cast<std::uint16_t>(m));
    if (section && !section->messageId.empty()) {
      ids[m] = {std::string(section->messageId), std::string(section->inReplyTo)};
      continue;
    }
    const std::optional<StoredMessage> message = texts.Read(block);
    if (!message) continue;
    const KludgeBlock kludges =
        SplitMessageKludgeLines(ShownText(message->text), state.headers[m], state.qwke);
    const std::string_view inReplyTo = section && !section->inReplyTo.empty()
                                           ? section->inReplyTo
                                           : KludgeValue(kludges, KludgeKind::Reply);
    ids[m] = {std::string(KludgeValue(kludges, KludgeKind::MessageId)), std::string(inReplyTo)};
  }
  return ids;
}

}  // namespace tavro
