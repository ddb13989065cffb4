// A packet unpacked ahead of Unpack into the staging directory: Unpack then
// leaves the same BBS directory as without it and runs no unarchiver of its
// own; a refused packet is refused as it always was; what nobody takes, and
// what a crash leaves, goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/browse/bbs_list_rows.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/bbs_directory.h"
#include "reader/unpack/packet_staging.h"
#include "reader/unpack/unpack_request.h"
#include "reader/unpack/workers.h"
#include "tests/support/packet_builder.h"
#include "tests/support/zip_writer.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using testsupport::PacketBuilder;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Names = std::vector<std::string>;

class PacketStaging : public UnpackHome {
 protected:
  void TearDown() override {
    DiscardStaging();
    UnpackHome::TearDown();
  }

  // A packet of `messages` messages in the inbound directory.
  void WritePacket(const std::string& file, int messages) {
    PacketBuilder builder;
    for (int i = 0; i < messages; ++i) {
      testsupport::MessageSpec message;
      message.subject = "Message " + std::to_string(i);
      builder.Add(message);
    }
    ASSERT_TRUE(builder.WritePacket(inbound_ + "/" + file));
  }

  static UnpackRequest Zip(const std::string& file) { return {"TESTBBS", file, ArchiverKind::Zip}; }

  bool StagingExists() const { return DirectoryExists(home_ + "/" + kStagingDirectory); }

  // The BBS directory's names and the bytes of its Messages.Dat.
  Names Unpacked() const {
    Names names = Tree(home_ + "/TESTBBS");
    names.push_back(ReadFileBytes(home_ + "/TESTBBS/MESSAGES.DAT"));
    return names;
  }
};

TEST_F(PacketStaging, UnpackMovesTheStagedPacketIntoTheEmptiedBbsDirectory) {
  WritePacket("A.QWK", 3);
  ASSERT_EQ(UnpackOnThread(Zip("A.QWK")).code, 0);
  const Names direct = Unpacked();
  const std::size_t files = Tree(home_).size();
  for (const bool subdirectory : {false, true}) {
    SCOPED_TRACE(subdirectory ? "a subdirectory stays" : "the directory is emptied");
    // What the last packet left and this one does not hold must go, as an
    // unpack empties the directory first; a subdirectory is not the
    // unpack's to remove.
    ASSERT_TRUE(WriteFileBytes(home_ + "/TESTBBS/OLD.NDX", "old"));
    if (subdirectory) {
      ASSERT_EQ(mkdir((home_ + "/TESTBBS/KEPT").c_str(), 0700), 0);
    }
    const std::size_t runsBefore = UnzipRuns().size();

    ASSERT_TRUE(StartStaging(Zip("A.QWK")));
    const UnpackOutcome outcome = UnpackOnThread(Zip("A.QWK"));
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.failure, UnpackFailure::None);
    Names expected = direct;
    if (subdirectory) {
      expected.insert(expected.begin(), "KEPT/");
      std::sort(expected.begin(), expected.end() - 1);  // the names; Messages.Dat's bytes last
    }
    EXPECT_EQ(Unpacked(), expected);
    EXPECT_EQ(UnzipRuns().size(), runsBefore + 1);  // the staging's run alone
    EXPECT_FALSE(StagingExists());
    EXPECT_EQ(Tree(home_).size(), files + (subdirectory ? 1 : 0));
  }
}

