// How much a packet may unpack to. Packets come from other systems, and a
// few megabytes of archive can inflate to more than the disk holds: a ZIP
// packet is judged by its central directory before anything is extracted,
// and every unarchiver is watched while it writes (directories can lie).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/unpack/zip_directory.h"

namespace tavro {

struct UnpackLimits {
  std::uint64_t bytes = 0;    // the unpacked files' sizes together
  std::uint64_t entries = 0;  // files and directories
};

// A whole packet. Packets are megabytes, tens of them at most: 65 000
// messages (all a reading window takes) of 16 KB each would be 1 GB. A
// packet has a Control.Dat, a Messages.Dat, an index per conference with
// mail and a few texts, far fewer files than this.
constexpr UnpackLimits kPacketLimits{std::uint64_t{1} << 30, 16384};
// Control.Dat alone, extracted to identify a packet: 65 535 conferences of
// two short lines each take under 2 MB.
constexpr UnpackLimits kControlDatLimits{std::uint64_t{16} << 20, 16};
// What unpacking leaves free on the BBS directory's file system, for the
// reader's own files and everyone else's.
constexpr std::uint64_t kFreeSpaceReserve = std::uint64_t{64} << 20;

// The limits with their bytes lowered to the space the file system holding
// `directory` has free, less the reserve; as they are when the file system
// cannot be asked.
UnpackLimits WithinFreeSpace(const UnpackLimits& limits, const std::string& directory);

enum class PacketCheck {
  Fits,
  TooLarge,        // more bytes than the limits or the free space allow
  TooManyEntries,  // more files and directories than the limits allow
  UnsafeName,      // a name that is absolute, climbs with "..", holds "\" or a control character
  Unreadable,      // a central directory that cannot be read or does not add up
  WroteOutside,    // the unarchiver wrote a name outside the directory (removed again)
  LinkOutside,     // the unarchiver left a link leading outside the directory (removed)
};

// A PacketCheck with what it found, for a refusal that says why.
struct PacketVerdict {
  PacketCheck check = PacketCheck::Fits;
  // TooLarge: the bytes declared (or written), at most 2^64 - 1, and the
  // bytes allowed; TooManyEntries: the entries and the entries allowed.
  std::uint64_t found = 0;
  std::uint64_t limit = 0;
  // UnsafeName: the member's name as the packet has it; WroteOutside: what
  // was written, relative to the directory ("../name"); LinkOutside: the
  // link's name inside the directory.
  std::string name;
};

// What the ZIP packet at `packetPath` would unpack to, by its central
// directory. With `onlyName`, only the entries of that name (case
// ignored, no directory part) count, as an extraction of that one file
// writes no others (CheckZipEntries).
PacketVerdict CheckZipPacket(const std::string& packetPath, const UnpackLimits& limits,
                             const std::string& onlyName = std::string());

// What the zip entries `selected` would unpack to: their names, their sizes
// together and their count, against `limits`; an unsafe name is reported
// before the sizes.
PacketVerdict CheckZipEntries(const std::vector<const ZipEntry*>& selected,
                              const UnpackLimits& limits);

// A member name that stays inside the directory it is unpacked into.
bool IsSafeMemberName(const std::string& name);

// Fits, TooLarge or TooManyEntries for what is below `directory` now (the
// count stops a little past the limit: `found` says at least that much).
PacketVerdict CheckTree(const std::string& directory, const UnpackLimits& limits);

}  // namespace tavro
