#include "reader/reading/view_fields.h"

#include <algorithm>
#include <utility>

#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/platform/file_system.h"
#include "reader/reading/reading_state.h"

namespace tavro {
namespace {

constexpr std::size_t kNameOffsets[] = {header::kTo, header::kFrom, header::kSubject};
constexpr std::string_view HeadersDatEntry::*kSectionFields[] = {
    &HeadersDatEntry::to, &HeadersDatEntry::sender, &HeadersDatEntry::subject};

// A QWKE door writes a long field's kludge line only when the header's 25
// characters are filled; a text is read for them only when one is full
// and its section, if any, does not give that field.
bool MayHoldQwkeFields(const MessageHeader& header, const HeadersDatEntry* section) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (StoredNameField(header, kNameOffsets[i]).size() == header::kNameWidth &&
        (!section || (section->*kSectionFields[i]).empty())) {
      return true;
    }
  }
  return false;
}

std::string LongerOnly(std::string_view chosen, std::string_view headerField) {
  return chosen == headerField ? std::string() : std::string(chosen);
}

}  // namespace

void ViewFields::Set(std::uint16_t messageIndex, LongFields fields) {
  if (slots_.size() <= messageIndex) slots_.resize(static_cast<std::size_t>(messageIndex) + 1, 0);
  entries_.push_back(std::move(fields));
  slots_[messageIndex] = static_cast<std::uint32_t>(entries_.size());
}

const LongFields* ViewFields::Find(std::uint16_t messageIndex) const {
  if (messageIndex >= slots_.size() || slots_[messageIndex] == 0) return nullptr;
  return &entries_[slots_[messageIndex] - 1];
}

std::optional<HeadersDat> ReadPacketHeadersDat(const std::string& directory) {
  const std::optional<std::uint64_t> size = FileSize(JoinPath(directory, "Messages.Dat"));
  if (!size) return std::nullopt;
  return ReadHeadersDat(directory, *size, static_cast<std::size_t>(*size / kBlockSize));
}

ViewFields ReadViewFields(const std::string& messagesPath, const Index& index,
                          const std::vector<MessageHeader>& headers, std::size_t count,
                          const std::optional<HeadersDat>& headersDat, bool qwke) {
  ViewFields fields;
  if (!headersDat && !qwke) return fields;
  count = std::min({count, headers.size(), index.size()});
  std::optional<MessageTextSource> texts;
  for (std::size_t m = 0; m < count; ++m) {
    const std::int32_t block = index[m].block;
    if (block < 0) continue;
    const MessageHeader& header = headers[m];
    const HeadersDatEntry* section =
        headersDat ? headersDat->Find(static_cast<std::uint64_t>(block) * kBlockSize) : nullptr;
    std::optional<StoredMessage> message;
    KludgeBlock kludges;
    const bool readText = qwke && MayHoldQwkeFields(header, section);
    if (readText) {
      if (!texts) texts.emplace(messagesPath);
      message = texts->Read(block);
      if (message) kludges = SplitKludgeLines(ShownText(message->text), true);
    }
    if (!section && !message) continue;
    const MessageFieldViews views =
        ResolveMessageFieldViews(header, section, message ? &kludges : nullptr);
    LongFields found;
    found.to = LongerOnly(views.to, StoredNameField(header, header::kTo));
    found.from = LongerOnly(views.from, StoredNameField(header, header::kFrom));
    found.subject = LongerOnly(views.subject, StoredNameField(header, header::kSubject));
    found.utf8 = views.utf8;
    if (found.utf8 || !found.to.empty() || !found.from.empty() || !found.subject.empty()) {
      fields.Set(static_cast<std::uint16_t>(m), std::move(found));
    }
  }
  return fields;
}

ShownFields DisplayedMessageFields(const ReadingState& state, std::uint16_t messageIndex,
                                   const KludgeBlock& kludges) {
  if (messageIndex < state.headers.size()) return MessageShownFields(state, messageIndex);
  const MessageFieldViews views = ResolveMessageFieldViews(state.header, nullptr, &kludges);
  return {views.to, views.from, views.subject, false};
}

ShownFields MessageShownFields(const ReadingState& state, std::uint16_t messageIndex) {
  ShownFields shown;
  if (messageIndex >= state.headers.size()) return shown;
  const MessageHeader& header = state.headers[messageIndex];
  shown.to = StoredNameField(header, header::kTo);
  shown.from = StoredNameField(header, header::kFrom);
  shown.subject = StoredNameField(header, header::kSubject);
  if (const LongFields* found = state.fields.Find(messageIndex)) {
    if (!found->to.empty()) shown.to = found->to;
    if (!found->from.empty()) shown.from = found->from;
    if (!found->subject.empty()) shown.subject = found->subject;
    shown.utf8 = found->utf8;
  }
  return shown;
}

}  // namespace tavro
