// Packets come from other systems: damaged or hostile files must give the
// failure result or a bounded, sane one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::BlockOf;
using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// Deterministic bytes of every value, line ends and zeros included.
std::string Garbage(std::size_t size, std::uint32_t seed) {
  // The size is fixed first and the bytes are then overwritten in place, so zeros among them do
  // not shorten the string.
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // A linear congruential step; unsigned arithmetic wraps at 2^32, so the sequence is the same
    // on each platform.
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few steps.
    // Seed 7 becomes 3429651764, and its first byte is 108.
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// Builds one 5-byte index record: four bytes of float and the extra byte. The float counts blocks
// from one, so Mbf(2) names block 1.
std::string Mbf(std::int32_t value, int extra = 0) {
  unsigned char record[5];
  LongToMbf(value, record);
  record[4] = static_cast<unsigned char>(extra);
  // The length is passed because a record may contain zero bytes, at which a plain C string would
  // end.
  return std::string(reinterpret_cast<char*>(record), 5);
}

std::string RawRecord(int b0, int b1, int b2, int b3) {
  return std::string{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                     static_cast<char>(b3), '\0'};
}

// A packet of three messages: text of 1, 3 and 0 blocks, their headers at
// blocks 1, 3 and 7 of the 8.
void WriteSmallPacket(const TempDir& dir) {
  PacketBuilder packet;
  MessageSpec one;
  one.text = "short\n";
  MessageSpec three;
  // 300 characters need three 128-byte blocks, 384 bytes, so 84 blanks of padding follow the text.
  three.text = std::string(300, 'x');
  packet.Add(one);
  packet.Add(three);
  packet.Add(MessageSpec());
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
}

void Truncate(const TempDir& dir, const std::string& name, std::size_t size) {
  std::string bytes = testsupport::ReadFileBytes(dir.File(name));
  // Without this check resize could lengthen a file that is too short and fill it with zeros
  // instead of cutting it.
  ASSERT_GE(bytes.size(), size);
  bytes.resize(size);
  ASSERT_TRUE(dir.Write(name, bytes));
}

// What every reader makes of a directory: bounded by the files.
struct Readings {
  std::optional<Index> index;
  std::uint16_t count = 0;
  std::vector<MessageHeader> headers;
  // An empty optional means that ReadMessage failed; an empty string means that it worked and
  // found no text.
  std::vector<std::optional<std::string>> texts;
  std::vector<MessageHeader> messageHeaders;
};

// Runs the readers in their usual order, index first, and checks the bounds that hold whatever the
// damage. It returns a value, so it can use EXPECT but not ASSERT.
Readings ReadEverything(const TempDir& dir) {
  Readings r;
  r.index = ReadIndex(dir.Path(), 0);
  r.count = ReadHeaders(dir.Path(), r.index ? &*r.index : nullptr, r.headers);
  EXPECT_EQ(r.headers.size(), r.count);
  const auto size = FileSize(dir.File("Messages.Dat")).value_or(0);
  // Taken from the index and not from r.count: when Messages.Dat is missing no headers are read,
  // and ReadMessage must still be tried for each entry.
  const std::uint16_t count = r.index ? IndexCount(*r.index) : 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    MessageHeader h;
    r.texts.push_back(ReadMessage(dir.Path(), &*r.index, i, h));
    r.messageHeaders.push_back(h);
    if (r.texts.back()) {
      // A block count in a header may claim far more than the file holds; the text must not grow
      // beyond the file all the same.
      EXPECT_LE(r.texts.back()->size(), size);
    }
  }
  return r;
}

bool IsZero(const MessageHeader& h) {
  const MessageHeader zero;
  return std::memcmp(h.bytes, zero.bytes, kBlockSize) == 0;
}

// `damage` changes a freshly written small packet, and `check` then sees what the readers made of
// it.
struct MessageCase {
  const char* name;
  std::function<void(const TempDir&)> damage;
  std::function<void(const Readings&)> check;
};

