#include "reader/packing/pack_replies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>

#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/packing/reply_lists.h"
#include "reader/platform/file_system.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"
#include "tests/packing/packing_home.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/zip_writer.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Lines = std::vector<std::string>;

class Packing : public PackingHome {
 protected:
  std::string Packet() const { return outbound_ + "/DEMO1.REP"; }
  static std::string ReplyBytes() { return ReadFileBytes("DEMO1/DEMO1.MSG"); }
  // Every file below the home and the outbound directory with its bytes.
  std::map<std::string, std::string> State() const {
    std::map<std::string, std::string> state;
    for (const std::string& top : {home_, outbound_}) {
      for (const auto& name : Tree(top)) {
        state[top + "/" + name] = name.back() == '/' ? "" : ReadFileBytes(top + "/" + name);
      }
    }
    return state;
  }
};

TEST_F(Packing, StoredRepliesBecomeThePacketAndLeaveTheBbs) {
  Store("First answer", "Line one\r\nLine two\n");
  Store("Second answer", std::string(200, 'x') + "\n", kBbs, 7);
  const std::string replies = ReplyBytes();
  ASSERT_EQ(replies.size(), 128u * (1 + 2 + 3));

  PackOutcome outcome;
  {
    // zip gives the packet the modes the umask allows: it is private mail.
    testsupport::ScopedUmask permissive(0);
    outcome = Pack(true);
  }
  EXPECT_EQ(outcome.result, PackResult::Packed);
  EXPECT_EQ(outcome.replies, 2u);
  EXPECT_EQ(testsupport::ModeOf(Packet()), 0600);
  const std::string packed = Unzipped(Packet(), "DEMO1.MSG");
  EXPECT_EQ(packed, replies);
  ASSERT_EQ(packed.size(), replies.size());
  EXPECT_EQ(packed.substr(0, 8), "DEMO1   ");
  EXPECT_EQ(packed.substr(128 + 116, 6), "2     ");
  EXPECT_EQ(packed.substr(3 * 128 + 116, 6), "3     ");
  EXPECT_EQ(packed.substr(2 * 128, 18), "Line one\xE3Line two\xE3");

  EXPECT_TRUE(Tree("DEMO1").empty());  // reply file, index and work directory gone
  EXPECT_EQ(CountIndex("DEMO1", kRepliesSelector), 0);
  EXPECT_FALSE(FileExists(Packet() + ".old"));
  EXPECT_EQ(Summary(Packet()),
            (Lines{"Conf: 3   To: SYSOP                     Sb: First answer             ",
                   "Conf: 7   To: SYSOP                     Sb: Second answer            "}));
}

TEST_F(Packing, AppendPutsTheNewRepliesFirstAndOverwriteKeepsOnlyThem) {
  Store("First", "one\n");
  Store("Second", "two\n");
  ASSERT_EQ(Pack(true).result, PackResult::Packed);
  const std::string older = Unzipped(Packet(), "DEMO1.MSG");

  Store("Third", "three\n");
  const std::string third = ReplyBytes();
  const PackOutcome appended = Pack(true);
  EXPECT_EQ(appended.result, PackResult::Packed);
  EXPECT_EQ(appended.replies, 3u);
  EXPECT_EQ(Unzipped(Packet(), "DEMO1.MSG"), third + older.substr(128));
  const Lines summary = Summary(Packet());
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_NE(summary[0].find("Sb: Third"), std::string::npos);
  EXPECT_NE(summary[1].find("Sb: First"), std::string::npos);
  EXPECT_NE(summary[2].find("Sb: Second"), std::string::npos);

  Store("Fourth", "four\n");
  const std::string fourth = ReplyBytes();
  const PackOutcome replaced = Pack(false);
  EXPECT_EQ(replaced.result, PackResult::Packed);
  EXPECT_EQ(replaced.replies, 1u);
  EXPECT_EQ(Unzipped(Packet(), "DEMO1.MSG"), fourth);
  EXPECT_EQ(Summary(Packet()).size(), 1u);
  for (const auto& name : Tree(outbound_)) {
    EXPECT_TRUE(name == "DEMO1.REP" || name == kTagSideFile) << name;
  }
}

