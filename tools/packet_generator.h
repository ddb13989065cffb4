// Builds demo and benchmark packets: N messages over C conferences with
// text that looks like a BBS's (lines of 40-79 characters, 1-60 lines per
// message, a few CP437 high bytes), the same for the same seed.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/packet_builder.h"

namespace tavro::packetgen {

struct GeneratorOptions {
  std::uint32_t messages = 200;
  std::uint16_t conferences = 4;
  std::uint32_t seed = 1;
  std::string bbsId = "LAKESIDE";
  std::string bbsName = "Lakeside Exchange BBS";
  std::string userName = "DEMO USER";
  // About one message in this many is addressed to the user and listed in
  // Personal.NDX; 0 for none.
  std::uint32_t personalEvery = 12;
  bool doorFile = true;
  // What today's BBSes add: QWKE long fields and TOREADER.EXT, HEADERS.DAT
  // with some UTF-8 texts, kludge lines and ANSI texts (see ModernMessages).
  bool extensions = false;
};

// The packet in memory; write it with WriteDirectory or WritePacket.
testsupport::PacketBuilder GeneratePacket(const GeneratorOptions& options);

// What the benchmarks read: conference 0 alone with `messages` messages, no
// personal mail and no Door.ID (with the extensions above when
// `extensions`), written into `directory`. False on failure.
bool WriteBenchmarkConference(const std::string& directory, std::uint32_t messages,
                              bool extensions = false);

}  // namespace tavro::packetgen
