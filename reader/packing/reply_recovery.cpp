#include "reader/packing/reply_recovery.h"

#include <strings.h>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/bbs_directory.h"

namespace tavro {
namespace {

const char* PackingText(PackingFinding finding) {
  switch (finding) {
    case PackingFinding::None:
      break;
    case PackingFinding::Undone:
      return "Packing its replies was cut off; they are still stored, and the packet is as it "
             "was.";
    case PackingFinding::Finished:
      return "Packing its replies was cut off once the packet held them; the packing has been "
             "finished.";
    case PackingFinding::Unfinished:
      return "Packing its replies was cut off, and what it left could not be put right; this is "
             "tried again at the next start.";
  }
  return "";
}

const char* ReplyText(ReplyFinding finding) {
  switch (finding) {
    case ReplyFinding::DeletionUndone:
      return "Deleting a reply was cut off before it was done; the reply is still stored.";
    case ReplyFinding::DeletionFinished:
      return "Deleting a reply was cut off at its end; it has been finished.";
    case ReplyFinding::AppendUndone:
      return "A reply was being stored when the reader ended; it was not kept, and its text "
             "is still in its temporary reply file.";
    case ReplyFinding::TornIndexRecord:
      return "Replies.NDX ended in part of a record, which has been cut away.";
    case ReplyFinding::MissingReplies:
      return "Replies.NDX named replies that were lost from the reply file when the system "
             "stopped; their records have been removed.";
    case ReplyFinding::CannotRepair:
      return "An operation on the stored replies was cut off, and what it left could not be "
             "put right; this is tried again at the next start.";
  }
  return "";
}

}  // namespace

std::vector<BbsRecovery> RecoverStoredReplies(const std::string& outboundPath) {
  std::vector<BbsRecovery> recoveries;
  for (const std::string& name : FindEntries(".", "*", FindKind::Directories)) {
    if (IsReaderDirectory(name)) continue;
    const auto control = ReadControlFile(name);
    if (!control || !IsPlainBbsId(control->bbsId)) continue;
    BbsRecovery recovery{name, control->bbsId, PackingFinding::None, {}};
    // A packing finished or undone decides which reply files are there to check.
    recovery.packing = RecoverPacking(name, control->bbsId, outboundPath);
    recovery.replies = RepairReplyFiles(name, control->bbsId);
    recovery.bookmarks =
        CutPartialRecord(JoinPath(name, IndexFileName(kBookmarksSelector)), sizeof(IndexEntry));
    if (recovery.packing != PackingFinding::None || !recovery.replies.empty() ||
        recovery.bookmarks != RecordTail::Whole) {
      recoveries.push_back(std::move(recovery));
    }
  }
  return recoveries;
}

std::string RecoveryReport(const std::vector<BbsRecovery>& recoveries) {
  std::string report;
  for (const BbsRecovery& recovery : recoveries) {
    if (recovery.packing != PackingFinding::None || !recovery.replies.empty()) {
      report += "Stored replies of " + recovery.bbsId + ":\n";
    }
    if (recovery.packing != PackingFinding::None) {
      report += std::string("  ") + PackingText(recovery.packing) + "\n";
    }
    for (const ReplyFinding finding : recovery.replies) {
      report += std::string("  ") + ReplyText(finding) + "\n";
    }
    if (recovery.bookmarks != RecordTail::Whole) {
      report += "Bookmarks of " + recovery.bbsId + ":\n  " +
                (recovery.bookmarks == RecordTail::Cut
                     ? "Bookmark.NDX ended in part of a record, which has been cut away.\n"
                     : "Bookmark.NDX ends in part of a record, which could not be cut away; "
                       "this is tried again at the next start.\n");
    }
  }
  return report;
}

}  // namespace tavro
