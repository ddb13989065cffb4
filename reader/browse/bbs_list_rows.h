// The rows of the BBS list: which directories are BBSes, their order, the
// texts of their columns and the questions asked before deleting one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/browse/bbs_entry.h"

namespace tavro {

// Every subdirectory of the current directory with a readable Control.Dat,
// leaving out the reader's work directory (its name compared ignoring
// case); in BBS list order.
std::vector<std::unique_ptr<BbsEntry>> ScanBbsDirectories();

// List order: by BBS id, ignoring case.
bool BbsRowBefore(const BbsEntry& a, const BbsEntry& b);

// The "Time" column: hours and minutes of the packet time.
std::string BbsRowTime(const ControlInfo& control);

// Records of the BBS's Replies.NDX.
std::uint16_t StoredReplyCount(const BbsEntry& bbs);

// The question before "Delete Msgs" (`messagesOnly`) or "Delete BBS".
std::string DeleteQuestion(const std::string& bbsId, std::uint16_t replies, bool messagesOnly);

// The snapshot of `rows` with their reply counts (at most 0x7FFF each, so
// that bit 15 stays free); at most 65535 rows.
BbsSnapshot MakeBbsSnapshot(const std::vector<const BbsEntry*>& rows);

}  // namespace tavro
