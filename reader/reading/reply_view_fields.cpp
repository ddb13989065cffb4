#include "reader/reading/reply_view_fields.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "reader/files/message_fields.h"
#include "reader/files/reply_sections.h"
#include "reader/platform/cp437.h"

namespace tavro {

ViewFields ReadReplyViewFields(const std::string& directory, const std::string& bbsId,
                               const std::vector<MessageHeader>& headers, std::size_t count) {
  count = std::min(count, headers.size());
  ViewFields fields(count);
  for (const auto& [position, section] : SectionsOfStoredReplies(directory, bbsId)) {
    if (!section.utf8 || position >= count) continue;
    const MessageHeader& header = headers[position];
    // A field the section leaves empty is the header's, which is CP437.
    const auto inUtf8 = [&header](const std::string& whole, std::size_t offset) {
      return whole.empty() ? Cp437ToUtf8(StoredNameField(header, offset)) : whole;
    };
    const std::string to = inUtf8(section.to, header::kTo);
    const std::string from = Cp437ToUtf8(StoredNameField(header, header::kFrom));
    const std::string subject = inUtf8(section.subject, header::kSubject);
    LongFields found;
    found.to = to;
    found.from = from;
    found.subject = subject;
    found.utf8 = true;
    fields.Set(position, found, nullptr);
  }
  return fields;
}

}  // namespace tavro
