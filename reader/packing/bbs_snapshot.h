// What the BBS list hands the reply packing: per row in list order the
// list's own records (not copies; valid while the list keeps the rows) and
// the count of stored replies. Bit 15 of a count is the requester's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/files/control_file.h"

namespace tavro {

struct BbsSnapshotRow {
  const std::string* directory = nullptr;
  const ControlInfo* control = nullptr;
  const DoorInfo* door = nullptr;  // none without Door.ID
  std::uint16_t replyCount = 0;
};
using BbsSnapshot = std::vector<BbsSnapshotRow>;
constexpr std::uint16_t kSnapshotMark = 0x8000;

}  // namespace tavro
