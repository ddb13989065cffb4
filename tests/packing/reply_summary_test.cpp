/*
 * Checks the summary that travels with a packet, from building it to showing it as list lines.
 * BuildReplySummary walks the reply file from header to header and gives one 57-byte entry per
 * reply. SetTag attaches the result to the packet, and ReadReplySummary cuts it back into entries,
 * or gives nothing if there isn't a whole one. The tests damage the reply file or the tag by hand
 * to fix where each side stops.
 */
#include "reader/packing/reply_summary.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/packing/reply_lists.h"
#include "tests/packing/packing_home.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Lines = std::vector<std::string>;

using ReplySummary = PackingHome;

// `text` must not be longer than `width`: the subtraction is unsigned and would wrap to a huge
// length.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST_F(ReplySummary, OneEntryPerReplyInFileOrder) {
  Store("Re: hello", "short\n");
  Store("Second", std::string(300, 'z'), kBbs, 12);
  const std::string summary = BuildReplySummary("DEMO1/DEMO1.MSG");
  EXPECT_EQ(summary, Padded("3", 7) + Padded("SYSOP", 25) + Padded("Re: hello", 25) +
                         Padded("12", 7) + Padded("SYSOP", 25) + Padded("Second", 25));

  const std::string packet = outbound_ + "/DEMO1.REP";
  ASSERT_TRUE(WriteFileBytes(packet, "PK"));
  ASSERT_EQ(SetTag(packet, kTagReplySummary, 0, summary), 0);
  int error = 0;
  // Two entries of 7 + 25 + 25 bytes make 114; the tag's length is one more.
  EXPECT_EQ(GetTagLength(packet, kTagReplySummary, error), 115);
  const auto entries = ReadReplySummary(packet);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].conference, 12);
  EXPECT_EQ((*entries)[1].to, Padded("SYSOP", 25));
  EXPECT_EQ((*entries)[1].subject, Padded("Second", 25));
}

TEST_F(ReplySummary, TheWalkStopsWhereTheFileStopsMakingSense) {
  Store("One", "1\n");
  Store("Two", "2\n");
  const std::string good = ReadFileBytes("DEMO1/DEMO1.MSG");
  // The second header starts at block 3, and a header's block count is the six characters at byte
  // 116. The count includes the header, so 2 is right for both replies. With 3, the walk lands on
  // block 4, the second reply's text, and must not take it for a header.
  const struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    std::size_t entries;
  } cases[] = {
      {"second count 0", 3 * 128 + 116, "0     ", 1},
      {"second count blank", 3 * 128 + 116, "      ", 1},
      {"first count runs past the end", 128 + 116, "9999  ", 1},
      {"first count reaches the second's text", 128 + 116, "3     ", 1},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    ASSERT_TRUE(WriteFileBytes("DEMO1/DEMO1.MSG", bytes));
    EXPECT_EQ(BuildReplySummary("DEMO1/DEMO1.MSG").size(), c.entries * kSummaryEntrySize) << c.what;
  }
  // The leading block and 127 bytes: one byte short of a header.
  ASSERT_TRUE(WriteFileBytes("DEMO1/DEMO1.MSG", good.substr(0, 128 + 127)));
  EXPECT_EQ(BuildReplySummary("DEMO1/DEMO1.MSG"), "");  // no whole header
  EXPECT_EQ(BuildReplySummary("DEMO1/missing.MSG"), "");
}

TEST_F(ReplySummary, ZeroBytesBecomeBlanksSoTheTagKeepsEveryEntry) {
  Store("Cut", "text\n");
  std::string bytes = ReadFileBytes("DEMO1/DEMO1.MSG");
  // A zero byte would end a C string there and lose the rest. In the summary To follows the seven
  // characters of the conference, so the blank shows up at position 7.
  bytes[128 + 21] = '\0';  // the first byte of To
  ASSERT_TRUE(WriteFileBytes("DEMO1/DEMO1.MSG", bytes));
  const std::string summary = BuildReplySummary("DEMO1/DEMO1.MSG");
  ASSERT_EQ(summary.size(), kSummaryEntrySize);
  EXPECT_EQ(summary.find('\0'), std::string::npos);
  EXPECT_EQ(summary.substr(7, 5), " YSOP");
}

TEST_F(ReplySummary, AtMostTheEntriesA16BitValueHolds) {
  // Three replies more than fit. 1149 entries take 65,493 bytes, while one more would make 65,550
  // and pass the 65,535 that 16 bits can count.
  for (std::size_t i = 0; i < kMaxSummaryEntries + 3; ++i) Store("S", "t\n");
  const std::string summary = BuildReplySummary("DEMO1/DEMO1.MSG");
  EXPECT_EQ(kMaxSummaryEntries, 1149u);
  EXPECT_EQ(summary.size(), kMaxSummaryEntries * kSummaryEntrySize);
  const std::string packet = outbound_ + "/DEMO1.REP";
  ASSERT_TRUE(WriteFileBytes(packet, "PK"));
  ASSERT_EQ(SetTag(packet, kTagReplySummary, 0, summary), 0);
  ASSERT_TRUE(ReadReplySummary(packet));
  EXPECT_EQ(ReadReplySummary(packet)->size(), kMaxSummaryEntries);
}

TEST_F(ReplySummary, PacketsWithoutAWholeEntryHaveNoSummary) {
  const std::string packet = outbound_ + "/OTHER.REP";
  ASSERT_TRUE(WriteFileBytes(packet, "PK"));
  EXPECT_FALSE(ReadReplySummary(packet));
  EXPECT_FALSE(PacketReplyLines(packet));
  // One byte short of an entry counts as no summary; 57 bytes make exactly one.
  ASSERT_EQ(SetTag(packet, kTagReplySummary, 0, std::string(56, 'x')), 0);
  EXPECT_FALSE(ReadReplySummary(packet));
  ASSERT_EQ(SetTag(packet, kTagReplySummary, 0, std::string(57, 'x')), 0);
  ASSERT_TRUE(ReadReplySummary(packet));
  EXPECT_EQ(ReadReplySummary(packet)->size(), 1u);
  EXPECT_FALSE(ReadReplySummary(outbound_ + "/missing.REP"));
}

TEST_F(ReplySummary, ListLines) {
  // Ids are cut to eight characters, and "reply" is padded to the width of "replies" so the
  // columns line up. In ReplyLine a conference of four digits pushes the rest one place to the
  // right.
  EXPECT_EQ(PackageLine("DEMO1", 1, "Demo BBS"), "DEMO1    *  1 reply   * Demo BBS");
  EXPECT_EQ(PackageLine("NOWHEREBBS", 12, "Far"), "NOWHEREB * 12 replies * Far");
  EXPECT_EQ(ReplyLine(3, "ALL", "Hi"),
            "Conf: 3   To: " + Padded("ALL", 25) + " Sb: " + Padded("Hi", 25));
  EXPECT_EQ(ReplyLine(1234, std::string(30, 't'), std::string(30, 's')),
            "Conf: 1234 To: " + std::string(25, 't') + " Sb: " + std::string(25, 's'));

  EXPECT_TRUE(PendingReplyLines("DEMO1", kBbs).empty());
  Store("First", "1\n", kBbs, 5);
  Store("Second", "2\n", kBbs, 300);
  EXPECT_EQ(PendingReplyLines("DEMO1", kBbs),
            (Lines{ReplyLine(5, "SYSOP", "First"), ReplyLine(300, "SYSOP", "Second")}));
}

}  // namespace
}  // namespace tavro
