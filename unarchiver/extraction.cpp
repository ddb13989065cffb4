#include "unarchiver/extraction.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/unzip_exit_codes.h"
#include "unarchiver/member_inflate.h"
#include "unarchiver/target_directory.h"
#include "unarchiver/zip_archive.h"

namespace tavro::unarchiver {
namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kStrongEncryption = 0x0040;
constexpr unsigned kUnixHost = 3;

bool MadeOnUnix(const ZipEntry& entry) { return (entry.madeBy >> 8) == kUnixHost; }
unsigned UnixMode(const ZipEntry& entry) { return entry.externalAttributes >> 16; }

bool IsDirectory(const ZipEntry& entry) {
  return !entry.name.empty() && entry.name.back() == '/';
}

// Links are never made: a packet has no use for one, and one could lead a
// later member out of the directory.
bool IsLink(const ZipEntry& entry) { return MadeOnUnix(entry) && S_ISLNK(UnixMode(entry)); }

bool Inflatable(const ZipEntry& entry) {
  return (entry.method == kStored || entry.method == kDeflated) &&
         (entry.flags & (kEncrypted | kStrongEncryption)) == 0;
}

// The name with control characters shown as "?", for messages.
std::string Printable(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
  }
  return shown;
}

// Owner read and write always, so that the reader can read and later
// remove what it unpacked; the group's and others' bits as stored on Unix.
unsigned FileMode(const ZipEntry& entry) {
  return MadeOnUnix(entry) && (UnixMode(entry) & 0777) != 0 ? (UnixMode(entry) & 0777) | 0600
                                                             : 0666;
}

// The member's time: its extended timestamp, else the directory's DOS date
// and time, which are local.
std::time_t ModificationTime(const ZipEntry& entry, const MemberData& data) {
  if (data.modified) return static_cast<std::time_t>(*data.modified);
  std::tm local{};
  local.tm_year = (entry.dosDate >> 9) + 80;
  local.tm_mon = ((entry.dosDate >> 5) & 0xF) - 1;
  local.tm_mday = entry.dosDate & 0x1F;
  local.tm_hour = entry.dosTime >> 11;
  local.tm_min = (entry.dosTime >> 5) & 0x3F;
  local.tm_sec = (entry.dosTime & 0x1F) * 2;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

const char* RefusalText(PacketCheck check) {
  switch (check) {
    case PacketCheck::TooLarge:
      return "unpacks to more than the limit or the free space allows";
    case PacketCheck::TooManyEntries:
      return "holds more files than the limit allows";
    case PacketCheck::UnsafeName:
      return "holds a name that would leave the output directory";
    default:
      return "has a central directory that does not add up";
  }
}

void List(const ZipArchive& archive, const std::vector<std::size_t>& selected,
          std::FILE* output) {
  std::uint64_t total = 0;
  std::fprintf(output, "%12s  %s\n", "Length", "Name");
  for (const std::size_t i : selected) {
    const ZipEntry& entry = archive.Entries()[i];
    std::fprintf(output, "%12llu  %s\n", static_cast<unsigned long long>(entry.size),
                 Printable(entry.name).c_str());
    total += entry.size;
  }
  std::fprintf(output, "%12llu  %zu files\n", static_cast<unsigned long long>(total),
               selected.size());
}

}  // namespace

int Extract(const UnzipCommandLine& line, std::FILE* output, std::FILE* errors) {
  if (line.foreignOption) return kHandToKivex;
  struct stat info;
  // A name that is no file may be a wildcard or want ".zip": kivex's rules.
  if (stat(line.zipName.c_str(), &info) != 0) return kHandToKivex;
  const auto archive = ZipArchive::Open(line.zipName);
  if (!archive) {
    std::fprintf(errors, "%s is no zip file, or its central directory is damaged\n",
                 line.zipName.c_str());
    return kUnzipExitDamaged;
  }
  const std::vector<ZipEntry>& entries = archive->Entries();
  std::vector<std::size_t> selected;
  std::vector<const ZipEntry*> judged;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (IsLink(entries[i]) || !Selects(line, entries[i].name)) continue;
    if (!Inflatable(entries[i])) return kHandToKivex;
    selected.push_back(i);
    judged.push_back(&entries[i]);
  }
  if (selected.empty() && !line.patterns.empty()) {
    std::fprintf(errors, "No member of %s matches the names given\n", line.zipName.c_str());
    return kUnzipExitNoMatch;
  }
  if (line.list) {
    List(*archive, selected, output);
    return kUnzipExitDone;
  }

  const std::string directory = line.outputDirectory.value_or(".");
  const PacketCheck check =
      CheckZipEntries(judged, WithinFreeSpace(kPacketLimits, directory)).check;
  if (check != PacketCheck::Fits) {
    std::fprintf(errors, "%s %s; nothing was extracted\n", line.zipName.c_str(),
                 RefusalText(check));
    return UnzipExitFor(check);
  }
  if (!archive->MembersApart()) {
    std::fprintf(errors, "%s has members that overlap or lie outside the file; nothing was extracted\n",
                 line.zipName.c_str());
    return kUnzipExitDamaged;
  }
  TargetDirectory target(directory);
  if (!target) {
    std::fprintf(errors, "Can't open the directory %s\n", directory.c_str());
    return kUnzipExitCannotWrite;
  }

  MemberInflater inflater;
  int exitCode = kUnzipExitDone;
  for (const std::size_t i : selected) {
    const ZipEntry& entry = entries[i];
    const std::string shown = Printable(entry.name);
    if (IsDirectory(entry)) {
      if (!target.MakeDirectories(entry.name)) {
        std::fprintf(errors, "Can't make the directory %s\n", shown.c_str());
        return kUnzipExitCannotWrite;
      }
      continue;
    }
    Descriptor file;
    const CreateResult created = target.CreateFile(entry.name, FileMode(entry), line.overwrite, file);
    if (created == CreateResult::Exists) {
      if (!line.quiet) std::fprintf(output, "  kept existing: %s\n", shown.c_str());
      continue;
    }
    if (created == CreateResult::Failed) {
      std::fprintf(errors, "Can't create %s\n", shown.c_str());
      return kUnzipExitCannotWrite;
    }
    const MemberData data = *archive->Locate(i);
    const MemberResult result = inflater.Write(entry, data.bytes, file.Get());
    if (result != MemberResult::Written) {
      file = Descriptor();
      target.Remove(entry.name);
      if (result == MemberResult::WriteFailed) {
        std::fprintf(errors, "Can't write %s\n", shown.c_str());
        return kUnzipExitCannotWrite;
      }
      if (result == MemberResult::LongerThanStated) {
        std::fprintf(errors, "%s inflates to more than its stated %llu bytes; extraction stopped\n",
                     shown.c_str(), static_cast<unsigned long long>(entry.size));
        return kUnzipExitTooLarge;
      }
      std::fprintf(errors, "%s: %s; not extracted\n", shown.c_str(),
                   result == MemberResult::WrongCrc ? "its CRC-32 is wrong"
                                                    : "its data is damaged");
      exitCode = kUnzipExitDamaged;
      continue;
    }
    const std::time_t modified = ModificationTime(entry, data);
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    futimens(file.Get(), times);
    if (!line.quiet) std::fprintf(output, "  extracted: %s\n", shown.c_str());
  }
  return exitCode;
}

}  // namespace tavro::unarchiver
