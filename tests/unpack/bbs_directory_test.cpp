#include "reader/unpack/bbs_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "reader/platform/fault_injection.h"
#include "reader/platform/file_system.h"
#include "tests/support/packet_builder.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Names = std::vector<std::string>;

using BbsDirectories = UnpackHome;

TEST(BbsId, OnlyPlainNamesMayNameADirectory) {
  const std::pair<const char*, bool> cases[] = {
      {"DEMO1", true},
      {"MY-BBS_2", true},
      {"A.B", true},
      {"\x8e"
       "BBS",
       true},
      {"", false},
      {".", false},
      {"..", false},
      {".hidden", false},
      {"-d", false},
      {"/tmp/x", false},
      {"a/b", false},
      {"a\\b", false},
      {"A B", false},
      {"A\tB", false},
      {"A\x1b", false},
      {"A\x7f", false},
      {"Not a QWK Packet", false},
  };
  for (const auto& [id, plain] : cases) EXPECT_EQ(IsPlainBbsId(id), plain) << id;
}

TEST_F(BbsDirectories, PrepareCreatesOrEmptiesButNeverFollowsALink) {
  EXPECT_TRUE(PrepareDirectory("DEMO1"));
  EXPECT_EQ(Tree(home_), Names{"DEMO1/"});

  ASSERT_TRUE(WriteFileBytes("DEMO1/MESSAGES.DAT", "old"));
  ASSERT_TRUE(WriteFileBytes("DEMO1/HELLO", "old"));
  ASSERT_EQ(mkdir("DEMO1/sub", 0755), 0);
  ASSERT_TRUE(WriteFileBytes("DEMO1/sub/kept", "x"));
  ASSERT_TRUE(WriteFileBytes(outside_ + "/precious", "x"));
  ASSERT_EQ(symlink((outside_ + "/precious").c_str(), "DEMO1/link"), 0);
  EXPECT_TRUE(PrepareDirectory("demo1"));  // case ignored
  EXPECT_EQ(Tree("DEMO1"), (Names{"sub/", "sub/kept"}));
  EXPECT_EQ(ReadFileBytes(outside_ + "/precious"), "x");

  // Names taken by a file or a link are refused, not emptied.
  ASSERT_TRUE(WriteFileBytes("FILE", "x"));
  ASSERT_EQ(symlink(outside_.c_str(), "LINKED"), 0);
  ASSERT_EQ(symlink((outside_ + "/gone").c_str(), "DANGLE"), 0);
  EXPECT_FALSE(PrepareDirectory("FILE"));
  EXPECT_FALSE(PrepareDirectory("LINKED"));
  EXPECT_FALSE(PrepareDirectory("DANGLE"));
  const auto linked = RemoveBbsDirectory("LINKED");  // a link is no BBS directory
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->error, ENOTDIR);
  EXPECT_EQ(Tree(outside_), Names{"precious"});
  EXPECT_EQ(ReadFileBytes("FILE"), "x");
}

TEST_F(BbsDirectories, RemoveTakesTheDirectoryOnlyWhenNothingIsLeft) {
  ASSERT_TRUE(PrepareDirectory("DEMO1"));
  ASSERT_TRUE(WriteFileBytes("DEMO1/CONTROL.DAT", "x"));
  EXPECT_EQ(RemoveBbsDirectory("DEMO1"), std::nullopt);
  EXPECT_EQ(Tree(home_), Names{});

  ASSERT_TRUE(PrepareDirectory("DEMO2"));
  ASSERT_EQ(mkdir("DEMO2/sub", 0755), 0);
  const auto failure = RemoveBbsDirectory("DEMO2");
  ASSERT_TRUE(failure);
  EXPECT_EQ(DescribeFileError(*failure), "DEMO2: Directory not empty");
  EXPECT_EQ(Tree(home_), (Names{"DEMO2/", "DEMO2/sub/"}));
}

