// Lzh and Arc packets, built in the test with lha and arc from the files of
// a ZIP packet: identified, unpacked and listed as the ZIP packet is, and
// kept inside their BBS directory whatever names they hold. A test whose
// program is not installed is skipped and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/conference_rows.h"
#include "reader/files/tags.h"
#include "reader/platform/process.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/unpack_request.h"
#include "tests/support/run_program.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::pair<std::string, std::uint32_t>>;

class LzhArcPacket : public UnpackHome {
 protected:
  // Runs `argv` with `directory` as its working directory; it must end with 0.
  static void RunIn(const std::string& directory, const std::vector<std::string>& argv) {
    Child child = Child::Start(FindProgram(argv[0]), argv, SpawnOptions{directory, true});
    ASSERT_TRUE(child.Started()) << argv[0];
    ASSERT_EQ(child.Wait(), WaitResult::Ended);
    ASSERT_EQ(child.ExitCode(), 0) << argv[0];
  }

  // The files of the DEMO1 packet in a directory of their own, as deep
  // below the test's root as the BBS directories are.
  std::string Demo1Files() const {
    root_.MakeDirectory("source");
    const std::string files = root_.MakeDirectory("source/demo1");
    EXPECT_EQ(testsupport::RunProgram(
                  {"unzip", "-q", std::string(TAVRO_FIXTURE_DIR) + "/DEMO1.QWK", "-d", files}),
              0);
    return files;
  }

  // The conference list of the BBS `bbsId` as names and message counts.
  static Rows ListedConferences(const std::string& bbsId) {
    Rows listed;
    const auto bbs = LoadBbsEntry(bbsId);
    if (!bbs) return listed;
    const ConferenceRows rows = BuildConferenceRows(bbs->directory, bbs->control, false, nullptr);
    for (const auto& row : rows.rows) listed.emplace_back(row->name, row->total);
    return listed;
  }

  void UnpacksAndLists(ArchiverKind kind, const std::string& program) {
    if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
    ASSERT_TRUE(CopyFixture("DEMO1.QWK", "ZIPPED.QWK"));
    ASSERT_EQ(UnpackOnThread({"DEMO1", "ZIPPED.QWK", ArchiverKind::Zip}).code, 0);
    const Names zippedFiles = Tree(home_ + "/DEMO1");
    const Rows zipped = ListedConferences("DEMO1");
    ASSERT_FALSE(zipped.empty());

    const std::string files = Demo1Files();
    Names arguments = {program, "a", inbound_ + "/DEMO1.QWK"};
    const Names members = Tree(files);
    arguments.insert(arguments.end(), members.begin(), members.end());
    RunIn(files, arguments);
    ASSERT_EQ(DetectArchiver(inbound_ + "/DEMO1.QWK"), kind);
    ASSERT_EQ(unlink((inbound_ + "/ZIPPED.QWK").c_str()), 0);
    ASSERT_TRUE(RemoveBbsFiles());

    Scan();  // identification extracts Control.Dat alone
    EXPECT_EQ(InboundTag("DEMO1.QWK", kTagArchiver), ArchiverName(kind));
    EXPECT_EQ(InboundTag("DEMO1.QWK", kTagBbsId), "DEMO1");
    EXPECT_TRUE(Tree("TVRWork.$$$").empty());
    ASSERT_EQ(UnpackOnThread({"DEMO1", "DEMO1.QWK", kind}).code, 0);
    EXPECT_EQ(Tree(home_ + "/DEMO1"), zippedFiles);
    EXPECT_EQ(ListedConferences("DEMO1"), zipped);
  }

  // Clears the BBS directory the ZIP packet was unpacked into.
  bool RemoveBbsFiles() const {
    for (const auto& name : Tree(home_ + "/DEMO1")) {
      if (unlink((home_ + "/DEMO1/" + name).c_str()) != 0) return false;
    }
    return true;
  }

