// Control.Dat and Door.ID: what a packet says about its BBS, user and
// conferences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/platform/text_file.h"

namespace tavro {

struct ConferenceEntry {
  std::uint16_t number = 0;
  char name[11] = {};  // at most 10 characters, always terminated
  // The whole name where Control.Dat's line holds more than 10 characters
  // (as BBSes of today write them), else empty. Records of a fixed layout
  // keep `name`; what a user reads shows this one (FullConferenceName).
  std::string longName = {};
};

// The most conferences a Control.Dat lists for the reader: all that a
// 16-bit count can hold. Line 11 announcing more (no real packet does)
// gives this many, and the list is read no further; a negative one gives
// none.
constexpr std::size_t kMaxConferences = 65535;

struct ControlInfo {
  std::string bbsName;
  std::string city;
  std::string phone;
  std::string sysop;
  std::uint16_t serial = 0;
  std::string bbsId;
  std::string packetDate;  // mm-dd-yyyy in real packets
  std::string packetTime;  // hh:mm:ss in real packets
  std::string userName;
  std::uint16_t conferenceCount = 0;         // at most kMaxConferences
  std::vector<ConferenceEntry> conferences;  // conferenceCount entries, sorted by number
};

// Door.ID values; an empty string stands for a missing or empty value.
struct DoorInfo {
  std::string door;
  std::string version;
  std::string system;
  std::string controlName;
  std::string addCommand;
  std::string dropCommand;
};

// A QWK BBS id has at most 8 characters. A longer Control.Dat id is cut to
// them wherever it names a file: the BBS directory, the packet stamp, the
// reply file and the REP packet.
constexpr std::size_t kBbsIdLength = 8;
std::string ShortBbsId(const std::string& bbsId);

// The short identity of a packet: 29 bytes, each part zero-terminated.
struct PacketStamp {
  char bbsId[kBbsIdLength + 1] = {};
  char packetDate[11] = {};
  char packetTime[9] = {};
};
static_assert(sizeof(PacketStamp) == 29, "PacketStamp is passed as 29 bytes");

// One line of at most size - 1 characters, cut at its line feed, trailing
// blanks removed (never the first character). nullptr at end of file.
char* ReadControlLine(char* buffer, std::size_t size, TextFile& stream);

std::unique_ptr<ControlInfo> ReadControlFile(const std::string& directory);
std::unique_ptr<DoorInfo> ReadDoorFile(const std::string& directory);

// The name a user reads: the whole name Control.Dat gives, else the
// 10-character one.
std::string FullConferenceName(const ConferenceEntry& conference);
// The same for the conference of that number; empty when the list holds
// none.
std::string FullConferenceName(const ControlInfo& info, std::uint16_t number);

// 1-based position of the first conference with this number, 0 when none.
std::size_t FindConference(const ControlInfo& info, std::uint16_t number);

int ReadPacketStamp(const std::string& directory, PacketStamp& stamp);
int ReadPacketStampFrom(TextFile& stream, PacketStamp& stamp);

}  // namespace tavro
