/*
 * Builds packet directories in temporary folders and reads them back through the index and message
 * readers. A PacketBuilder lays out the messages, WriteDirectory stores them, ReadIndex turns an
 * index file into entries closed by a terminator of block -1, and ReadHeaders, ReadMessage or
 * their reply counterparts follow those entries to 128-byte blocks. The number conversion and the
 * name trimming underneath are also tested directly on raw bytes. Messages must be added before
 * the directory is written, and the index read after that, because the entries point into the file
 * as written.
 */
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/files/reply_file.h"
#include "reader/platform/file_system.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::BlockOf;
using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// Takes ints so that a byte such as 0x82 can be listed without a narrowing error, and casts each
// one to char. Zero bytes survive because the string carries its own length.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// A record of a reader-written index: 32-bit little-endian block, then `extra`.
std::string IntegerRecord(std::int32_t block, int extra = 0xFE) {
  // Shifting the unsigned value keeps the split well defined for negative blocks too. Block 300000
  // is 0x000493E0 and is stored as E0 93 04 00, followed by `extra`.
  const auto u = static_cast<std::uint32_t>(block);
  return Bytes({static_cast<int>(u & 0xFF), static_cast<int>(u >> 8 & 0xFF),
                static_cast<int>(u >> 16 & 0xFF), static_cast<int>(u >> 24), extra});
}

// Blanks at the end of the field are kept and a zero byte ends it, so the result shows whether the
// reader has trimmed the name before.
std::string Name(const MessageHeader& h, std::size_t offset) {
  return HeaderField(h, offset, header::kNameWidth);
}

TEST(MbfTest, ConvertsRecordNumbersAndRejectsWhatIsNoInteger) {
  struct Case {
    std::string bytes;
    std::int32_t value;
  } cases[] = {
      {Bytes({0, 0, 0, 0x82}), 2},
      {Bytes({0, 0, 0, 0x81}), 1},
      {Bytes({0, 0, 0x20, 0x83}), 5},
      {Bytes({0, 0, 0x10, 0x84}), 9},
      {Bytes({0, 0, 0x7F, 0x88}), 255},
      {Bytes({0, 0x40, 0x1C, 0x91}), 80000},
      {Bytes({0, 0, 0x80, 0x82}), -2},
      {Bytes({0, 0, 0, 0x80}), 0},        // 0.5 toward zero
      {Bytes({0x12, 0x34, 0x56, 0}), 0},  // exponent 0: the format's zero
      {Bytes({0, 0, 0, 0xA0}), 0},        // 2^31: out of range
      {Bytes({0, 0, 0x80, 0xA0}), INT32_MIN},
      {Bytes({0, 0, 0, 0xFF}), 0},  // 2^126
      {Bytes({0, 0, 0, 0x01}), 0},  // infinity once re-packed
      {Bytes({1, 0, 0, 0x01}), 0},  // not a number once re-packed
  };
  for (const auto& c : cases) {
    unsigned char field[4];
    std::memcpy(field, c.bytes.data(), 4);
    EXPECT_EQ(MbfToLong(field), c.value) << c.value;
    // The conversion works in place: besides returning the value it leaves the integer in the same
    // four bytes. Both results are checked, the second through memcpy because the field has no int
    // alignment.
    std::int32_t written;
    std::memcpy(&written, field, 4);
    EXPECT_EQ(written, c.value);
  }
}

TEST(MbfTest, LongToMbfIsTheInverse) {
  unsigned char two[4];
  LongToMbf(2, two);
  // The exact bytes are pinned once, since the round trips below would also pass if both
  // directions shared the same mistake.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(two), 4), Bytes({0, 0, 0, 0x82}));
  // Each value fits the 24 significant bits of the format, so it must come back exactly.
  // 2000000000 does too, being 1953125 * 2^10, whereas 16777217 would lose its last bit.
  for (std::int32_t value : {0, 1, 2, 3, 127, 128, 65535, 65536, 1 << 24, -7, 2000000000}) {
    unsigned char field[4];
    LongToMbf(value, field);
    EXPECT_EQ(MbfToLong(field), value);
  }
}

// Conference numbers are padded to three digits but not cut to them, and a negative selector
// without a name of its own is printed as its unsigned 16-bit value: 65536 - 4 = 65532.
TEST(IndexFileNameTest, NamesEverySelector) {
  EXPECT_EQ(IndexFileName(0), "000.NDX");
  EXPECT_EQ(IndexFileName(7), "007.NDX");
  EXPECT_EQ(IndexFileName(1234), "1234.NDX");
  EXPECT_EQ(IndexFileName(kPersonalSelector), "Personal.NDX");
  EXPECT_EQ(IndexFileName(kRepliesSelector), "Replies.NDX");
  EXPECT_EQ(IndexFileName(kBookmarksSelector), "Bookmark.NDX");
  EXPECT_EQ(IndexFileName(-4), "65532.NDX");
}

