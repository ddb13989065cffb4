// What the BBSes that still send QWK add to it, for the generator, the
// tests and the benchmarks: QWKE long fields, HEADERS.DAT (with UTF-8
// texts), kludge lines and ANSI texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/packet_builder.h"

namespace tavro::packetgen {

struct HeadersDatSection {
  std::uint64_t headerOffset = 0;
  std::vector<std::pair<std::string, std::string>> keys;  // in the order written
};

// HEADERS.DAT as such a BBS writes it: for each section a line "[offset in
// hex]", then "Key: value" lines with the values lined up, then a blank
// line; CR LF line ends.
std::string HeadersDatText(const std::vector<HeadersDatSection>& sections);

// ANSI art of at least `bytes` bytes, as such screens draw: rows of shaded
// blocks and words in changing colours, bright and background colours,
// cursor moves forward and up, saved and restored positions, CR LF line
// ends; the same for the same `bytes` and `variant`.
std::string AnsiArtText(std::size_t bytes, unsigned variant = 0);

// Makes generated messages into those of a BBS of today, message by message:
// about one in four gets a sender and subject longer than the header holds
// (and QWKE kludge lines saying them), one in five a UTF-8 text, one in three
// "@" kludge lines (message id, reply id, time zone), one in seven
// FidoNet ones, one in nine an ANSI text; every message gets a HEADERS.DAT
// section with its whole fields and ids.
class ModernMessages {
 public:
  explicit ModernMessages(std::string bbsId);
  // Before the message is added; `index` counts the messages from 0.
  void Prepare(testsupport::MessageSpec& message, std::uint32_t index);
  // After the message Prepare saw was added with its header at `block`.
  void Added(std::int32_t block);
  // HEADERS.DAT and TOREADER.EXT (which makes the packet QWKE).
  void AddFiles(testsupport::PacketBuilder& packet, const std::string& userName) const;

  // The message id Prepare gives the message numbered `number`.
  std::string MessageId(const std::string& number, std::uint16_t conference) const;

 private:
  std::string bbsId_;
  HeadersDatSection pending_;
  std::vector<HeadersDatSection> sections_;
};

}  // namespace tavro::packetgen