  // Unpacks `packet` of the inbound directory for TESTBBS; nothing may
  // appear outside that BBS directory, in the home or beside it.
  void StaysInside(ArchiverKind kind, const std::string& packet, const Names& escapes) {
    const Names outside = OutsideTheHome();
    const Names home = Tree(home_);
    UnpackOnThread({"TESTBBS", packet, kind});
    EXPECT_EQ(OutsideTheHome(), outside);
    for (const auto& name : Tree(home_)) {
      const bool kept = name.rfind("TESTBBS/", 0) == 0 || name == "TESTBBS/" ||
                        std::find(home.begin(), home.end(), name) != home.end();
      EXPECT_TRUE(kept) << name;
    }
    for (const auto& escape : escapes) EXPECT_NE(access(escape.c_str(), F_OK), 0) << escape;
  }
};

TEST_F(LzhArcPacket, LzhUnpacksAndLists) { UnpacksAndLists(ArchiverKind::Lzh, "lha"); }
TEST_F(LzhArcPacket, ArcUnpacksAndLists) { UnpacksAndLists(ArchiverKind::Arc, "arc"); }

// lha keeps names as they are given: "../" ones and absolute ones.
TEST_F(LzhArcPacket, LzhNamesThatLeaveTheDirectoryStayInside) {
  if (FindProgram("lha").empty()) GTEST_SKIP() << "lha is not installed";
  const std::string files = Demo1Files();
  // From source/demo1/, "../x" and "../../outside/y" name what they will
  // name from home/TESTBBS/ but for x: source/x there, home/x here.
  ASSERT_TRUE(testsupport::WriteFileBytes(root_.File("source/x"), "hostile"));
  ASSERT_TRUE(testsupport::WriteFileBytes(outside_ + "/y", "hostile"));
  const std::string absolute = outside_ + "/absolute.txt";
  ASSERT_TRUE(testsupport::WriteFileBytes(absolute, "hostile"));
  RunIn(files, {"lha", "a", inbound_ + "/EVIL.QWK", "CONTROL.DAT", "MESSAGES.DAT", "../x",
                "../../outside/y", absolute});
  ASSERT_EQ(unlink(absolute.c_str()), 0);
  ASSERT_EQ(unlink((outside_ + "/y").c_str()), 0);
  StaysInside(ArchiverKind::Lzh, "EVIL.QWK", {home_ + "/x", outside_ + "/y", absolute});
  EXPECT_EQ(access((home_ + "/TESTBBS/MESSAGES.DAT").c_str(), F_OK), 0);  // the rest unpacked
}

// arc stores names without their directory, so the names are put into the
// archive's headers (13 bytes each) afterwards.
TEST_F(LzhArcPacket, ArcNamesThatLeaveTheDirectoryStayInside) {
  if (FindProgram("arc").empty()) GTEST_SKIP() << "arc is not installed";
  const std::string files = Demo1Files();
  ASSERT_TRUE(testsupport::WriteFileBytes(files + "/ZZESC1", "hostile"));
  ASSERT_TRUE(testsupport::WriteFileBytes(files + "/ZZESC2", "hostile"));
  RunIn(files, {"arc", "a", inbound_ + "/EVIL.QWK", "CONTROL.DAT", "MESSAGES.DAT", "ZZESC1"});
  RunIn(files, {"arc", "a", inbound_ + "/ABS.QWK", "CONTROL.DAT", "MESSAGES.DAT", "ZZESC2"});
  const struct Case {
    const char* packet;
    const char* member;
    std::string name;
  } cases[] = {
      {"EVIL.QWK", "ZZESC1", std::string("../ESC\0", 7)},
      {"ABS.QWK", "ZZESC2", std::string("/tmp/E", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packet);
    const std::string path = inbound_ + "/" + c.packet;
    std::string bytes = testsupport::ReadFileBytes(path);
    const auto at = bytes.find(std::string(c.member) + '\0');
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, c.name.size(), c.name);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
    StaysInside(ArchiverKind::Arc, c.packet, {home_ + "/ESC", "/tmp/E"});
  }
}

}  // namespace
}  // namespace tavro
