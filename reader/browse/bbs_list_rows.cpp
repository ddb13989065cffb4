#include "reader/browse/bbs_list_rows.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <strings.h>

#include "reader/platform/file_system.h"
#include "reader/unpack/bbs_directory.h"

namespace tavro {

std::vector<std::unique_ptr<BbsEntry>> ScanBbsDirectories() {
  std::vector<std::unique_ptr<BbsEntry>> rows;
  for (const std::string& name : FindEntries(".", "*", FindKind::Directories)) {
    if (IsReaderDirectory(name)) continue;
    if (std::unique_ptr<BbsEntry> entry = LoadBbsEntry(name)) rows.push_back(std::move(entry));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return BbsRowBefore(*a, *b); });
  return rows;
}

bool BbsRowBefore(const BbsEntry& a, const BbsEntry& b) {
  return strcasecmp(a.control.bbsId.c_str(), b.control.bbsId.c_str()) < 0;
}

std::string BbsRowTime(const ControlInfo& control) { return control.packetTime.substr(0, 5); }

std::uint16_t StoredReplyCount(const BbsEntry& bbs) {
  return CountIndex(bbs.directory, kRepliesSelector);
}

std::string DeleteQuestion(const std::string& bbsId, std::uint16_t replies, bool messagesOnly) {
  char text[512];
  if (replies > 0) {
    std::snprintf(text, sizeof text,
                  "Are you sure that you want to delete all messages plus %d unpacked %s for %s?",
                  replies, replies == 1 ? "reply" : "replies", bbsId.c_str());
  } else {
    std::snprintf(text, sizeof text, "Are you sure that you want to delete all messages for %s?",
                  bbsId.c_str());
  }
  std::string question = text;
  if (messagesOnly) question += "\n(You will still be able to enter messages for this BBS.)";
  return question;
}

BbsSnapshot MakeBbsSnapshot(const std::vector<const BbsEntry*>& rows) {
  BbsSnapshot snapshot;
  const std::size_t count =
      std::min<std::size_t>(rows.size(), std::numeric_limits<std::uint16_t>::max());
  snapshot.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BbsEntry& bbs = *rows[i];
    BbsSnapshotRow row;
    row.directory = &bbs.directory;
    row.control = &bbs.control;
    row.door = bbs.door.get();
    row.replyCount = std::min<std::uint16_t>(StoredReplyCount(bbs), kSnapshotMark - 1);
    snapshot.push_back(row);
  }
  return snapshot;
}

}  // namespace tavro
