#include "reader/reading/shown_message.h"

#include <optional>
#include <string>

#include "reader/files/index_files.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/line_ends.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/view_fields.h"

namespace tavro {

bool LoadShownMessage(ReadingState& state, std::uint16_t messageIndex) {
  MessageHeader header;
  // A text may name UTF-8 in its CHRS or CHARSET line alone: it is read as
  // UTF-8 first, each 0xE3 that starts a character kept, and any other
  // text then has those bytes end lines as well, as in every single-byte
  // set the format takes 0xE3 for its line end.
  // A stored reply is UTF-8 when its section says so, which the view's
  // fields carry as a received message's do.
  std::optional<std::string> text =
      state.selector == kRepliesSelector
          ? ReadReply(state.directory, &state.index, messageIndex, header, state.control.bbsId,
                      true)
          : ReadMessage(state.directory, &state.index, messageIndex, header, true);
  if (!text) return false;
  if (!MessageShownFields(state.headers, state.fields, messageIndex).utf8 &&
      !NamesUtf8(KludgeValue(SplitKludgeLines(*text, false), KludgeKind::Charset))) {
    ReplaceLineEnds(*text, false);
  }
  state.header = header;
  state.position = IndexToOrder(state, messageIndex);
  state.text = *text;
  const std::size_t end = state.text.find_last_not_of(' ');
  state.text.erase(end == std::string::npos ? 0 : end + 1);
  return true;
}

std::uint16_t NewMessageConference(const ReadingState& state) {
  if (state.selector < 0) return 0;
  return static_cast<std::uint16_t>(
      FindConference(state.control, static_cast<std::uint16_t>(state.selector)));
}

std::optional<std::uint16_t> MessageOfBlock(const ReadingState& state, std::int32_t block) {
  const std::uint16_t count = IndexCount(state.index);
  for (std::uint16_t m = 0; m < count; ++m) {
    if (state.index[m].block == block) return m;
  }
  return std::nullopt;
}

}  // namespace tavro