TEST_F(Packing, FailuresLeaveTheOldPacketAndTheRepliesAsTheyWere) {
  const std::string zip = Options().zipCommand;
  struct Row {
    const char* what;
    std::string zipCommand;
    std::string outbound;   // empty: the usual one
    std::string oldPacket;  // "zip": one packed before; else these bytes
    bool append;
    bool stop;
    PackResult result;
  };
  const std::string blocked = root_.File("blocked");
  ASSERT_TRUE(WriteFileBytes(blocked, "a file, not a directory"));
  const Row rows[] = {
      {"no archiver usable", "no-such-zip", "", "zip", true, false, PackResult::ArchiverMissing},
      {"exits 1", Script("fails", "exit 1\n"), "", "zip", false, false, PackResult::ArchiverFailed},
      {"exits 1 after a merge", Script("fails", "exit 1\n"), "", "zip", true, false,
       PackResult::ArchiverFailed},
      {"killed by a signal", Script("killed", "kill -9 $$\n"), "", "zip", true, false,
       PackResult::ArchiverFailed},
      {"stopped as the reader ends", Script("slow", "sleep 30\n"), "", "zip", false, true,
       PackResult::ArchiverFailed},
      {"exits 0 without a packet", Script("idle", "exit 0\n"), "", "zip", true, false,
       PackResult::PacketNotMade},
      {"takes the reply file, writes no zip",
       Script("junk", "printf junk > \"$2\"; rm -f \"$3\"\n"), "", "zip", false, false,
       PackResult::PacketNotMade},
      {"a zip without the reply file",
       Script("other", "echo other > other.txt; zip -q \"$2\" other.txt; rm -f \"$3\"\n"), "",
       "zip", false, false, PackResult::PacketNotMade},
      {"leaves the reply file", Script("copies", "exec zip -q -j \"$2\" \"$3\"\n"), "", "zip", true,
       false, PackResult::PacketNotMade},
      {"an outbound path that cannot be written", zip, blocked, "zip", true, false,
       PackResult::OutboundNotWritable},
      {"an existing packet that is no archive", zip, "", "Just some text", true, false,
       PackResult::MergeFailed},
      {"an existing packet without the reply file", zip, "", "PK\x05\x06" + std::string(18, '\0'),
       true, false, PackResult::MergeFailed},
      {"an existing packet that unpacks past what a packet may", zip, "",
       testsupport::ZipBytes(
           {testsupport::ZipMember::Zeros("DEMO1.MSG", 4096, std::uint64_t{2} << 30)}),
       true, false, PackResult::MergeFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all("DEMO1");
    std::filesystem::remove_all(outbound_);
    ASSERT_TRUE(CreateDirectory("DEMO1"));
    ASSERT_TRUE(CreateDirectory(outbound_));
    Options().zipCommand = zip;
    Options().outboundPath = outbound_;
    if (row.oldPacket == "zip") {
      Store("Older", "packed before\n");
      ASSERT_EQ(Pack(false).result, PackResult::Packed);
    } else {
      ASSERT_TRUE(WriteFileBytes(Packet(), row.oldPacket));
    }
    Store("First", "one\n");
    Store("Second", "two\n");
    const auto before = State();
    const Lines summary = Summary(Packet());

    Options().zipCommand = row.zipCommand;
    if (!row.outbound.empty()) Options().outboundPath = row.outbound;
    if (row.stop) stop_.Raise();
    EXPECT_EQ(Pack(row.append).result, row.result);
    stop_.Clear();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Summary(Packet()), summary);
  }
}

// A failure says what it was on: the packet and the system's reason, or how
// the archiver ended.
TEST_F(Packing, FailuresNameThePacketAndWhy) {
  Store("First", "one\n");
  const std::string blocked = root_.File("blocked");
  ASSERT_TRUE(WriteFileBytes(blocked, "a file, not a directory"));
  Options().outboundPath = blocked;
  PackOutcome outcome = Pack(true);
  EXPECT_EQ(outcome.result, PackResult::OutboundNotWritable);
  EXPECT_EQ(outcome.packet, blocked + "/DEMO1.REP");
  EXPECT_EQ(outcome.problem.path, blocked + "/DEMO1.REP");
  EXPECT_EQ(outcome.problem.error, ENOTDIR);

  Options().outboundPath = outbound_;
  Options().zipCommand = Script("three", "exit 3\n");
  outcome = Pack(true);
  EXPECT_EQ(outcome.result, PackResult::ArchiverFailed);
  EXPECT_EQ(outcome.archiver.exitCode, 3);
  EXPECT_EQ(outcome.archiver.signal, 0);
  Options().zipCommand = Script("killed", "kill -9 $$\n");
  outcome = Pack(true);
  EXPECT_EQ(outcome.archiver.exitCode, -1);
  EXPECT_EQ(outcome.archiver.signal, 9);
}

