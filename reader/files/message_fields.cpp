#include "reader/files/message_fields.h"

#include <algorithm>
#include <cctype>

namespace tavro {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct FieldSources {
  std::size_t offset;
  std::string_view HeadersDatEntry::*section;
  KludgeKind kludge;
  std::string MessageFields::*field;
};
constexpr FieldSources kFields[] = {
    {header::kTo, &HeadersDatEntry::to, KludgeKind::LongTo, &MessageFields::to},
    {header::kFrom, &HeadersDatEntry::sender, KludgeKind::LongFrom, &MessageFields::from},
    {header::kSubject, &HeadersDatEntry::subject, KludgeKind::LongSubject, &MessageFields::subject},
};

}  // namespace

bool LongFieldFits(std::string_view headerField, std::string_view longField) {
  headerField = WithoutTrailingBlanks(headerField);
  longField = WithoutTrailingBlanks(longField);
  if (longField.empty() || longField.size() > kMaxLongField ||
      longField.size() < headerField.size()) {
    return false;
  }
  const bool control = std::any_of(longField.begin(), longField.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (control) return false;
  for (std::size_t i = 0; i < headerField.size(); ++i) {
    const auto a = static_cast<unsigned char>(headerField[i]);
    const auto b = static_cast<unsigned char>(longField[i]);
    if (a >= 0x80 || b >= 0x80) break;
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

MessageFields ResolveMessageFields(const MessageHeader& header, const HeadersDatEntry* section,
                                   const KludgeBlock* kludges) {
  MessageFields fields;
  std::string headerFields[3];
  for (std::size_t i = 0; i < 3; ++i) {
    headerFields[i] = std::string(
        WithoutTrailingBlanks(HeaderField(header, kFields[i].offset, header::kNameWidth)));
  }
  if (section) {
    for (std::size_t i = 0; i < 3 && section; ++i) {
      const std::string_view value = section->*kFields[i].section;
      if (!value.empty() && !LongFieldFits(headerFields[i], value)) section = nullptr;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view chosen = headerFields[i];
    if (section && !(section->*kFields[i].section).empty()) {
      chosen = section->*kFields[i].section;
    } else if (kludges) {
      const std::string_view value = KludgeValue(*kludges, kFields[i].kludge);
      if (LongFieldFits(headerFields[i], value)) chosen = value;
    }
    fields.*kFields[i].field = std::string(WithoutTrailingBlanks(chosen));
  }
  if (section) {
    fields.utf8 = section->utf8;
    fields.messageId = std::string(section->messageId);
    fields.inReplyTo = std::string(section->inReplyTo);
    fields.zoneMinutes = ZoneMinutes(section->whenWritten);
  }
  if (kludges) {
    if (fields.messageId.empty())
      fields.messageId = std::string(KludgeValue(*kludges, KludgeKind::MessageId));
    if (fields.inReplyTo.empty())
      fields.inReplyTo = std::string(KludgeValue(*kludges, KludgeKind::Reply));
  }
  return fields;
}

}  // namespace tavro
