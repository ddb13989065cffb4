// The fields of the Replies view's UTF-8 replies: their text and their
// section's whole To and Subject are UTF-8, while the header holds the
// CP437 forms, so the view shows, lists and quotes them from the section.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reader/files/messages_dat.h"
#include "reader/reading/view_fields.h"

namespace tavro {

// The fields of the first `count` stored replies (their loaded `headers`)
// whose section in the reply file's sections says UTF-8: To and Subject
// from the section, From the header's converted to UTF-8. Replies without
// such a section have none and stay CP437.
ViewFields ReadReplyViewFields(const std::string& directory, const std::string& bbsId,
                               const std::vector<MessageHeader>& headers, std::size_t count);

}  // namespace tavro
