// The reader's start puts right what a crash left of its stored replies:
// for every BBS directory, a packing cut off is undone or finished, then
// the reply file and its index are checked and repaired, and a bookmark
// record a write cut short is cut away.
#pragma once

#include <string>
#include <vector>

#include "reader/files/reply_file.h"
#include "reader/packing/pack_replies.h"
#include "reader/platform/file_system.h"

namespace tavro {

struct BbsRecovery {
  std::string directory;
  std::string bbsId;
  PackingFinding packing = PackingFinding::None;
  std::vector<ReplyFinding> replies;
  RecordTail bookmarks = RecordTail::Whole;  // Bookmark.NDX's torn last record
};

// Every subdirectory of the current directory with a readable Control.Dat
// (the BBS list's rule) that had anything to put right or report, packets
// being looked for in `outboundPath`.
std::vector<BbsRecovery> RecoverStoredReplies(const std::string& outboundPath);

// What the user is told: a line for each finding, "" when there are none.
std::string RecoveryReport(const std::vector<BbsRecovery>& recoveries);

}  // namespace tavro