// Twelve bytes hold two whole records of five; the two bytes left over are dropped. The stored
// numbers count from 1 and the entries from 0, so the floats 2 and 5 become blocks 1 and 4.
TEST(ReadIndexTest, RecordCountIsTheLengthDividedByFive) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::int32_t> blocks;
  } cases[] = {
      {"empty", "", {}},
      {"twelve bytes", Bytes({0, 0, 0, 0x82, 3, 0, 0, 0x20, 0x83, 4, 9, 9}), {1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.Write("000.NDX", c.bytes));
    const auto index = ReadIndex(dir.Path(), 0);
    ASSERT_TRUE(index);
    // The index is one entry longer than the file's records because of the terminator, which
    // IndexCount leaves out.
    ASSERT_EQ(index->size(), c.blocks.size() + 1);
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(BlockOf((*index)[i]), c.blocks[i]);
    }
    EXPECT_EQ(BlockOf(index->back()), -1);
    EXPECT_EQ(IndexCount(*index), c.blocks.size());
    EXPECT_EQ(CountIndex(dir.Path(), 0), c.blocks.size());
  }
  TempDir dir;
  ASSERT_TRUE(dir.Write("000.NDX", Bytes({0, 0, 0, 0x82, 3, 0, 0, 0x20, 0x83, 4})));
  const auto index = ReadIndex(dir.Path(), 0);
  ASSERT_TRUE(index);
  // The fifth byte of a record takes no part in the block number and is handed on unchanged.
  EXPECT_EQ((*index)[0].extra, 3);
  EXPECT_EQ((*index)[1].extra, 4);
}

TEST(ReadIndexTest, MissingFileIsNoIndex) {
  TempDir dir;
  EXPECT_FALSE(ReadIndex(dir.Path(), 3));
  EXPECT_EQ(CountIndex(dir.Path(), 3), 0);
  // Starts with one stale header, to show that a null index also empties the caller's vector
  // instead of leaving old headers in it.
  std::vector<MessageHeader> headers(1);
  EXPECT_EQ(ReadHeaders(dir.Path(), nullptr, headers), 0);
  EXPECT_TRUE(headers.empty());
}

// These two files hold plain integers, so neither the float conversion nor the step from record
// number to block applies: a stored 1 stays block 1. Block 300000 would not survive a cut to 16
// bits.
TEST(ReadIndexTest, ReaderIndexesHoldPlainBlockIndexes) {
  for (ConferenceSelector selector : {kRepliesSelector, kBookmarksSelector}) {
    TempDir dir;
    ASSERT_TRUE(dir.Write(IndexFileName(selector), IntegerRecord(1) + IntegerRecord(300000)));
    const auto index = ReadIndex(dir.Path(), selector);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 3u);
    EXPECT_EQ(BlockOf((*index)[0]), 1);
    EXPECT_EQ((*index)[0].extra, 0xFE);
    EXPECT_EQ(BlockOf((*index)[1]), 300000);
    EXPECT_EQ(BlockOf((*index)[2]), -1);
  }
}

// The builder writes PERSONAL.NDX while IndexFileName asks for Personal.NDX, so on a
// case-sensitive file system the file is found only by a search that ignores case. Of the two
// messages just the personal one is listed.
TEST(ReadIndexTest, PersonalIndexIsConvertedAndFoundIgnoringCase) {
  TempDir dir;
  PacketBuilder packet;
  MessageSpec mine;
  mine.personal = true;
  packet.Add(MessageSpec());
  const std::int32_t block = packet.Add(mine);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));  // PERSONAL.NDX
  const auto index = ReadIndex(dir.Path(), kPersonalSelector);
  ASSERT_TRUE(index);
  ASSERT_EQ(IndexCount(*index), 1);
  EXPECT_EQ(BlockOf((*index)[0]), block);
}

class MessagesTest : public ::testing::Test {
 protected:
  // Call it after the last Add. A fatal failure in here returns from this helper alone, not from
  // the test, which then goes on with an empty index.
  void Write() {
    ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
    auto read = ReadIndex(dir.Path(), 0);
    ASSERT_TRUE(read);
    index = *read;
  }
  TempDir dir;
  PacketBuilder packet;
  Index index;
};