// The staging's failure is never shown: Unpack runs its own checks and the
// unarchiver again, and reports and leaves exactly what it did without one.
TEST_F(PacketStaging, RefusedPacketsAreRefusedAsWithoutStaging) {
  PacketBuilder builder;
  builder.Add(testsupport::MessageSpec{});
  const std::string control = PacketBuilder::ControlText(builder.Control());
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a name that climbs",
       testsupport::ZipBytes({{"CONTROL.DAT", control}, {"../escape.txt", "hostile"}})},
      {"no Control.Dat", testsupport::ZipBytes({{"MESSAGES.DAT", builder.MessagesBytes()}})},
      {"a damaged central directory", "PK\x03\x04 not a zip at all, only its first bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePacket("EARLIER.QWK", 1);
    ASSERT_EQ(UnpackOnThread(Zip("EARLIER.QWK")).code, 0);
    ASSERT_TRUE(WriteFileBytes(inbound_ + "/BAD.QWK", c.bytes));
    const UnpackOutcome direct = UnpackOnThread(Zip("BAD.QWK"));
    const Names left = Tree(home_);

    RemoveTree(home_ + "/TESTBBS");
    ASSERT_EQ(UnpackOnThread(Zip("EARLIER.QWK")).code, 0);
    StartStaging(Zip("BAD.QWK"));
    const UnpackOutcome staged = UnpackOnThread(Zip("BAD.QWK"));
    EXPECT_EQ(staged.code, kUnpackFailed);
    EXPECT_EQ(staged.failure, direct.failure);
    EXPECT_EQ(staged.refusal.check, direct.refusal.check);
    EXPECT_EQ(staged.refusal.name, direct.refusal.name);
    EXPECT_EQ(staged.end.exitCode, direct.end.exitCode);
    EXPECT_EQ(Tree(home_), left);
    EXPECT_FALSE(StagingExists());
    RemoveTree(home_ + "/TESTBBS");
  }
}

// A packet replaced after it was staged is unpacked as it is now.
TEST_F(PacketStaging, ReplacedPacketIsUnpackedAfresh) {
  WritePacket("A.QWK", 2);
  ASSERT_TRUE(StartStaging(Zip("A.QWK")));
  WritePacket("A.QWK", 5);
  ASSERT_EQ(UnpackOnThread({"OTHER", "A.QWK", ArchiverKind::Zip}).code, 0);
  const std::string fresh = ReadFileBytes(home_ + "/OTHER/MESSAGES.DAT");
  ASSERT_EQ(UnpackOnThread(Zip("A.QWK")).code, 0);
  EXPECT_EQ(ReadFileBytes(home_ + "/TESTBBS/MESSAGES.DAT"), fresh);
}

TEST_F(PacketStaging, StagingNobodyTakesIsRemoved) {
  WritePacket("A.QWK", 2);
  WritePacket("B.QWK", 4);
  // A second packet selected replaces the first: one staging at a time.
  ASSERT_TRUE(StartStaging(Zip("A.QWK")));
  ASSERT_TRUE(StartStaging(Zip("B.QWK")));
  EXPECT_FALSE(ClaimStaging(Zip("A.QWK"), Options()));
  DiscardStaging();
  StopPacketWork();
  EXPECT_FALSE(StagingExists());
  EXPECT_FALSE(ClaimStaging(Zip("B.QWK"), Options()));
  EXPECT_EQ(Tree(home_), Names{});
}

// An unpack waiting for the staging when the reader stops leaves the
// messages already there.
TEST_F(PacketStaging, StopWhileTheStagingRunsKeepsTheMessages) {
  WritePacket("EARLIER.QWK", 1);
  ASSERT_EQ(UnpackOnThread(Zip("EARLIER.QWK")).code, 0);
  const Names before = Tree(home_);
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/SLOW.LZH", "-lh5-"));
  Options().lzhCommand = Script("slow-lha", "exec sleep 60\n");
  const UnpackRequest slow{"TESTBBS", "SLOW.LZH", ArchiverKind::Lzh};
  ASSERT_TRUE(StartStaging(slow));
  ASSERT_TRUE(ClaimStaging(slow, Options()));
  StopPacketWork();
  StopSignal stop;
  stop.Raise();
  const UnpackOutcome outcome = Unpack(slow, Options(), stop);
  EXPECT_EQ(outcome.failure, UnpackFailure::Stopped);
  EXPECT_EQ(Tree(home_), before);
}

// After a crash: a staging directory is no BBS, and the next start removes it.
TEST_F(PacketStaging, LeftoverStagingIsNoBbsAndGoesAtStart) {
  WritePacket("A.QWK", 1);
  ASSERT_EQ(UnpackOnThread({"STAGED", "A.QWK", ArchiverKind::Zip}).code, 0);
  ASSERT_EQ(rename((home_ + "/STAGED").c_str(), (home_ + "/tvrstage.$$$").c_str()), 0);
  EXPECT_TRUE(ScanBbsDirectories().empty());
  RemoveLeftoverStaging();
  EXPECT_EQ(Tree(home_), Names{});
}

}  // namespace
}  // namespace tavro
