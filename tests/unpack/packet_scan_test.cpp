#include "reader/unpack/packet_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "reader/files/tags.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/unpack_request.h"
#include "reader/unpack/workers.h"
#include "tests/support/packet_builder.h"
#include "tests/support/packet_tags.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_umask.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Names = std::vector<std::string>;

class PacketScan : public UnpackHome {
 protected:
  // The three fixture packets, a zip without Control.Dat and a text file
  // that only looks like a packet by its name.
  void FillInbound() {
    ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
    ASSERT_TRUE(CopyFixture("ANSI_DEMO.QWK", "ANSI_DEMO.QWK"));
    ASSERT_TRUE(CopyFixture("MULTICNF.QWK", "multicnf.qwk"));
    ASSERT_TRUE(WriteFileBytes(root_.File("readme.txt"), "no control file here\n"));
    ASSERT_EQ(testsupport::RunProgram(
                  {"zip", "-jq", inbound_ + "/nocontrol.qwk", root_.File("readme.txt")}),
              0);
    ASSERT_TRUE(WriteFileBytes(inbound_ + "/x.qwk", "This is just a text file.\n"));
  }
};

TEST_F(PacketScan, TagsNewPacketsThroughKivexAndUnzip) {
  ASSERT_NO_FATAL_FAILURE(FillInbound());
  Scan();

  struct Expected {
    const char* file;
    const char* id;
    const char* date;
    const char* archiver;
    const char* reason;
  } expected[] = {
      {"DEMO1.QWK", "DEMO1", "26-01-11 09:00", "ZIP", ""},
      {"ANSI_DEMO.QWK", "ANSIDEMO", "26-01-11 12:00", "ZIP", ""},
      {"multicnf.qwk", "MULTICNF", "26-01-11 10:00", "ZIP", ""},
      {"nocontrol.qwk", "Not a QWK Packet", "", "ZIP", "NO CONTROL.DAT"},
      {"x.qwk", "Not a QWK Packet", "", "Unknown", "UNKNOWN KIND"},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(InboundTag(e.file, kTagBbsId), e.id) << e.file;
    EXPECT_EQ(InboundTag(e.file, kTagDate), e.date) << e.file;
    EXPECT_EQ(InboundTag(e.file, kTagArchiver), e.archiver) << e.file;
    EXPECT_EQ(InboundTag(e.file, kTagNotPacketReason), e.reason) << e.file;
    EXPECT_NE(InboundTag(e.file, kTagPacketFile), "") << e.file;
  }
  // One unzip run per zip, none for the text file, and the work directory is gone.
  const auto runs = UnzipRuns();
  ASSERT_EQ(runs.size(), 4u);
  for (const auto& run : runs) {
    EXPECT_EQ(run.find("x.qwk"), std::string::npos) << run;
    EXPECT_EQ(run.rfind("-oC ", 0), 0u) << run;
    EXPECT_NE(run.find(" Control.Dat"), std::string::npos) << run;
  }
  EXPECT_EQ(Tree(home_), Names{});

  // The tags are there: a second scan runs nothing.
  Scan();
  EXPECT_EQ(UnzipRuns().size(), 4u);

  // The files that are no packets are listed with their reasons: no
  // unarchiver is missing.
  const auto packets = ListTaggedPackets(inbound_);
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[0].line, "ANSIDEMO * 26-01-11 12:00 * ANSI_DEMO.QWK");
  EXPECT_EQ(packets[1].line, "DEMO1    * 26-01-11 09:00 * DEMO1.QWK");
  EXPECT_EQ(packets[2].line, "MULTICNF * 26-01-11 10:00 * multicnf.qwk");
  EXPECT_EQ(packets[1].path, inbound_ + "/DEMO1.QWK");
  EXPECT_EQ(packets[1].archiver, "ZIP");
  EXPECT_EQ(packets[1].notPacket, NotPacketReason::None);
  EXPECT_EQ(packets[3].fileName, "nocontrol.qwk");
  EXPECT_EQ(packets[3].notPacket, NotPacketReason::NoControlFile);
  EXPECT_EQ(packets[4].fileName, "x.qwk");
  EXPECT_EQ(packets[4].notPacket, NotPacketReason::UnknownKind);
  EXPECT_EQ(CheckPacketList(inbound_, packets.size()), PacketListNotice::None);
}

