// Identifying the packets of the inbound directory: each new "*.q*" file is
// tagged with its BBS id, date and archiver, extracting only its Control.Dat.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"

namespace tavro {

// Why an inbound file is no QWK packet.
enum class NotPacketReason {
  None,            // it is one
  Unstated,        // tagged so without a reason
  Empty,           // the file holds no bytes
  Unreadable,      // it cannot be opened or read
  UnknownKind,     // its first bytes are those of no archive kind the reader knows
  Damaged,         // its archive directory cannot be read or does not add up
  OverLimits,      // its Control.Dat, by the directory or as written, is past all bounds
  UnsafeName,      // its Control.Dat's name, or what its unarchiver wrote, leaves the directory
  NoControlFile,   // the unarchiver found no Control.Dat in it
  BadControlFile,  // its Control.Dat is cut short, or its BBS id can name no directory
};

// One inbound file of the packet list: an identified packet, or a file
// that is none (bbsId "Not a QWK Packet", `notPacket` saying why).
struct PacketEntry {
  std::string path;      // as handed to archivers (see PacketPath)
  std::string fileName;  // without its directory
  std::string bbsId;     // the "QWKBBSID" tag
  std::string date;      // the "QWKDATE" tag, empty when absent
  std::string archiver;  // the "ARCHIVER" tag, empty when absent
  std::string line;      // "%-8.8s * %-14.14s * %s": id, date, file name
  NotPacketReason notPacket = NotPacketReason::None;
};
// Called on the identification thread for every listed packet.
using PacketReport = std::function<void(const PacketEntry&)>;

// The entry of an inbound file carrying `bbsId`, with its other tags.
PacketEntry MakePacketEntry(const std::string& inboundPath, const std::string& fileName,
                            const std::string& bbsId);

// yy-mm-dd hh:mm from a packet's mm-dd-yyyy date and hh:mm:ss time.
std::string PacketDateText(const std::string& date, const std::string& time);

// Identifies one inbound file unless it is tagged already and is still the
// file it was tagged as (same size and modification time); reports it when
// it is (or becomes) a packet, or is found to be none. A file whose
// unarchiver cannot be used stays untagged and unreported, to be tried
// again.
void IdentifyPacket(const std::string& inboundPath, const std::string& fileName,
                    const ProgramOptions& options, const PacketReport& report,
                    const StopSignal& stop);

// Identifies every inbound packet on a thread of its own, with the settings
// as they are now; `finished` runs on that thread once the scan has ended
// and WaitPacketScan would return 0 (on the caller's thread when none could
// be started). False, and nothing started, while an earlier scan is still
// running.
bool StartPacketScan(const PacketReport& report = nullptr,
                     const std::function<void()>& finished = nullptr);
constexpr int kScanTimedOut = 640;
// 0 once the last scan has ended, kScanTimedOut when it has not within the
// time given.
int WaitPacketScan(int timeoutMilliseconds = 10000);

// The inbound files tagged as they are now, packets and files that are none,
// sorted by their lines.
std::vector<PacketEntry> ListTaggedPackets(const std::string& inboundPath);

// What the packet list says after a fill with `lineCount` lines (files that
// are no packets included: only those whose unarchiver cannot be used are
// missing from it).
enum class PacketListNotice {
  None,
  NoPackets,          // "No QWK packets found in inbound directory. ..."
  SomeNotUnpackable,  // "Additional QWK packet(s) found but valid unarchiver ..."
  NoneUnpackable,     // "QWK packets found but valid unarchiver not located. ..."
};
PacketListNotice CheckPacketList(const std::string& inboundPath, std::size_t lineCount);

// The inbound packet a BBS came from: tagged, as it is now, with its id
// (first 8 characters) and the date text of its Control.Dat.
struct PacketMatch {
  std::string path;
  std::string dateText;
};
std::optional<PacketMatch> FindBbsPacket(const std::string& inboundPath, const ControlInfo& info);

}  // namespace tavro
