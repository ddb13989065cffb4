// Writes BBS directories and QWK packets for tests, benchmarks and the demo
// generator:
//
//   PacketBuilder packet;              // one conference: 0 "Main Board"
//   MessageSpec hello;
//   hello.subject = "Hello";
//   hello.text = "First line\nSecond line\n";
//   packet.Add(hello);
//   packet.WriteDirectory(dir.Path()); // or WritePacket(dir.File("TESTBBS.QWK"))
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"

namespace tavro::testsupport {

struct ConferenceSpec {
  std::uint16_t number = 0;
  std::string name;
};

// Control.Dat, line by line; written with CR LF line ends.
struct ControlSpec {
  std::string bbsName = "Test BBS";
  std::string city = "Springfield, IL";
  std::string phone = "555-555-0100";
  std::string sysop = "Test Sysop";
  std::string serial = "0";
  std::string bbsId = "TESTBBS";
  std::string packetDate = "01-11-2026";
  std::string packetTime = "12:00:00";
  std::string userName = "TEST USER";
  std::vector<ConferenceSpec> conferences = {{0, "Main Board"}};
};

struct MessageSpec {
  std::uint16_t conference = 0;
  std::string to = "ALL";
  std::string from = "TEST SYSOP";
  std::string subject = "Test message";
  std::string date = "01-11-26";
  std::string time = "12:00";
  std::string number;     // empty: the message's 1-based place in the packet
  std::string reference;  // empty: blank
  char status = ' ';
  std::string text;        // '\n' ends a line; stored as 0xE3
  bool personal = false;   // also listed in Personal.NDX
  std::string blockCount;  // empty: the true count; else written as given
};

class PacketBuilder {
 public:
  explicit PacketBuilder(ControlSpec control = {});

  ControlSpec& Control() { return control_; }
  const ControlSpec& Control() const { return control_; }
  // Door.ID lines as written ("SYSTEM = Some BBS"); without a call, no Door.ID.
  PacketBuilder& Door(std::vector<std::string> lines);
  // File names as packets carry them (CONTROL.DAT, MESSAGES.DAT, 000.NDX,
  // PERSONAL.NDX, DOOR.ID) when true, the default; mixed case otherwise.
  PacketBuilder& UpperCaseNames(bool upper);
  // Whether the conference indexes and Personal.NDX are written: true by
  // default; many packets come without them.
  PacketBuilder& IndexFiles(bool write);
  // One more file of the packet, named as `mixedCase` is after
  // UpperCaseNames (e.g. "Headers.Dat"); a second call for a name replaces it.
  PacketBuilder& AddFile(const std::string& mixedCase, std::string bytes);

  // Appends the message to Messages.Dat and to its conference's index;
  // returns the 0-based block of its header.
  std::int32_t Add(const MessageSpec& message);

  // Control.Dat, Door.ID, Messages.Dat, one index per conference that has
  // messages, Personal.NDX when a message is personal (the indexes left
  // out after IndexFiles(false)), and the files of AddFile. The directory must exist. False when a
  // file could not be written.
  bool WriteDirectory(const std::string& directory) const;
  // The same files zipped (with Info-ZIP zip, paths left out) into
  // `packetPath`, replacing it. False when zip failed.
  bool WritePacket(const std::string& packetPath) const;

  // The bytes of the files WriteDirectory writes.
  static std::string ControlText(const ControlSpec& control);
  static MessageHeader MakeHeader(const MessageSpec& message, std::size_t blocks,
                                  const std::string& number);
  const std::string& MessagesBytes() const { return messages_; }
  // 5-byte records: the entry's block + 1 as an MBF float, then `extra`.
  static std::string IndexBytes(const std::vector<IndexEntry>& entries);

  // Number of messages added.
  std::size_t Count() const { return count_; }

 private:
  std::string Name(const std::string& mixedCase) const;

  ControlSpec control_;
  bool hasDoor_ = false;
  std::vector<std::string> door_;
  bool upperCase_ = true;
  bool indexFiles_ = true;
  std::string messages_;
  std::map<std::uint16_t, std::vector<IndexEntry>> conferenceIndexes_;
  std::vector<IndexEntry> personalIndex_;
  std::map<std::string, std::string> files_;  // AddFile's, by mixed-case name
  std::size_t count_ = 0;
};

// IndexEntry is packed and assertion macros bind references: compare a copy.
inline std::int32_t BlockOf(const IndexEntry& entry) { return entry.block; }

}  // namespace tavro::testsupport
