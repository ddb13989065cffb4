// The messages of unpacking: from the packet dialog and the unpack threads
// to the BBS list, and the packet dialog's own.
#pragma once

#include <string>
#include <vector>

#include "reader/unpack/packet_scan.h"
#include "reader/unpack/unpack_request.h"

namespace tavro {

// An unpack of the packet of `bbsId` begins: the BBS list counts it, closes
// the windows of that BBS and takes its row out.
struct UnpackStarted {
  std::string bbsId;
};

// Posted by the unpack thread to the BBS list: the BBS of `bbsId` has been
// unpacked (its row comes back), or could not be (the failure is shown).
// Either way one unpack fewer is in progress.
struct UnpackEnded {
  std::string bbsId;
};
struct UnpackFailed {
  UnpackOutcome outcome;  // says why
};

// The inbound packet of `bbsId` dated `date` was deleted: the packet dialog
// removes its line.
struct PacketDeleted {
  std::string bbsId;
  std::string date;
};

// The packet dialog's own: fill the list (posted to itself), and from the
// identification thread a packet line and the end of the scan.
struct FillPacketList {};
// Packets arrived in a watched directory: the open packet dialog lists anew.
struct RefreshPacketList {};
struct AddPacketLine {
  PacketEntry entry;
};
struct PacketScanEnded {};

// To the packet unpacking (packet_unpacking.h): the scan that identified
// the packets copied in from elsewhere has ended, listing every packet it
// found; and a queued unpack has ended, well or not.
struct OutsidePacketsIdentified {
  std::vector<PacketEntry> entries;
};
struct QueuedUnpackEnded {};

}  // namespace tavro
