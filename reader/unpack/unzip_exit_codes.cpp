#include "reader/unpack/unzip_exit_codes.h"

namespace tavro {

int UnzipExitFor(PacketCheck check) {
  switch (check) {
    case PacketCheck::Fits: return kUnzipExitDone;
    case PacketCheck::TooLarge: return kUnzipExitTooLarge;
    case PacketCheck::TooManyEntries: return kUnzipExitTooManyEntries;
    case PacketCheck::UnsafeName:
    case PacketCheck::WroteOutside:
    case PacketCheck::LinkOutside: return kUnzipExitUnsafeName;
    case PacketCheck::Unreadable: break;
  }
  return kUnzipExitDamaged;
}

std::optional<PacketCheck> UnzipRefusal(const std::string& programPath, int exitCode) {
  const std::size_t slash = programPath.rfind('/');
  if (programPath.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos,
                          kOwnUnzipProgram) != 0) {
    return std::nullopt;
  }
  switch (exitCode) {
    case kUnzipExitTooLarge: return PacketCheck::TooLarge;
    case kUnzipExitTooManyEntries: return PacketCheck::TooManyEntries;
    case kUnzipExitUnsafeName: return PacketCheck::UnsafeName;
    case kUnzipExitDamaged: return PacketCheck::Unreadable;
    default: return std::nullopt;
  }
}

}  // namespace tavro
