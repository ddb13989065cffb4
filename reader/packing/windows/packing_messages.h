// The messages of reply packing: between the packing dialogs, the BBS list
// and the windows that show stored replies.
#pragma once

#include <string>

#include "reader/packing/bbs_snapshot.h"
#include "reader/packing/pack_replies.h"

namespace tavro {

// Broadcast before the replies of a BBS are packed; `directory` is that
// BbsEntry's own string, compared as such: its replies row and view let go.
struct RepliesPacked {
  const std::string& directory;
};

// Answered by the BBS list: its rows with their reply counts.
struct BbsSnapshotRequest {
  BbsSnapshot snapshot;
};

// Sent by the path dialog to its owner: the directory the user chose.
struct PathChosen {
  std::string path;
};

// Posted by the packing thread to the note shown meanwhile.
struct PackingEnded {
  PackOutcome outcome;
};

}  // namespace tavro