// The windows go on while the archiver runs: a reply stored meanwhile would
// be missing from the packet and gone from the BBS.
TEST_F(Packing, AReplyStoredWhileTheArchiverRunsStopsThePacking) {
  Store("Older", "packed before\n");
  ASSERT_EQ(Pack(false).result, PackResult::Packed);
  const std::string older = ReadFileBytes(Packet());
  Store("First", "one\n");
  const std::string replies = ReplyBytes();
  const std::string index = ReadFileBytes("DEMO1/Replies.NDX");
  const std::string block(128, 'x');
  Options().zipCommand =
      Script("storing", "printf '" + block + "' >> ../DEMO1.MSG; exec zip -q -j \"$@\"\n");
  EXPECT_EQ(Pack(true).result, PackResult::RepliesChanged);
  EXPECT_EQ(ReplyBytes(), replies + block);
  EXPECT_EQ(ReadFileBytes("DEMO1/Replies.NDX"), index);
  EXPECT_EQ(ReadFileBytes(Packet()), older);
  EXPECT_EQ(Tree("DEMO1"), (Lines{"DEMO1.MSG", "Replies.NDX"}));
}

TEST_F(Packing, AnOldPacketIsFoundWhateverItsCase) {
  Store("Older", "one\n");
  ASSERT_EQ(Pack(false).result, PackResult::Packed);
  const std::string lower = outbound_ + "/demo1.rep";
  std::filesystem::rename(Packet(), lower);  // MoveFile would find the old name again
  const std::string older = ReadFileBytes(lower);
  ASSERT_FALSE(older.empty());
  Store("Newer", "two\n");

  const std::string zip = Options().zipCommand;
  Options().zipCommand = Script("fails", "exit 1\n");
  EXPECT_EQ(Pack(true).result, PackResult::ArchiverFailed);
  EXPECT_EQ(ReadFileBytes(lower), older);  // back under its own name

  Options().zipCommand = zip;
  EXPECT_EQ(Pack(true).replies, 2u);
  EXPECT_EQ(Summary(Packet()).size(), 2u);
  EXPECT_EQ(Tree(outbound_), Lines{"demo1.rep"});  // the new packet took the old one's place
}

TEST_F(Packing, FiveHundredRepliesPackAndAreSummarised) {
  for (int i = 0; i < 500; ++i) {
    Store("Reply " + std::to_string(i), std::string(1900, static_cast<char>('a' + i % 26)) + "\n");
  }
  const std::string replies = ReplyBytes();
  EXPECT_GT(replies.size(), 1000000u);
  EXPECT_EQ(PendingReplyLines("DEMO1", kBbs).size(), 500u);
  const PackOutcome outcome = Pack(true);
  EXPECT_EQ(outcome.result, PackResult::Packed);
  EXPECT_EQ(outcome.replies, 500u);
  const Lines summary = Summary(Packet());
  ASSERT_EQ(summary.size(), 500u);
  EXPECT_NE(summary[499].find("Sb: Reply 499 "), std::string::npos);
  EXPECT_EQ(Unzipped(Packet(), "DEMO1.MSG"), replies);
}

TEST_F(Packing, TheOutboundPathIsUsedAsGiven) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "DEMO1.REP"},           // the current directory
      {"-out", "-out/DEMO1.REP"},  // no option however it starts
      {"out/", "out/DEMO1.REP"},
  };
  ASSERT_TRUE(CreateDirectory("-out"));
  ASSERT_TRUE(CreateDirectory("out"));
  for (const auto& [outbound, packet] : rows) {
    SCOPED_TRACE(outbound);
    Store("Here", "text\n");
    Options().outboundPath = outbound;
    EXPECT_EQ(Pack(true).result, PackResult::Packed);
    EXPECT_EQ(Summary(packet).size(), 1u);
  }
}