TEST_F(PacketScan, BadFilesAreListedWithWhyTheyAreNoPackets) {
  ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  const std::string whole = ReadFileBytes(inbound_ + "/DEMO1.QWK");
  const std::pair<std::string, std::string> files[] = {
      {"empty.qwk", ""},
      {"short.qwk", "PK"},
      {"cut.qwk", whole.substr(0, whole.size() / 2)},
      {"junk.qwk", std::string(300, 'j')},
  };
  for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileBytes(inbound_ + "/" + name, bytes));
  Scan();
  std::vector<std::pair<std::string, NotPacketReason>> listed;
  for (const PacketEntry& entry : ListTaggedPackets(inbound_)) {
    listed.emplace_back(entry.fileName, entry.notPacket);
  }
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, NotPacketReason>>{
                        {"DEMO1.QWK", NotPacketReason::None},
                        {"cut.qwk", NotPacketReason::Damaged},
                        {"empty.qwk", NotPacketReason::Empty},
                        {"junk.qwk", NotPacketReason::UnknownKind},
                        {"short.qwk", NotPacketReason::UnknownKind},
                    }));
  EXPECT_EQ(CheckPacketList(inbound_, listed.size()), PacketListNotice::None);
}

TEST_F(PacketScan, AFileWrittenOverATaggedOneIsIdentifiedAgain) {
  const std::string packet = inbound_ + "/latest.qwk";
  ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  ASSERT_TRUE(CopyFixture("MULTICNF.QWK", "MULTICNF.QWK"));
  const std::string demo = ReadFileBytes(inbound_ + "/DEMO1.QWK");
  const std::string multi = ReadFileBytes(inbound_ + "/MULTICNF.QWK");
  ASSERT_EQ(remove((inbound_ + "/DEMO1.QWK").c_str()), 0);
  ASSERT_EQ(remove((inbound_ + "/MULTICNF.QWK").c_str()), 0);
  const auto idOf = [&] {
    const auto listed = ListTaggedPackets(inbound_);
    return listed.size() == 1 ? listed[0].bbsId + " " + listed[0].date : std::string("none");
  };
  // A download cut short, then completed under the same name: the file
  // keeps its inode, and with it the tags of the truncated one.
  ASSERT_TRUE(WriteFileBytes(packet, demo.substr(0, 100)));
  Scan();
  EXPECT_EQ(idOf(), "Not a QWK Packet ");
  ASSERT_TRUE(WriteFileBytes(packet, demo));
  EXPECT_EQ(idOf(), "none");  // tags of another file are not listed
  Scan();
  EXPECT_EQ(idOf(), "DEMO1 26-01-11 09:00");
  ASSERT_EQ(UnzipRuns().size(), 1u);  // the cut one's directory could not be read
  Scan();
  EXPECT_EQ(UnzipRuns().size(), 1u);  // unchanged: the tags hold

  // Another packet copied over it, and the same bytes with a new time.
  ASSERT_TRUE(WriteFileBytes(packet, multi));
  Scan();
  EXPECT_EQ(idOf(), "MULTICNF 26-01-11 10:00");
  EXPECT_EQ(UnzipRuns().size(), 2u);
  struct stat info;
  ASSERT_EQ(stat(packet.c_str(), &info), 0);
  struct timespec times[2] = {info.st_atim, info.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, packet.c_str(), times, 0), 0);
  EXPECT_EQ(idOf(), "none");
  Scan();
  EXPECT_EQ(idOf(), "MULTICNF 26-01-11 10:00");
  EXPECT_EQ(UnzipRuns().size(), 3u);
}

