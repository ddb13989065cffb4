// Where a BBS's REP packet goes: its path in the outbound directory, and
// the check made before packing that the directory can take it.
#pragma once

#include <string>

namespace tavro {

// The first 8 characters of the id (as the reply file has them) and ".REP".
std::string ReplyPacketName(const std::string& bbsId);
// The packet in the outbound directory as an archiver is handed it: an
// empty path is the current directory, and the result never starts with
// "-", so it cannot pass for an option.
std::string ReplyPacketPath(const std::string& outboundPath, const std::string& bbsId);

struct PacketTarget {
  std::string outboundPath;  // the path in use: the one given, or "" after a fall-back
  std::string packetPath;
  bool exists = false;    // a packet is there already
  bool fellBack = false;  // the path given cannot take a packet: the current directory
};
// The packet exists when it is a file; else the path given is usable when
// the packet can be created there (the trial file is removed again); else
// the current directory is used.
PacketTarget ChoosePacketTarget(const std::string& outboundPath, const std::string& bbsId);

}  // namespace tavro
