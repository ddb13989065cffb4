#include "reader/unpack/windows/unpack_texts.h"

namespace tavro {

QString NotPacketText(NotPacketReason reason) {
  switch (reason) {
    case NotPacketReason::None:
    case NotPacketReason::Unstated:
      break;
    case NotPacketReason::Empty:
      return QStringLiteral("the file is empty");
    case NotPacketReason::Unreadable:
      return QStringLiteral("the file cannot be read");
    case NotPacketReason::UnknownKind:
      return QStringLiteral("it is no ZIP, LZH, ARC, ARJ or ZOO archive");
    case NotPacketReason::Damaged:
      return QStringLiteral("the archive is damaged or cut short");
    case NotPacketReason::OverLimits:
      return QStringLiteral("its Control.Dat is far larger than any packet's");
    case NotPacketReason::UnsafeName:
      return QStringLiteral("it names its Control.Dat with a path outside its directory");
    case NotPacketReason::NoControlFile:
      return QStringLiteral("it holds no Control.Dat");
    case NotPacketReason::BadControlFile:
      return QStringLiteral(
          "its Control.Dat is cut short, or names the BBS in a way no directory can take");
  }
  return QStringLiteral("it was found to be none before");
}

}  // namespace tavro