TEST_F(MessagesTest, HeadersComeBackWithTrimmedNames) {
  MessageSpec first;
  // Fills the whole field, so there is no room for a closing zero byte; a reader that needed one
  // would lose the last character or run into the next field.
  first.to = std::string(25, 'T');
  first.from = "SYSOP";
  first.subject = "Hello there";
  first.number = "4242";
  first.date = "03-14-94";
  first.time = "22:41";
  first.reference = "4100";
  first.status = '*';
  first.text = "Line\n";
  MessageSpec second;
  second.conference = 0;
  packet.Add(first);
  packet.Add(second);
  Write();

  std::vector<MessageHeader> headers;
  ASSERT_EQ(ReadHeaders(dir.Path(), &index, headers), 2);
  ASSERT_EQ(headers.size(), 2u);
  const MessageHeader& h = headers[0];
  EXPECT_EQ(Name(h, header::kTo), std::string(25, 'T'));  // the 25th character too
  EXPECT_EQ(Name(h, header::kFrom), "SYSOP");
  EXPECT_EQ(Name(h, header::kSubject), "Hello there");
  // Only the names lose their padding. Number, date, time and reference keep their full width,
  // here three blanks after the four digits.
  EXPECT_EQ(HeaderField(h, header::kNumber, header::kNumberWidth), "4242   ");
  EXPECT_EQ(HeaderField(h, header::kDate, header::kDateWidth), "03-14-94");
  EXPECT_EQ(HeaderField(h, header::kTime, header::kTimeWidth), "22:41");
  EXPECT_EQ(HeaderField(h, header::kReference, header::kReferenceWidth), "4100    ");
  EXPECT_EQ(h.bytes[header::kStatus], '*');
  EXPECT_EQ(HeaderBlockCount(h), 2);
  EXPECT_EQ(Name(headers[1], header::kSubject), "Test message");
}

TEST_F(MessagesTest, ConferenceHighByteBlankMeansAOneByteNumber) {
  MessageSpec message;
  message.conference = 7;
  packet.Add(message);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  std::string bytes = testsupport::ReadFileBytes(dir.File("MESSAGES.DAT"));
  // The packet's own block comes first, so the message's header starts at kBlockSize. The
  // conference number is stored low byte first: 07 20 taken as one 16-bit number would be 8199
  // instead of 7.
  bytes[kBlockSize + header::kConference + 1] = ' ';
  ASSERT_TRUE(dir.Write("MESSAGES.DAT", bytes));
  const auto read = ReadIndex(dir.Path(), 7);
  ASSERT_TRUE(read);

  std::vector<MessageHeader> headers;
  ASSERT_EQ(ReadHeaders(dir.Path(), &*read, headers), 1);
  EXPECT_EQ(HeaderConference(headers[0]), 7);
  MessageHeader h;
  ASSERT_TRUE(ReadMessage(dir.Path(), &*read, 0, h));
  EXPECT_EQ(HeaderConference(h), 7);
}

TEST_F(MessagesTest, TextTurnsLineEndsIntoLineFeedsAndKeepsThePadding) {
  MessageSpec message;
  message.subject = "Two text blocks";
  message.text = std::string(100, 'a') + "\n" + std::string(60, 'b') + "\n";  // 162 bytes
  packet.Add(message);
  Write();
  MessageHeader h;
  const auto text = ReadMessage(dir.Path(), &index, 0, h);
  ASSERT_TRUE(text);
  // 162 bytes need two text blocks, and the count includes the header, which makes 3. The text
  // comes back at its full 256 bytes with 94 blanks of padding.
  EXPECT_EQ(HeaderBlockCount(h), 3);
  EXPECT_EQ(Name(h, header::kSubject), "Two text blocks");
  EXPECT_EQ(*text, std::string(100, 'a') + "\n" + std::string(60, 'b') + "\n" +
                       std::string(256 - 162, ' '));
}

TEST_F(MessagesTest, AUtf8TextKeepsTheCharactersWhoseLeadByteIsTheLineEnd) {
  MessageSpec message;
  message.text = "\xE3\x81\x82\n\xE3\x80\x8C";  // "あ", a line end, "「"
  packet.Add(message);
  Write();
  MessageHeader h;
  const std::string padding(128 - 7, ' ');
  EXPECT_EQ(ReadMessage(dir.Path(), &index, 0, h, true), "\xE3\x81\x82\n\xE3\x80\x8C" + padding);
  // The stored bytes are E3 81 82 E3 E3 80 8C. Without the UTF-8 flag each of the three E3 bytes
  // ends a line; with it, only the middle one does, because the other two are followed by two
  // continuation bytes.
  EXPECT_EQ(ReadMessage(dir.Path(), &index, 0, h, false), "\n\x81\x82\n\n\x80\x8C" + padding);
}