TEST_F(BbsDirectories, ClearingMessagesKeepsControlDatAndTakesTheRepliesAlong) {
  ASSERT_TRUE(PrepareDirectory("DEMO1"));
  for (const char* name :
       {"CONTROL.DAT", "MESSAGES.DAT", "000.NDX", "PERSONAL.NDX", "HELLO", "NEWS.TXT", "x.ptr",
        "000.red", "LastRead.Dat", "DEMO1.MSG", "Replies.NDX", "DOOR.ID"}) {
    ASSERT_TRUE(WriteFileBytes(std::string("DEMO1/") + name, name));
  }
  ASSERT_EQ(mkdir("DEMO1/sub", 0755), 0);
  EXPECT_EQ(ClearMessages("DEMO1", "DEMO1"), std::nullopt);
  EXPECT_EQ(Tree("DEMO1"), (Names{"CONTROL.DAT", "DOOR.ID", "sub/"}));
  EXPECT_EQ(ReadFileBytes("DEMO1/CONTROL.DAT"), "CONTROL.DAT");

  // A reply file without its index, and one under the whole of a long id.
  ASSERT_TRUE(PrepareDirectory("LONGBBSN"));
  ASSERT_TRUE(WriteFileBytes("LONGBBSN/LONGBBSNAME.MSG", "reply"));
  EXPECT_EQ(ClearMessages("LONGBBSN", "LONGBBSNAME"), std::nullopt);
  EXPECT_EQ(Tree("LONGBBSN"), Names{});

  EXPECT_EQ(ClearMessages("NEW", "NEW"), std::nullopt);  // created
  EXPECT_EQ(Tree("NEW"), Names{});
  ASSERT_EQ(symlink(outside_.c_str(), "LINKED"), 0);
  ASSERT_TRUE(WriteFileBytes(outside_ + "/MESSAGES.DAT", "x"));
  const auto refused = ClearMessages("LINKED", "LINKED");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->path, "LINKED");
  EXPECT_EQ(refused->error, ENOTDIR);
  EXPECT_EQ(Tree(outside_), Names{"MESSAGES.DAT"});
}

TEST_F(BbsDirectories, RepliesThatCannotBeDeletedKeepTheMessagesAndNameTheFile) {
  ASSERT_TRUE(PrepareDirectory("DEMO1"));
  for (const char* name : {"CONTROL.DAT", "MESSAGES.DAT", "DEMO1.MSG", "REPLIES.NDX"}) {
    ASSERT_TRUE(WriteFileBytes(std::string("DEMO1/") + name, name));
  }
  ArmFault({SystemCall::Rename, 1, EIO});
  const auto failure = ClearMessages("DEMO1", "DEMO1");
  DisarmFault();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, "DEMO1/REPLIES.NDX");
  EXPECT_EQ(failure->error, EIO);
  EXPECT_EQ(DescribeFileError(*failure), "DEMO1/REPLIES.NDX: Input/output error");
  EXPECT_EQ(Tree("DEMO1"), (Names{"CONTROL.DAT", "DEMO1.MSG", "MESSAGES.DAT", "REPLIES.NDX"}));
}

TEST_F(BbsDirectories, ExistingMessagesAndReplies) {
  EXPECT_FALSE(ExistingMessages("DEMO1"));
  EXPECT_FALSE(RepliesExist("DEMO1"));
  ASSERT_TRUE(PrepareDirectory("demo1"));
  testsupport::ControlSpec control;
  control.bbsId = "DEMO1";
  control.packetDate = "02-03-2026";
  control.packetTime = "04:05:06";
  ASSERT_TRUE(
      WriteFileBytes("demo1/CONTROL.DAT", testsupport::PacketBuilder::ControlText(control)));
  ASSERT_TRUE(WriteFileBytes("demo1/REPLIES.NDX", ""));
  const auto stamp = ExistingMessages("DEMO1");
  ASSERT_TRUE(stamp);
  EXPECT_STREQ(stamp->bbsId, "DEMO1");
  EXPECT_STREQ(stamp->packetDate, "02-03-2026");
  EXPECT_STREQ(stamp->packetTime, "04:05:06");
  EXPECT_TRUE(RepliesExist("DEMO1"));
}

}  // namespace
}  // namespace tavro
