// Who else learns that a BBS's messages changed: the BBS list reports each
// unpack and each deletion here, and the program's assembly sets the one
// listener (the search index), which the browsing windows do not know.
#pragma once

#include <functional>
#include <string>

namespace tavro {

enum class BbsChange {
  kUnpacked,         // a packet was unpacked into the directory
  kMessagesDeleted,  // "Delete Msgs": the messages are gone, the directory stays
  kDeleted,          // "Delete BBS": the directory is gone
};

using BbsChangeListener = std::function<void(const std::string& directory, BbsChange change)>;

// Replaces the listener; an empty one listens to nothing. Main thread only.
void SetBbsChangeListener(BbsChangeListener listener);
// Tells the listener, if there is one, before returning.
void ReportBbsChange(const std::string& directory, BbsChange change);

}  // namespace tavro