TEST_F(Packing, ALongIdPacksUnderItsFirstEightCharacters) {
  ASSERT_TRUE(CreateDirectory("NOWHEREB"));
  Store("Stored long ago", "text\n", "NOWHEREBBS");
  // As replies were stored before the reply file took the short name.
  ASSERT_TRUE(MoveFile("NOWHEREB/NOWHEREB.MSG", "NOWHEREB/NOWHEREBBS.MSG"));
  const std::string replies = ReadFileBytes("NOWHEREB/NOWHEREBBS.MSG");

  EXPECT_EQ(Pack(true, ArchiverKind::Zip, "NOWHEREBBS").result, PackResult::Packed);
  EXPECT_EQ(Unzipped(outbound_ + "/NOWHEREB.REP", "NOWHEREB.MSG"), replies);
  EXPECT_TRUE(Tree("NOWHEREB").empty());
}

// Lzh and Arc packets, when those programs are installed: packed, then
// appended onto, which unpacks the older packet with the same program.
class ThirdPartyPacking : public Packing {
 protected:
  void PacksWith(ArchiverKind kind, const std::string& program) {
    if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
    Store("First", "one\n");
    Store("Second", "two\n");
    const std::string replies = ReplyBytes();
    EXPECT_EQ(PackedReplies(kind, program, 2u, "packed"), replies);

    Store("Third", "three\n");
    const std::string third = ReplyBytes();
    EXPECT_EQ(PackedReplies(kind, program, 3u, "appended"), third + replies.substr(128));
    const Lines summary = Summary(Packet());
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_NE(summary[0].find("Sb: Third"), std::string::npos);
    EXPECT_NE(summary[1].find("Sb: First"), std::string::npos);
    EXPECT_NE(summary[2].find("Sb: Second"), std::string::npos);
  }

  // Packs with Append chosen and returns the reply file as the program
  // itself extracts it from the packet into the directory `into`.
  std::string PackedReplies(ArchiverKind kind, const std::string& program, std::size_t replies,
                            const std::string& into) const {
    const PackOutcome outcome = Pack(true, kind);
    EXPECT_EQ(outcome.result, PackResult::Packed);
    EXPECT_EQ(outcome.replies, replies);
    EXPECT_EQ(DetectArchiver(Packet()), kind);
    EXPECT_TRUE(Tree("DEMO1").empty());  // a merge's work directory gone too
    const std::string directory = root_.MakeDirectory(into);
    EXPECT_EQ(testsupport::RunProgram(
                  {"sh", "-c", "cd '" + directory + "' && " + program + " x '" + Packet() + "'"}),
              0);
    EXPECT_EQ(Tree(directory), Lines{"DEMO1.MSG"});  // no directory part
    return ReadFileBytes(directory + "/DEMO1.MSG");
  }
};

TEST_F(ThirdPartyPacking, Lzh) { PacksWith(ArchiverKind::Lzh, "lha"); }
TEST_F(ThirdPartyPacking, Arc) { PacksWith(ArchiverKind::Arc, "arc"); }

TEST_F(Packing, StartPackingReportsOnceFromItsThread) {
  Store("First", "one\n");
  std::promise<PackOutcome> reported;
  ASSERT_TRUE(
      StartPacking({kBbs, kBbs, outbound_, ArchiverKind::Zip, true},
                   [&reported](const PackOutcome& outcome) { reported.set_value(outcome); }));
  auto future = reported.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  const PackOutcome outcome = future.get();
  EXPECT_EQ(outcome.bbsId, kBbs);
  EXPECT_EQ(outcome.result, PackResult::Packed);
  EXPECT_EQ(Summary(Packet()).size(), 1u);
}

TEST_F(Packing, NothingToPack) {
  EXPECT_EQ(Pack(true).result, PackResult::NoReplies);
  ASSERT_TRUE(WriteFileBytes("DEMO1/DEMO1.MSG", std::string(128, ' ')));  // the id block alone
  EXPECT_EQ(Pack(true).result, PackResult::NoReplies);
  EXPECT_TRUE(Tree(outbound_).empty());
  EXPECT_EQ(
      PackReplies({"DEMO1", "../x", outbound_, ArchiverKind::Zip, true}, Options(), stop_).result,
      PackResult::NoReplies);
}

}  // namespace
}  // namespace tavro
