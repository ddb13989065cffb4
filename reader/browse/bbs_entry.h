// What the reader keeps of each BBS it lists: the BBS list owns one BbsEntry
// per BBS directory; its conference list and reading windows work on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/packing/bbs_snapshot.h"
#include "reader/shell/placement_rules.h"

namespace tavro {

// Which windows show a BBS is kept by the windows. When its BBS goes
// (deleted, or unpacked again) the record is freed only after the events
// already queued, so a window told to close still finds it.
struct BbsEntry {
  std::string directory;           // relative to the reader's current directory
  ControlInfo control;             // the directory's Control.Dat
  std::unique_ptr<DoorInfo> door;  // its Door.ID, none when unreadable
  // The view last opened from the conference list (a conference number, or
  // kPersonalSelector, kRepliesSelector, kBookmarksSelector): a later
  // opening of the list selects it.
  ConferenceSelector lastViewedConference = 0;
  bool listOpenedBefore = false;
  bool listMinimized = false;
  RelativePlacement placementState;  // the conference list's place in the client
};

// The BBS of `directory`; none when its Control.Dat cannot be read.
std::unique_ptr<BbsEntry> LoadBbsEntry(const std::string& directory);

}  // namespace tavro
