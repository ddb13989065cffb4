#include "reader/unpack/windows/unpack_texts.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

#include "reader/files/control_file.h"
#include "reader/shell/string_table.h"
#include "reader/unpack/archivers.h"
#include "reader/widgets/display_text.h"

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

namespace {

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

QString ReasonText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Sizes as people read them: bytes below 1 KB, else KB, MB, GB or TB.
QString SizeText(std::uint64_t bytes) {
  if (bytes == ~std::uint64_t{0}) return QStringLiteral("more than 16 million TB");
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  const char* const units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
    value /= 1024;
    ++unit;
  }
  const bool whole =
      value >= 100 || value == static_cast<double>(static_cast<std::uint64_t>(value));
  return QStringLiteral("%1 %2").arg(value, 0, 'f', whole ? 0 : 1).arg(units[unit]);
}

// A name from a packet with every byte that is no printable ASCII shown as
// \xNN, so that control characters and escapes cannot disguise it.
QString EscapedName(const std::string& name) {
  QString shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    } else {
      shown += QLatin1Char(c);
    }
  }
  return shown;
}

QString RefusalText(const PacketVerdict& refusal) {
  switch (refusal.check) {
    case PacketCheck::Fits:
      break;
    case PacketCheck::TooLarge:
      if (refusal.limit == 0) {  // the unarchiver's refusal: no figures
        return QStringLiteral(
                   "The packet unpacks to more than may be unpacked here (at most %1, and no more "
                   "than the disk holds less a reserve of %2), or a file in it is larger than "
                   "the packet says.")
            .arg(SizeText(kPacketLimits.bytes), SizeText(kFreeSpaceReserve));
      }
      return QStringLiteral(
                 "The packet unpacks to %1, more than the %2 that may be unpacked here (at most "
                 "%3, and no more than the disk holds less a reserve of %4).")
          .arg(SizeText(refusal.found), SizeText(refusal.limit), SizeText(kPacketLimits.bytes),
               SizeText(kFreeSpaceReserve));
    case PacketCheck::TooManyEntries:
      if (refusal.limit == 0) {
        return QStringLiteral(
                   "The packet holds more than the %1 files and directories that are "
                   "unpacked.")
            .arg(kPacketLimits.entries);
      }
      return QStringLiteral(
                 "The packet holds %1 files and directories or more; at most %2 are "
                 "unpacked.")
          .arg(refusal.found)
          .arg(refusal.limit);
    case PacketCheck::UnsafeName:
      if (refusal.name.empty()) {
        return QStringLiteral(
            "The packet names a file that would be written outside the BBS "
            "directory.");
      }
      return QStringLiteral(
                 "The packet names a file \"%1\" that would be written outside the "
                 "BBS directory.")
          .arg(EscapedName(refusal.name));
    case PacketCheck::Unreadable:
      return QStringLiteral(
          "The packet's list of files cannot be read: it is damaged or cut "
          "short.");
    case PacketCheck::WroteOutside:
      return QStringLiteral(
                 "The unarchiver wrote \"%1\" outside the BBS directory; it has been "
                 "removed.")
          .arg(EscapedName(refusal.name));
    case PacketCheck::LinkOutside:
      return QStringLiteral(
                 "The packet holds a link \"%1\" that leads outside the BBS directory; it has "
                 "been removed.")
          .arg(EscapedName(refusal.name));
  }
  return QString();
}

QString EndText(const ProgramEnd& end) {
  if (end.signal != 0) {
    return QStringLiteral("The unarchiver was ended by signal %1 (%2)")
        .arg(end.signal)
        .arg(QString::fromLocal8Bit(strsignal(end.signal)));
  }
  return QStringLiteral("The unarchiver ended with exit status %1").arg(end.exitCode);
}

}  // namespace

QString CannotUnpackText(const std::string& path, ArchiverKind kind) {
  char text[1024];
  std::snprintf(text, sizeof text, GetString(kCannotUnpackFileText).c_str(), path.c_str());
  const QString why =
      FindArchiver(kind)
          ? QStringLiteral("No usable unarchiver for %1 packets is set up.").arg(ArchiverName(kind))
          : QStringLiteral("It is no archive of a kind tavro knows.");
  return QString::fromLocal8Bit(text) + QStringLiteral("\n") + why;
}

QString UnpackFailureText(const UnpackOutcome& outcome) {
  const QString heading =
      QString::asprintf(GetString(kUnpackFailedText).c_str(), outcome.bbsId.c_str());
  const QString packet = PathText(outcome.fileName);
  QString why;
  switch (outcome.failure) {
    case UnpackFailure::None:
      return heading;
    case UnpackFailure::NoThread:
      why = QStringLiteral("The unpacking of %1 could not be started.").arg(packet);
      break;
    case UnpackFailure::BadRequest:
      why = QStringLiteral("The BBS id or the packet's name %1 cannot name a file.").arg(packet);
      break;
    case UnpackFailure::PacketRefused:
      why = RefusalText(outcome.refusal);
      break;
    case UnpackFailure::DirectoryNotReady:
      why = QStringLiteral("The BBS directory %1 cannot be made or emptied: %2.")
                .arg(Cp437Display(ShortBbsId(outcome.bbsId)), ReasonText(outcome.error));
      break;
    case UnpackFailure::NoUnarchiver:
      why = QStringLiteral(
                "No unarchiver for the kind of %1 is set up, or the program set up "
                "cannot be found or run.")
                .arg(packet);
      break;
    case UnpackFailure::NotStarted:
      why = QStringLiteral("The unarchiver for %1 cannot be started: %2.")
                .arg(packet, ReasonText(outcome.end.startError));
      break;
    case UnpackFailure::Stopped:
      why = QStringLiteral("The reader stopped the unarchiver as it ended.");
      break;
    case UnpackFailure::NoControlFile:
      why = EndText(outcome.end) +
            QStringLiteral(" and left no Control.Dat: %1 is damaged or no QWK packet.").arg(packet);
      break;
  }
  return heading + QStringLiteral("\n") + why;
}

}  // namespace tavro
