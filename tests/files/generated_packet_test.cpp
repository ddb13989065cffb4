// The generator's packets feed the demo and the benchmarks: the readers must
// find in them what the generator promises.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// Follows a generated packet through the readers: the control file names the conferences, each
// conference's index leads to its headers and texts, and the sums over all conferences are
// compared with the options at the end.
TEST(GeneratedPacketTest, ReadsAsPromised) {
  packetgen::GeneratorOptions options;
  options.messages = 400;
  options.conferences = 5;
  // A fixed seed keeps the packet the same on each run, so a failure can be repeated.
  options.seed = 42;
  options.bbsId = "GENTEST";
  options.userName = "PAT READER";
  TempDir dir;
  ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(dir.Path()));

  const auto info = ReadControlFile(dir.Path());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bbsId, "GENTEST");
  EXPECT_EQ(info->userName, "PAT READER");
  ASSERT_EQ(info->conferenceCount, 5);
  const auto door = ReadDoorFile(dir.Path());
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->system.empty());

  unsigned total = 0, highBytes = 0;
  for (const ConferenceEntry& conference : info->conferences) {
    const auto index = ReadIndex(dir.Path(), conference.number);
    ASSERT_TRUE(index) << conference.number;
    std::vector<MessageHeader> headers;
    const std::uint16_t count = ReadHeaders(dir.Path(), &*index, headers);
    // Summed over the conferences, this must come to the 400 messages asked for; a message left
    // out of the indexes or listed twice would change it.
    total += count;
    for (std::uint16_t i = 0; i < count; ++i) {
      EXPECT_EQ(HeaderConference(headers[i]), conference.number);
      MessageHeader h;
      const auto text = ReadMessage(dir.Path(), &*index, i, h);
      ASSERT_TRUE(text);
      // Text blocks are padded with blanks after the last line end.
      std::istringstream lines(text->substr(0, text->rfind('\n') + 1));
      // A text without any line end gives an empty stream, since npos + 1 is 0. The count then
      // stays 0 and the check for at least one line fails.
      unsigned lineCount = 0;
      for (std::string line; std::getline(lines, line); ++lineCount) {
        EXPECT_GE(line.size(), 40u) << line;
        EXPECT_LE(line.size(), 79u) << line;
        // The loop variable is unsigned because a plain char may be signed, and then no byte would
        // compare as 0x80 or more.
        for (unsigned char c : line) highBytes += c >= 0x80;
      }
      EXPECT_GE(lineCount, 1u);
      EXPECT_LE(lineCount, 60u);
    }
  }
  EXPECT_EQ(total, 400u);
  // At least one byte outside ASCII must turn up in the whole packet, otherwise users of these
  // packets would meet plain ASCII only.
  EXPECT_GT(highBytes, 0u);

  const auto personal = ReadIndex(dir.Path(), kPersonalSelector);
  ASSERT_TRUE(personal);
  std::vector<MessageHeader> mine;
  // Asserted to be above zero because the loop below would pass without checking anything on an
  // empty personal index.
  ASSERT_GT(ReadHeaders(dir.Path(), &*personal, mine), 0);
  for (const MessageHeader& h : mine) {
    EXPECT_EQ(HeaderField(h, header::kTo, header::kNameWidth), "PAT READER");
  }
}

TEST(GeneratedPacketTest, SameSeedSameBytesAndAPacketThatUnzips) {
  packetgen::GeneratorOptions options;
  // The seed keeps its default for the first two packets. That default must not be 2, or the
  // comparison after the change of seed would fail.
  options.messages = 50;
  const auto first = packetgen::GeneratePacket(options);
  EXPECT_EQ(first.MessagesBytes(), packetgen::GeneratePacket(options).MessagesBytes());
  options.seed = 2;
  EXPECT_NE(first.MessagesBytes(), packetgen::GeneratePacket(options).MessagesBytes());

  TempDir dir;
  ASSERT_TRUE(first.WritePacket(dir.File("LAKESIDE.QWK")));
  const std::string unpacked = dir.MakeDirectory("unpacked");
  ASSERT_EQ(testsupport::RunProgram({"unzip", "-q", dir.File("LAKESIDE.QWK"), "-d", unpacked}), 0);
  PacketStamp stamp;
  EXPECT_EQ(ReadPacketStamp(unpacked, stamp), 1);
  // No bbsId was set in the options, so this is the generator's default.
  EXPECT_STREQ(stamp.bbsId, "LAKESIDE");
  EXPECT_EQ(testsupport::ReadFileBytes(unpacked + "/MESSAGES.DAT"), first.MessagesBytes());
}

}  // namespace
}  // namespace tavro
