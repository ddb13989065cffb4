#include "reader/packing/packet_target.h"

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"

namespace tavro {

std::string ReplyPacketName(const std::string& bbsId) { return ShortBbsId(bbsId) + ".REP"; }

std::string ReplyPacketPath(const std::string& outboundPath, const std::string& bbsId) {
  return PacketPath(outboundPath, ReplyPacketName(bbsId));
}

PacketTarget ChoosePacketTarget(const std::string& outboundPath, const std::string& bbsId) {
  PacketTarget target{outboundPath, ReplyPacketPath(outboundPath, bbsId), false, false};
  target.exists = FileExists(target.packetPath);
  if (target.exists) return target;
  if (File::Open(target.packetPath, OpenMode::Create)) {
    DeleteFile(target.packetPath);
    return target;
  }
  target.outboundPath.clear();
  target.packetPath = ReplyPacketPath(target.outboundPath, bbsId);
  target.exists = FileExists(target.packetPath);
  target.fellBack = true;
  return target;
}

}  // namespace tavro
