#include "reader/reading/read_marks.h"

#include <algorithm>

#include "reader/reading/sort_order.h"

namespace tavro {
namespace {

std::uint16_t ViewMessageCount(ReadingState& state) {
  switch (state.selector) {
    case kBookmarksSelector:
      return CountIndex(state.directory, kBookmarksSelector);
    case kRepliesSelector:
      state.headersReady.Wait();
      return state.headerCount;
    default:
      return IndexCount(state.index);
  }
}

}  // namespace

bool LoadReadFlags(ReadingState& state) {
  state.readFlags.assign(ViewMessageCount(state), 0);
  const std::string name = ReadFlagsFileName(state.control, state.selector);
  if (name.empty()) return false;
  return ReadFlagsFile(JoinPath(state.directory, name), state.readFlags);
}

int SaveReadFlags(const ReadingState& state) {
  const std::string name = ReadFlagsFileName(state.control, state.selector);
  if (name.empty()) return 0;
  return WriteFlagsFile(JoinPath(state.directory, name), state.readFlags) ? 1 : 0;
}

std::uint16_t IsRead(const std::vector<std::uint16_t>& flags, std::uint16_t messageIndex) {
  return messageIndex < flags.size() ? flags[messageIndex] : 0;
}

void MarkRead(std::vector<std::uint16_t>& flags, std::uint16_t messageIndex, std::uint16_t value) {
  if (messageIndex < flags.size()) flags[messageIndex] = value;
}

namespace {

// Stores and returns the view's read count.
std::uint16_t RecordReadCount(const ReadingState& state) {
  const auto count =
      static_cast<std::uint16_t>(std::count_if(state.readFlags.begin(), state.readFlags.end(),
                                               [](std::uint16_t flag) { return flag != 0; }));
  WriteReadCount(state.directory, state.control, state.selector, count);
  return count;
}

}  // namespace

std::optional<std::uint16_t> RecordDisplayedMessage(ReadingState& state,
                                                    std::uint16_t messageIndex) {
  if (!IsRead(state.readFlags, messageIndex)) MarkRead(state.readFlags, messageIndex, 1);
  if (state.selector == kRepliesSelector) return std::nullopt;
  WriteLastRead(state.directory, state.control, state.selector,
                static_cast<std::uint16_t>(state.position + 1));
  return RecordReadCount(state);
}

std::optional<std::uint16_t> RecordUnread(ReadingState& state, std::uint16_t messageIndex) {
  if (state.selector == kRepliesSelector || state.selector == kBookmarksSelector ||
      messageIndex >= state.readFlags.size()) {
    return std::nullopt;
  }
  MarkRead(state.readFlags, messageIndex, 0);
  return RecordReadCount(state);
}

std::optional<std::uint16_t> NextUnreadPosition(const ReadingState& state, std::uint16_t position) {
  const std::uint16_t count = IndexCount(state.index);
  for (std::uint32_t next = position + 1u; next < count; ++next) {
    const auto at = static_cast<std::uint16_t>(next);
    if (!IsRead(state.readFlags, OrderToIndex(state, at))) return at;
  }
  return std::nullopt;
}

std::uint16_t StartPosition(const ReadingState& state) {
  const std::uint16_t value = ReadLastRead(state.directory, state.control, state.selector);
  if (value == 0 || value == kNoSlotValue || value - 1 >= IndexCount(state.index)) return 0;
  return static_cast<std::uint16_t>(value - 1);
}

}  // namespace tavro
