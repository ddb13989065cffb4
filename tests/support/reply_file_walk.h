// A reply file read as its layout says, without the reader's functions, so
// that tests can check what those functions wrote: 128-byte blocks, block 0
// the BBS id, then per reply a header whose block count covers its text,
// line ends as 0xE3; Replies.NDX names each header block in turn.
#pragma once

#include <string>
#include <vector>

#include "reader/files/messages_dat.h"

namespace tavro::testsupport {

struct WalkedReply {
  MessageHeader header;
  std::string text;  // line ends as line feeds, the padding blanks kept
};

struct ReplyFileWalk {
  std::vector<WalkedReply> replies;  // those before the first break
  std::string error;                 // where the bytes break the layout; empty when they do not
};

// The replies of the reply file `bytes` of the BBS `bbsId`, checked
// against its index `index` (the bytes of Replies.NDX).
ReplyFileWalk WalkReplyFile(const std::string& bytes, const std::string& index,
                            const std::string& bbsId);

}  // namespace tavro::testsupport