TEST_F(MessagesTest, TextEndsAtTheFirstZeroByte) {
  MessageSpec message;
  message.text = std::string("before") + '\0' + "after\n";
  packet.Add(message);
  Write();
  MessageHeader h;
  // Neither the rest of the text nor the block's padding follows the zero byte, so the result is 6
  // characters long rather than 128.
  EXPECT_EQ(ReadMessage(dir.Path(), &index, 0, h), "before");
}

TEST_F(MessagesTest, BlockCountsThatAreNoCountGiveNoText) {
  // The count \"1\" covers the header alone. For all five the result is an empty text and not an
  // absent one, since the header itself was found.
  for (const char* count : {"0", "      ", "abc", "-2", "1"}) {
    MessageSpec message;
    message.blockCount = count;
    message.text = "Some text\n";
    packet.Add(message);
  }
  MessageSpec leading;
  // Blanks before the digits do not spoil the count. The reply is found at position 5 despite the
  // five bad counts before it, because positions are resolved through the index and not by walking
  // from count to count.
  leading.blockCount = "  2";
  leading.text = "Counted\n";
  packet.Add(leading);
  Write();
  for (std::uint16_t i = 0; i < 5; ++i) {
    MessageHeader h;
    EXPECT_EQ(ReadMessage(dir.Path(), &index, i, h), "") << i;
  }
  MessageHeader h;
  const auto text = ReadMessage(dir.Path(), &index, 5, h);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 8), "Counted\n");
}

TEST_F(MessagesTest, PositionsAtOrPastTheTerminatorGiveNothing) {
  packet.Add(MessageSpec());
  packet.Add(MessageSpec());
  Write();
  MessageHeader h;
  EXPECT_TRUE(ReadMessage(dir.Path(), &index, 1, h));
  EXPECT_FALSE(ReadMessage(dir.Path(), &index, 2, h));  // the terminator itself
  EXPECT_FALSE(ReadMessage(dir.Path(), &index, 3, h));
  EXPECT_FALSE(ReadMessage(dir.Path(), &index, 65535, h));
  EXPECT_FALSE(ReadMessage(dir.Path(), nullptr, 0, h));
  // Without a terminator the length of the index must be the bound: position 0 still reads and
  // position 1 is refused.
  const Index unterminated = {IndexEntry{1, 0}};
  EXPECT_TRUE(ReadMessage(dir.Path(), &unterminated, 0, h));
  EXPECT_FALSE(ReadMessage(dir.Path(), &unterminated, 1, h));
}

TEST_F(MessagesTest, MissingMessagesFileGivesNothing) {
  packet.Add(MessageSpec());
  Write();
  ASSERT_TRUE(DeleteFile(dir.File("Messages.Dat")));
  std::vector<MessageHeader> headers;
  EXPECT_EQ(ReadHeaders(dir.Path(), &index, headers), 0);
  MessageHeader h;
  EXPECT_FALSE(ReadMessage(dir.Path(), &index, 0, h));
}

TEST_F(MessagesTest, EmptyIndexReadsNoHeaders) {
  packet.Add(MessageSpec());
  Write();
  ASSERT_TRUE(dir.Write("000.NDX", ""));
  const auto empty = ReadIndex(dir.Path(), 0);
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  std::vector<MessageHeader> headers(3);
  EXPECT_EQ(ReadHeaders(dir.Path(), &*empty, headers), 0);
  EXPECT_TRUE(headers.empty());
}