TEST(HostileInputTest, DamagedMessageFilesAndIndexes) {
  const MessageCase cases[] = {
      {"Messages.Dat cut inside a text",
       [](const TempDir& dir) { Truncate(dir, "MESSAGES.DAT", 4 * kBlockSize + 50); },
       [](const Readings& r) {
         // The cut at 4 * 128 + 50 leaves 50 bytes of the second message's first text block. The
         // index is untouched, so three messages are still counted.
         ASSERT_EQ(r.count, 3);
         EXPECT_EQ(HeaderBlockCount(r.headers[1]), 4);
         EXPECT_EQ(*r.texts[1], std::string(50, 'x'));  // what the file still holds
         EXPECT_TRUE(IsZero(r.headers[2]));             // past the end
         EXPECT_EQ(*r.texts[2], "");
       }},
      {"Messages.Dat cut inside a header",
       [](const TempDir& dir) { Truncate(dir, "MESSAGES.DAT", 3 * kBlockSize + 100); },
       [](const Readings& r) {
         ASSERT_EQ(r.count, 3);
         // The cut leaves 100 bytes of the header at block 3. The last of them is kPassword + 3,
         // still a blank, and the fields before it read as usual.
         EXPECT_EQ(r.headers[1].bytes[header::kPassword + 3], ' ');
         EXPECT_EQ(r.headers[1].bytes[header::kPassword + 4], 0);  // the rest stays zero
         EXPECT_EQ(HeaderField(r.headers[1], header::kSubject, 25), "Test message");
         EXPECT_EQ(*r.texts[1], "");
       }},
      {"Messages.Dat empty", [](const TempDir& dir) { ASSERT_TRUE(dir.Write("MESSAGES.DAT", "")); },
       [](const Readings& r) {
         // An empty file can still be opened, so each entry gives a zero header and an empty text.
         // In the next case the file is missing, and the readers report failure instead.
         ASSERT_EQ(r.count, 3);
         for (const auto& h : r.headers) EXPECT_TRUE(IsZero(h));
         for (const auto& t : r.texts) EXPECT_EQ(*t, "");
       }},
      {"Messages.Dat missing",
       [](const TempDir& dir) { ASSERT_TRUE(DeleteFile(dir.File("Messages.Dat"))); },
       [](const Readings& r) {
         EXPECT_EQ(r.count, 0);
         for (const auto& t : r.texts) EXPECT_FALSE(t);
       }},
      {"block counts past the end of the file",
       [](const TempDir& dir) {
         std::string bytes = testsupport::ReadFileBytes(dir.File("MESSAGES.DAT"));
         // The six characters are copied without a terminator, since the neighbouring header bytes
         // must stay as they are.
         std::memcpy(&bytes[kBlockSize + header::kBlocks], "65535 ", 6);
         std::memcpy(&bytes[7 * kBlockSize + header::kBlocks], "999999", 6);
         ASSERT_TRUE(dir.Write("MESSAGES.DAT", bytes));
       },
       [](const Readings& r) {
         ASSERT_EQ(r.count, 3);
         EXPECT_EQ(HeaderBlockCount(r.headers[0]), 65535);
         // The value does not fit 16 bits and wraps: 999999 - 15 * 65536 = 16959.
         EXPECT_EQ(HeaderBlockCount(r.headers[2]), static_cast<std::uint16_t>(999999));
         // The text runs on into the next header up to its first zero byte.
         EXPECT_EQ(r.texts[0]->substr(0, 6), "short\n");
         // The message owns one text block of 128 bytes; a longer result shows that the false
         // count was followed into the next block.
         EXPECT_GT(r.texts[0]->size(), kBlockSize);
         EXPECT_EQ(*r.texts[2], "");  // nothing after the last header
       }},
      {"index records that name no block",
       [](const TempDir& dir) {
         // Records 0, 6 and 8 hold 2, 1000000000 and 4, which name blocks 1, 999999999 and 3. The
         // others give no usable block, and the good one at the end shows that reading goes on
         // past them.
         const std::string records = Mbf(2) + Mbf(-5) + RawRecord(0, 0, 0, 0xFF) +
                                     RawRecord(0, 0, 0, 0x01) + RawRecord(1, 0, 0, 0x01) +
                                     RawRecord(0x55, 0x55, 0x55, 0) + Mbf(1000000000) +
                                     RawRecord(0, 0, 0x80, 0xA0) + Mbf(4);
         ASSERT_TRUE(dir.Write("000.NDX", records));
       },
       [](const Readings& r) {
         ASSERT_TRUE(r.index);
         ASSERT_EQ(r.count, 9);  // none of them ends the index early
         for (int i : {1, 2, 3, 4, 5, 7}) {
           EXPECT_EQ(BlockOf((*r.index)[i]), kInvalidBlock) << i;
           // Such an entry keeps its place with a zero header and an empty text, so the later
           // positions do not shift.
           EXPECT_TRUE(IsZero(r.headers[i])) << i;
           EXPECT_TRUE(IsZero(r.messageHeaders[i])) << i;
           EXPECT_EQ(*r.texts[i], "") << i;
         }
         EXPECT_EQ(BlockOf((*r.index)[6]), 999999999);  // in range, past the end
         EXPECT_TRUE(IsZero(r.headers[6]));
         EXPECT_EQ(r.texts[0]->substr(0, 6), "short\n");
         EXPECT_EQ(HeaderBlockCount(r.headers[8]), 4);
         EXPECT_EQ(*r.texts[8], std::string(300, 'x') + std::string(84, ' '));
       }},
      {"index of 1 byte", [](const TempDir& dir) { ASSERT_TRUE(dir.Write("000.NDX", "\x82")); },
       [](const Readings& r) {
         ASSERT_TRUE(r.index);
         // One byte is less than a record of five, so only the end entry is left.
         EXPECT_EQ(r.index->size(), 1u);
         EXPECT_EQ(r.count, 0);
       }},
      {"index of 65540 records",
       [](const TempDir& dir) {
         std::string records;
         for (int i = 0; i < 65540; ++i) records += Mbf(2);
         ASSERT_TRUE(dir.Write("000.NDX", records));
       },
       [](const Readings& r) {
         // Counts are 16-bit: the index stops at 65535 rather than wrapping to 4.
         ASSERT_TRUE(r.index);
         // 65535 messages and the end entry.
         EXPECT_EQ(r.index->size(), 65536u);
         EXPECT_EQ(BlockOf(r.index->back()), -1);
         EXPECT_EQ(r.count, 65535);
         EXPECT_EQ(HeaderField(r.headers[65534], header::kSubject, 25), "Test message");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteSmallPacket(dir);
    c.damage(dir);
    c.check(ReadEverything(dir));
  }
  TempDir dir;
  WriteSmallPacket(dir);
  std::string big;
  for (int i = 0; i < 65540; ++i) big += Mbf(2);
  ASSERT_TRUE(dir.Write("000.NDX", big));
  // CountIndex is not among the readers that ReadEverything calls, so its limit is checked here:
  // 65540 would wrap to 4 in 16 bits.
  EXPECT_EQ(CountIndex(dir.Path(), 0), 65535);
}

TEST(HostileInputTest, ReaderIndexesWithNegativeBlocks) {
  TempDir dir;
  WriteSmallPacket(dir);
  // The bookmark index holds 32-bit integers, low byte first, and not floats. They are block
  // numbers as they stand, so the record 1 below names block 1.
  const std::string records = std::string("\xff\xff\xff\xff\x00", 5) +  // -1
                              std::string("\x00\x00\x00\x80\x00", 5) +  // INT32_MIN
                              std::string("\x01\x00\x00\x00\x00", 5);
  ASSERT_TRUE(dir.Write("Bookmark.NDX", records));
  const auto index = ReadIndex(dir.Path(), kBookmarksSelector);
  ASSERT_TRUE(index);
  ASSERT_EQ(IndexCount(*index), 3);
  // A stored -1 looks like the end entry. It becomes kInvalidBlock instead, so the two records
  // after it are still counted.
  EXPECT_EQ(BlockOf((*index)[0]), kInvalidBlock);
  EXPECT_EQ(BlockOf((*index)[1]), kInvalidBlock);
  MessageHeader h;
  EXPECT_EQ(ReadMessage(dir.Path(), &*index, 1, h), "");
  EXPECT_TRUE(IsZero(h));
  // The 6 characters of text are padded to the full block: 6 + 122 = 128.
  EXPECT_EQ(ReadMessage(dir.Path(), &*index, 2, h), "short\n" + std::string(122, ' '));
}

struct ControlCase {
  const char* name;
  std::string bytes;
};

// The count line says 65534, one less than the number of conferences. The list runs down from
// number 65535 and goes on well past that count, so numbers repeat and most entries must stay
// unread.
std::string TenMegabytesOfConferences() {
  std::string text =
      "BBS\r\nCity\r\nPhone\r\nSysop\r\n0,BIG\r\n01-01-2026,00:00:00\r\nUSER\r\n\r\n0\r\n0\r\n"
      "65534\r\n";
  for (unsigned i = 0; text.size() < 10u * 1024 * 1024; ++i) {
    text += std::to_string(65535 - i % 65536) + "\r\nConference " + std::to_string(i) + "\r\n";
  }
  return text;
}

TEST(HostileInputTest, ControlFilesOfGarbageAndOfTenMegabytes) {
  const ControlCase cases[] = {
      {"binary garbage", Garbage(64 * 1024, 7)},
      {"binary garbage of 10 MB", Garbage(10 * 1024 * 1024, 11)},
      {"10 MB without a line end", std::string(10 * 1024 * 1024, 'A')},
      {"10 MB of conferences", TenMegabytesOfConferences()},
      {"zero bytes", std::string(4096, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.Write("CONTROL.DAT", c.bytes));
    ASSERT_TRUE(dir.Write("DOOR.ID", c.bytes));
    const auto info = ReadControlFile(dir.Path());
    PacketStamp stamp;
    // The stamp accepts exactly what the control reader accepts.
    EXPECT_EQ(ReadPacketStamp(dir.Path(), stamp), info ? 1 : 0);
    // Garbage may happen to parse, so either outcome is accepted; what was read must then still be
    // bounded and sorted.
    if (info) {
      EXPECT_EQ(info->conferences.size(), info->conferenceCount);
      EXPECT_LT(info->bbsName.size(), 128u);
      for (std::size_t i = 1; i < info->conferences.size(); ++i) {
        // Equal neighbours are allowed, because a file may give the same number twice.
        EXPECT_LE(info->conferences[i - 1].number, info->conferences[i].number);
      }
    }
    const auto door = ReadDoorFile(dir.Path());
    // Unlike the control file, a door file of garbage still gives a record.
    ASSERT_NE(door, nullptr);
    EXPECT_LT(door->dropCommand.size(), 128u);
  }
  TempDir dir;
  ASSERT_TRUE(dir.Write("CONTROL.DAT", TenMegabytesOfConferences()));
  const auto info = ReadControlFile(dir.Path());
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->conferenceCount, 65535);
  // Entry i carries number 65535 - i, so the first 65535 entries run from 65535 down to 1. Number
  // 0 comes just after them and is not read, and sorting puts 1 in front.
  EXPECT_EQ(info->conferences.front().number, 1);
  EXPECT_EQ(info->conferences.back().number, 65535);
  EXPECT_EQ(FindConference(*info, 65535), 65535u);
  // Number 65535 is the first entry listed, "Conference 0", cut to the 10 characters of the
  // record.
  EXPECT_STREQ(info->conferences.back().name, "Conference");
}

}  // namespace
}  // namespace tavro
