#include "reader/files/control_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tavro {
namespace {

constexpr std::size_t kLineSize = 128;
// Lines 1 to 11 come before the conference list; a file that ends earlier
// is not a packet's Control.Dat.
constexpr int kHeadLines = 11;

using Line = char[kLineSize];

// The leading decimal number of a line as atoi reads it, kept in 16 bits.
// strtol instead of atoi: an overlong number is then defined behaviour.
std::uint16_t Number16(const char* text) {
  return static_cast<std::uint16_t>(std::strtol(text, nullptr, 10));
}

bool ReadHeadLines(TextFile& stream, Line (&lines)[kHeadLines]) {
  for (auto& line : lines) {
    if (!ReadControlLine(line, kLineSize, stream)) return false;
  }
  return true;
}

// Copies at most `limit` characters of `text` into `out`, which holds
// limit + 1 bytes and ends up terminated.
void CopyAtMost(char* out, const char* text, std::size_t limit) {
  const std::size_t length = strnlen(text, limit);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

void TakeName(ConferenceEntry& entry, const char* line) {
  CopyAtMost(entry.name, line, sizeof entry.name - 1);
  if (std::strlen(line) >= sizeof entry.name) entry.longName = line;
}

}  // namespace

std::string ShortBbsId(const std::string& bbsId) { return bbsId.substr(0, kBbsIdLength); }

char* ReadControlLine(char* buffer, std::size_t size, TextFile& stream) {
  if (!stream.ReadLine(buffer, size)) return nullptr;
  if (char* feed = std::strchr(buffer, '\n')) *feed = '\0';
  std::size_t length = std::strlen(buffer);
  while (length > 1 && buffer[length - 1] == ' ') buffer[--length] = '\0';
  return buffer;
}

std::unique_ptr<ControlInfo> ReadControlFile(const std::string& directory) {
  TextFile stream = TextFile::Open(JoinPath(directory, "Control.Dat"));
  if (!stream) return nullptr;
  Line lines[kHeadLines];
  if (!ReadHeadLines(stream, lines)) return nullptr;
  const char* comma = std::strchr(lines[4], ',');
  if (!comma) return nullptr;

  auto info = std::make_unique<ControlInfo>();
  info->bbsName = lines[0];
  info->city = lines[1];
  info->phone = lines[2];
  info->sysop = lines[3];
  info->serial = Number16(lines[4]);
  info->bbsId = comma + 1;
  if (char* dateEnd = std::strchr(lines[5], ',')) {
    *dateEnd = '\0';
    info->packetTime = dateEnd + 1;
  }
  info->packetDate = lines[5];
  info->userName = lines[6];
  const long announced = std::strtol(lines[10], nullptr, 10);
  info->conferenceCount = static_cast<std::uint16_t>(
      announced < 0
          ? 0
          : std::min<unsigned long>(static_cast<unsigned long>(announced) + 1, kMaxConferences));
  info->conferences.resize(info->conferenceCount);

  Line line;
  // Some packet writers leave out the numbers and list only the names, the
  // n-th name belonging to conference n (their index files say so). A list
  // that starts with a name is read that way; one that starts with a number
  // is read in pairs and ends at the first line that is not a number.
  bool namesOnly = false;
  std::size_t listed = 0;
  for (; listed < info->conferences.size(); ++listed) {
    const std::size_t i = listed;
    ConferenceEntry& entry = info->conferences[i];
    if (!ReadControlLine(line, sizeof line, stream)) break;
    const bool number = std::isdigit(static_cast<unsigned char>(line[0])) != 0;
    if (i == 0 && !number && line[0] != '\0') namesOnly = true;
    if (namesOnly) {
      entry.number = static_cast<std::uint16_t>(i);
      TakeName(entry, line);
      continue;
    }
    if (!number) break;
    entry.number = Number16(line);
    if (ReadControlLine(line, sizeof line, stream)) TakeName(entry, line);
  }
  // Stable, so entries with equal numbers keep the file's order. The
  // entries past the listed ones are all conference 0 without a name: they
  // belong after the listed conference 0s, so the listed conferences above 0
  // move to the end and blank entries take their places. That sorts them
  // without touching the up to 65 535 entries a short file may announce.
  const auto byNumber = [](const ConferenceEntry& a, const ConferenceEntry& b) {
    return a.number < b.number;
  };
  auto& conferences = info->conferences;
  const auto listedEnd = conferences.begin() + static_cast<std::ptrdiff_t>(listed);
  std::stable_sort(conferences.begin(), listedEnd, byNumber);
  const auto aboveZero =
      std::upper_bound(conferences.begin(), listedEnd, ConferenceEntry{}, byNumber);
  const std::ptrdiff_t moved = listedEnd - aboveZero;
  const std::ptrdiff_t unlisted = conferences.end() - listedEnd;
  if (moved > 0 && unlisted > 0) {
    std::move_backward(aboveZero, listedEnd, conferences.end());
    std::fill(aboveZero, aboveZero + std::min(moved, unlisted), ConferenceEntry{});
  }
  return info;
}

std::unique_ptr<DoorInfo> ReadDoorFile(const std::string& directory) {
  TextFile stream = TextFile::Open(JoinPath(directory, "Door.ID"));
  if (!stream) return nullptr;
  auto door = std::make_unique<DoorInfo>();
  std::string* fields[] = {&door->door,        &door->version,    &door->system,
                           &door->controlName, &door->addCommand, &door->dropCommand};
  Line line;
  for (std::string* field : fields) {
    if (!ReadControlLine(line, sizeof line, stream)) break;
    const char* value = std::strchr(line, '=');
    if (!value) continue;
    ++value;
    while (*value == ' ') ++value;
    *field = value;
  }
  return door;
}

std::size_t FindConference(const ControlInfo& info, std::uint16_t number) {
  const auto& list = info.conferences;
  const auto found =
      std::lower_bound(list.begin(), list.end(), number,
                       [](const ConferenceEntry& e, std::uint16_t n) { return e.number < n; });
  return found == list.end() || found->number != number
             ? 0
             : static_cast<std::size_t>(found - list.begin()) + 1;
}

std::string FullConferenceName(const ConferenceEntry& conference) {
  return conference.longName.empty() ? std::string(conference.name) : conference.longName;
}

std::string FullConferenceName(const ControlInfo& info, std::uint16_t number) {
  const std::size_t position = FindConference(info, number);
  return position == 0 ? std::string() : FullConferenceName(info.conferences[position - 1]);
}

int ReadPacketStamp(const std::string& directory, PacketStamp& stamp) {
  stamp = PacketStamp{};
  TextFile stream = TextFile::Open(JoinPath(directory, "Control.Dat"));
  if (!stream) return 0;
  return ReadPacketStampFrom(stream, stamp);
}

int ReadPacketStampFrom(TextFile& stream, PacketStamp& stamp) {
  stamp = PacketStamp{};
  // The same lines ReadControlFile insists on, so that a stamp of 1 means
  // the directory will be accepted as a BBS.
  Line lines[kHeadLines];
  if (!ReadHeadLines(stream, lines)) return 0;
  const char* comma = std::strchr(lines[4], ',');
  if (!comma) return 0;
  CopyAtMost(stamp.bbsId, comma + 1, sizeof stamp.bbsId - 1);
  const char* time = "";
  if (char* dateEnd = std::strchr(lines[5], ',')) {
    *dateEnd = '\0';
    time = dateEnd + 1;
  }
  CopyAtMost(stamp.packetDate, lines[5], sizeof stamp.packetDate - 1);
  CopyAtMost(stamp.packetTime, time, sizeof stamp.packetTime - 1);
  return 1;
}

}  // namespace tavro