TEST_F(PacketScan, ReportsListedPacketsAndWhenItHasFinished) {
  ASSERT_NO_FATAL_FAILURE(FillInbound());
  ASSERT_TRUE(testsupport::TagAsIdentified(inbound_ + "/DEMO1.QWK", "DEMO1", ""));
  // A tag that names no file is of an earlier version: identified again.
  ASSERT_EQ(SetTag(inbound_ + "/ANSI_DEMO.QWK", kTagBbsId, 0, "OLDTAG"), 0);
  std::mutex mutex;
  std::condition_variable done;
  Names lines;
  bool finished = false;
  ASSERT_TRUE(StartPacketScan(
      [&](const PacketEntry& entry) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(entry.line);
      },
      [&] {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
      }));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::minutes(2), [&] { return finished; }));
  }
  EXPECT_EQ(WaitPacketScan(0), 0);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(
      lines,
      (Names{"ANSIDEMO * 26-01-11 12:00 * ANSI_DEMO.QWK", "DEMO1    *                * DEMO1.QWK",
             "MULTICNF * 26-01-11 10:00 * multicnf.qwk",
             "Not a QW *                * nocontrol.qwk", "Not a QW *                * x.qwk"}));
  EXPECT_EQ(UnzipRuns().size(), 3u);  // not for the packet tagged before
}

// A scan works with the settings of its start. The UnZip program named
// meanwhile (in the Paths dialog) counts at once, while the scan runs and
// after it, however the scan's thread is scheduled.
TEST_F(PacketScan, ASettingChangedDuringAScanIsNotUndoneByIt) {
  Options().unzipCommand = "no-such-unzip";
  ASSERT_TRUE(StartPacketScan());
  Options().unzipCommand = Script("unzip", "exit 0\n");
  EXPECT_TRUE(IsUnarchiverUsable(ArchiverKind::Zip));
  ASSERT_EQ(WaitPacketScan(), 0);
  EXPECT_TRUE(IsUnarchiverUsable(ArchiverKind::Zip));
  Options().unzipCommand = "no-such-unzip";
  EXPECT_FALSE(IsUnarchiverUsable(ArchiverKind::Zip));
}

TEST_F(PacketScan, UnpackFillsTheBbsDirectory) {
  // A file without an extension, as packets carry their bulletins.
  ASSERT_TRUE(WriteFileBytes(root_.File("HELLO"), "Welcome!\n"));
  ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  ASSERT_EQ(testsupport::RunProgram({"zip", "-jq", inbound_ + "/DEMO1.QWK", root_.File("HELLO")}),
            0);
  // An earlier unpack of the BBS, its directory spelt in another case.
  ASSERT_EQ(mkdir("demo1", 0755), 0);
  ASSERT_TRUE(WriteFileBytes("demo1/OLD.TXT", "stale"));

  ASSERT_EQ(chmod((inbound_ + "/DEMO1.QWK").c_str(), 0644), 0);
  UnpackOutcome outcome;
  {
    // unzip gives what it writes the modes the packet carries, within the umask.
    testsupport::ScopedUmask permissive(0);
    outcome = UnpackOnThread({"DEMO1", "DEMO1.QWK", ArchiverKind::Zip});
  }
  EXPECT_EQ(outcome.bbsId, "DEMO1");
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(Tree(home_), (Names{"demo1/", "demo1/000.NDX", "demo1/CONTROL.DAT", "demo1/DOOR.ID",
                                "demo1/HELLO", "demo1/MESSAGES.DAT"}));
  for (const char* name : {"000.NDX", "CONTROL.DAT", "DOOR.ID", "HELLO", "MESSAGES.DAT"}) {
    EXPECT_EQ(testsupport::ModeOf(std::string("demo1/") + name), 0600) << name;
  }
  EXPECT_EQ(testsupport::ModeOf(inbound_ + "/DEMO1.QWK"), 0644);  // the user's own file
  const auto control = ReadControlFile("demo1");
  ASSERT_TRUE(control);
  EXPECT_EQ(control->bbsId, "DEMO1");
}