// Headers are read in batches of nearby blocks; whatever the order of the
// index, each must be the header ReadMessage finds at the same position.
TEST_F(MessagesTest, HeadersMatchTheirMessagesInAnyIndexOrder) {
  for (int i = 0; i < 300; ++i) {
    MessageSpec message;
    message.subject = "Message " + std::to_string(i);
    message.text = std::string(static_cast<std::size_t>(i * 37 % 97) * 128, 'x');  // 0-12 KB
    packet.Add(message);
  }
  Write();
  // Makes sure that the file is larger than 1 MiB, so that the headers cannot all lie close
  // together.
  ASSERT_GT(testsupport::ReadFileBytes(dir.File("MESSAGES.DAT")).size(), 1u << 20);
  const Index forward(index.begin(), index.end() - 1);
  Index reversed(forward.rbegin(), forward.rend());
  Index mixed;
  for (std::size_t i = 0; i < forward.size(); i += 7) {
    // Jumps about the file: for i = 7 this takes message 917 % 300 = 17 and the next line message
    // 7. For i = 0 both take message 0, which puts a duplicate into the index.
    mixed.push_back(forward[(i * 131) % forward.size()]);
    mixed.push_back(forward[i]);
    // An unusable block still takes up a position. ReadMessage must return a value for it, and the
    // batched reader must give the same header bytes there, or all later headers would shift
    // against the index.
    mixed.push_back(IndexEntry{kInvalidBlock, 0});
  }
  for (Index order : {forward, reversed, mixed}) {
    order.push_back(IndexEntry{-1, 0});
    std::vector<MessageHeader> headers;
    const std::uint16_t count = ReadHeaders(dir.Path(), &order, headers);
    ASSERT_EQ(count, order.size() - 1);
    for (std::uint16_t i = 0; i < count; ++i) {
      MessageHeader single;
      ASSERT_TRUE(ReadMessage(dir.Path(), &order, i, single));
      ASSERT_EQ(std::memcmp(headers[i].bytes, single.bytes, kBlockSize), 0) << i;
    }
  }
}

TEST(ReplyReadTest, ReplyHeadersKeepTheirBytesAsStored) {
  TempDir dir;
  PacketBuilder replies;
  MessageSpec reply;
  reply.to = "SYSOP";
  reply.subject = "Re: Hello";
  reply.text = "Thanks\n";
  const std::int32_t block = replies.Add(reply);
  std::string bytes = replies.MessagesBytes();
  // Puts a blank in the high byte of the conference number. Both reply readers must hand it back
  // as a blank, because the header of a reply may be written back to the file.
  bytes[block * kBlockSize + header::kConference + 1] = ' ';
  ASSERT_TRUE(dir.Write(ReplyFileName("MYBBS"), bytes));
  ASSERT_TRUE(dir.Write("Replies.NDX", IntegerRecord(block)));
  const auto index = ReadIndex(dir.Path(), kRepliesSelector);
  ASSERT_TRUE(index);

  MessageHeader h;
  const auto text = ReadReply(dir.Path(), &*index, 0, h, "MYBBS");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 7), "Thanks\n");
  EXPECT_EQ(Name(h, header::kTo), "SYSOP" + std::string(20, ' '));  // not trimmed
  EXPECT_EQ(h.bytes[header::kConference + 1], ' ');

  std::vector<MessageHeader> headers;
  ASSERT_EQ(ReadReplyHeaders(dir.Path(), &*index, headers, "MYBBS"), 1);
  EXPECT_EQ(Name(headers[0], header::kTo), "SYSOP");  // trimmed for the list
  EXPECT_EQ(headers[0].bytes[header::kConference + 1], ' ');
  // Another id names another reply file. None exists here, so no header is read although the index
  // is valid.
  EXPECT_EQ(ReadReplyHeaders(dir.Path(), &*index, headers, "OTHER"), 0);
}

TEST(TrimFieldTest, KeepsAllTwentyFiveCharactersAndDropsTrailingBlanks) {
  struct Case {
    std::string field;
    std::string trimmed;
  } cases[] = {
      {"SYSOP" + std::string(20, ' '), "SYSOP"},
      {std::string(25, 'X'), std::string(25, 'X')},
      {std::string(24, 'X') + "Y", std::string(24, 'X') + "Y"},
      {std::string(24, 'X') + " ", std::string(24, 'X')},
      {"A B" + std::string(22, ' '), "A B"},
      {std::string(25, ' '), ""},
      {std::string("AB  ") + '\0' + std::string(20, 'Z'), "AB  "},  // a zero byte ends it
  };
  for (const auto& c : cases) {
    unsigned char block[kBlockSize];
    // Fills the surroundings with a visible letter, so that a write just before or just after the
    // 25 bytes shows up in the checks on the neighbours.
    std::memset(block, 'N', sizeof block);
    std::memcpy(block + header::kTo, c.field.data(), 25);
    TrimField(block + header::kTo);
    MessageHeader h;
    std::memcpy(h.bytes, block, sizeof block);
    EXPECT_EQ(Name(h, header::kTo), c.trimmed);
    EXPECT_EQ(block[header::kTo - 1], 'N');
    EXPECT_EQ(block[header::kFrom], 'N');  // the neighbours stay untouched
  }
}

}  // namespace
}  // namespace tavro