TEST_F(PacketScan, UnpackThatCannotRunIsAFailure) {
  ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  Options().unzipCommand = "no-such-unzip";
  EXPECT_EQ(UnpackOnThread({"DEMO1", "DEMO1.QWK", ArchiverKind::Zip}).code, kUnpackFailed);
  Options() = DefaultProgramOptions();
  Options().inboundPath = inbound_;
  EXPECT_EQ(UnpackOnThread({"DEMO1", "DEMO1.QWK", ArchiverKind::Arj}).code, kUnpackFailed);
  ASSERT_TRUE(WriteFileBytes("BUSY", "a file where the directory would go"));
  EXPECT_EQ(UnpackOnThread({"BUSY", "DEMO1.QWK", ArchiverKind::Zip}).code, kUnpackFailed);
}

TEST_F(PacketScan, HangingUnarchiverBlocksNoOneAndIsStopped) {
  ASSERT_TRUE(CopyFixture("DEMO1.QWK", "DEMO1.QWK"));
  const std::string started = root_.File("started");
  Options().unzipCommand = Script("hang", "touch '" + started + "'\nexec sleep 600\n");
  ASSERT_TRUE(StartPacketScan());
  EXPECT_FALSE(StartPacketScan());  // one scan at a time
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (access(started.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(WaitPacketScan(50), kScanTimedOut);

  const auto start = std::chrono::steady_clock::now();
  StopPacketWork();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(WaitPacketScan(0), 0);
  // Cut off, so untagged: the next scan tries it again.
  EXPECT_EQ(InboundTag("DEMO1.QWK", kTagBbsId), "");
  EXPECT_EQ(Tree(home_), Names{});
}

TEST(PacketDate, YearMonthDayHourMinute) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"01-11-2026", "09:00:00", "26-01-11 09:00"},
      {"12-31-99", "23:59", "99-12-31 23:59"},
      {"1-2-3", "4", "  -1-2-3 4    "},
      {"", "",
       "  -"
       "           "},  // 14 characters, as the tag always has
  };
  for (const auto& [date, time, text] : cases) {
    EXPECT_EQ(PacketDateText(date, time), text) << date << " " << time;
  }
}

TEST_F(PacketScan, BbsPacketIsFoundByItsIdAndDate) {
  const std::string older = inbound_ + "/OLD.QWK", newer = inbound_ + "/NEW.QWK";
  const std::string other = inbound_ + "/OTHER.QWK";
  for (const auto& [path, id, date] : {std::tuple{older, "LONGBBSN", "26-01-10 09:00"},
                                       std::tuple{newer, "LONGBBSN", "26-01-11 09:00"},
                                       std::tuple{other, "longbbsn", "26-01-11 09:00"}}) {
    ASSERT_TRUE(WriteFileBytes(path, "PK\x03\x04"));
    ASSERT_TRUE(testsupport::TagAsIdentified(path, id, date));
  }
  ControlInfo info;
  info.bbsId = "LONGBBSNAME";  // tags keep 8 characters
  info.packetDate = "01-11-2026";
  info.packetTime = "09:00:00";
  const auto match = FindBbsPacket(inbound_, info);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->path, newer);
  EXPECT_EQ(match->dateText, "26-01-11 09:00");
  info.packetTime = "09:01:00";
  EXPECT_FALSE(FindBbsPacket(inbound_, info));
  // Written over since it was tagged: its tags no longer say what it is.
  info.packetTime = "09:00:00";
  ASSERT_TRUE(WriteFileBytes(newer, "PK\x03\x04 another"));
  EXPECT_FALSE(FindBbsPacket(inbound_, info));
}

}  // namespace
}  // namespace tavro
