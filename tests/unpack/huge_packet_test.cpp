// Packets far past anything a BBS sends, end to end: identified and
// unpacked with kivex and Info-ZIP unzip, then loaded as the BBS list, the
// conference list and a reading window load them. Each ends in a failure
// result or a bounded load; none writes outside the home or fills the disk.
#include <gtest/gtest.h>

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/conference_rows.h"
#include "reader/files/tags.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/reading/reading_state.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/unpack_request.h"
#include "reader/unpack/workers.h"
#include "tests/support/packet_builder.h"
#include "tests/support/zip_writer.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using testsupport::PacketBuilder;
using testsupport::WriteFileBytes;
using testsupport::ZipBytes;
using testsupport::ZipMember;
using Names = std::vector<std::string>;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

class HugePacket : public UnpackHome {
 protected:
  // A packet: a Control.Dat stored, then `members`. With `hideLast`, the
  // end record counts one entry fewer than the directory holds.
  void WriteZip(const std::string& file, std::vector<ZipMember> members, bool hideLast = false) {
    members.insert(members.begin(), {"CONTROL.DAT", PacketBuilder::ControlText({})});
    std::string bytes = ZipBytes(members);
    if (hideLast) {
      const std::string count = testsupport::Le16(members.size() - 1);
      bytes.replace(bytes.size() - 14, 4, count + count);
    }
    ASSERT_TRUE(WriteFileBytes(inbound_ + "/" + file, bytes));
  }

  // A packet unpacked before, whose messages a refused packet must leave.
  void UnpackEarlierPacket() {
    PacketBuilder earlier;
    earlier.Add(testsupport::MessageSpec{});
    ASSERT_TRUE(earlier.WritePacket(inbound_ + "/EARLIER.QWK"));
    ASSERT_EQ(UnpackOnThread({"TESTBBS", "EARLIER.QWK", ArchiverKind::Zip}).code, 0);
  }

  UnpackOutcome UnpackWithin(const UnpackRequest& request, const UnpackLimits& limits) {
    StopSignal stop;
    return Unpack(request, Options(), stop, limits);
  }

  // Tests that let an unarchiver write need the room it may take before
  // it is killed; only a machine that truly lacks it skips them. Empty when
  // there is room, else why the test is skipped.
  std::string LacksRoomFor(std::uint64_t bytes) const {
    const auto free = FreeSpace(root_.Path());
    if (free && *free >= bytes) return std::string();
    return "needs " + std::to_string(bytes / kMiB) + " MB free below " + root_.Path() + ", has " +
           std::to_string(free.value_or(0) / kMiB) + " MB";
  }

  // The BBS as the BBS list loads it and the rows its conference list shows.
  std::unique_ptr<BbsEntry> LoadBbs(ConferenceRows& rows) const {
    auto bbs = LoadBbsEntry("TESTBBS");
    if (bbs) rows = BuildConferenceRows(bbs->directory, bbs->control, false, nullptr);
    return bbs;
  }
};

// Gigabytes from megabytes, told by the central directory: refused before
// the BBS directory is touched, so the earlier packet's messages stay, and
// before unzip runs at all.
TEST_F(HugePacket, BombsAreRefusedByTheirDirectory) {
  const Names outside = OutsideTheHome();
  UnpackEarlierPacket();
  const Names earlier = Tree(home_);
  std::vector<ZipMember> manyFiles;
  for (int i = 0; i < 16384; ++i) manyFiles.push_back({std::to_string(i) + ".NDX", ""});
  // What a refusal says it found, and the limit: the sizes stated together
  // (the Control.Dat's bytes included) and the entries.
  const std::uint64_t control = PacketBuilder::ControlText({}).size();
  const std::uint64_t maxBytes = WithinFreeSpace(kPacketLimits, ".").bytes;
  const struct Case {
    const char* what;
    std::vector<ZipMember> members;
    bool hideLast;
    PacketCheck refusal;
    std::uint64_t found, limit;
  } cases[] = {
      {"a Messages.Dat of 4.5 GB, zip64",
       {ZipMember::Zeros("MESSAGES.DAT", 4 * kGiB + kGiB / 2)},
       false,
       PacketCheck::TooLarge,
       4 * kGiB + kGiB / 2 + control,
       maxBytes},
      {"a Messages.Dat of 3 GB",
       {ZipMember::Zeros("MESSAGES.DAT", 3 * kGiB)},
       false,
       PacketCheck::TooLarge,
       3 * kGiB + control,
       maxBytes},
      {"two bulletins of 600 MB",
       {ZipMember::Zeros("BLT-1", 600 * kMiB), ZipMember::Zeros("BLT-2", 600 * kMiB)},
       false,
       PacketCheck::TooLarge,
       1200 * kMiB + control,
       maxBytes},
      {"16 385 files", manyFiles, false, PacketCheck::TooManyEntries, 16385, 16384},
      {"a directory that hides its 4.5 GB",
       {{"MESSAGES.DAT", ""}, ZipMember::Zeros("BLT", 4 * kGiB + kGiB / 2)},
       true,
       PacketCheck::Unreadable,
       0,
       0},
  };
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string file = "BOMB" + std::to_string(i) + ".QWK";
    WriteZip(file, cases[i].members, cases[i].hideLast);
    const UnpackOutcome outcome = UnpackOnThread({"TESTBBS", file, ArchiverKind::Zip});
    EXPECT_EQ(outcome.code, kUnpackFailed);
    EXPECT_EQ(outcome.failure, UnpackFailure::PacketRefused);
    EXPECT_EQ(outcome.refusal.check, cases[i].refusal);
    EXPECT_EQ(outcome.refusal.found, cases[i].found);
    EXPECT_EQ(outcome.refusal.limit, cases[i].limit);
    EXPECT_EQ(Tree(home_), earlier);
  }
  // A Control.Dat that is a packet's lists them; only unpacking fails (the
  // one whose directory does not add up lists as no packet).
  Scan();
  EXPECT_EQ(InboundTag("BOMB0.QWK", kTagBbsId), "TESTBBS");
  EXPECT_EQ(InboundTag("BOMB4.QWK", kTagBbsId), kNotQwkPacket);
  EXPECT_EQ(UnzipRuns().size(), 2u + 4);  // unpacking EARLIER, tagging it and the four that list
  EXPECT_EQ(OutsideTheHome(), outside);
}

TEST_F(HugePacket, MoreThanTheDiskHoldsIsRefused) {
  const auto free = FreeSpace(home_);
  ASSERT_TRUE(free);
  WriteZip("FULL.QWK", {ZipMember::Zeros("MESSAGES.DAT", kMiB, *free + kGiB)});
  const UnpackOutcome outcome =
      UnpackWithin({"TESTBBS", "FULL.QWK", ArchiverKind::Zip}, {~std::uint64_t{0}, 100});
  EXPECT_EQ(outcome.code, kUnpackFailed);
  EXPECT_EQ(outcome.refusal.check, PacketCheck::TooLarge);
  EXPECT_EQ(Tree(home_), Names{});
  EXPECT_EQ(UnzipRuns().size(), 0u);
}

// Directories can lie, and other archivers have none to ask: whatever runs
// is killed once what it wrote passes the limits, or found over them when it
// ends, and the BBS directory goes with all it left.
TEST_F(HugePacket, WhatTheUnarchiverWritesIsWatched) {
  if (const std::string why = LacksRoomFor(2 * kGiB); !why.empty()) GTEST_SKIP() << why;
  const UnpackLimits limits{32 * kMiB, 200};
  Script("unpacker", "");  // the test's own, rewritten for each case
  const Names outside = OutsideTheHome();
  // A Messages.Dat that says 1000 bytes and inflates to 1 GB.
  WriteZip("LIAR.QWK", {ZipMember::Zeros("MESSAGES.DAT", kGiB, 1000)});
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/ANY.LZH", "-lh5-"));
  const struct Case {
    const char* what;
    ArchiverKind kind;
    std::string script;  // the LZH unarchiver; its 1st argument is "xfw=" and the target
    PacketCheck refusal;
  } cases[] = {
      {"unzip of a lying directory", ArchiverKind::Zip, "", PacketCheck::TooLarge},
      {"a writer that never ends", ArchiverKind::Lzh,
       "cd \"${1#xfw=}\" && exec dd if=/dev/zero of=MESSAGES.DAT bs=64k 2>/dev/null\n",
       PacketCheck::TooLarge},
      {"a burst that ends before it is looked at", ArchiverKind::Lzh,
       "exec head -c 40000000 /dev/zero > \"${1#xfw=}/MESSAGES.DAT\"\n", PacketCheck::TooLarge},
      {"files without end", ArchiverKind::Lzh,
       "cd \"${1#xfw=}\" && i=0 && while :; do : > \"$i.NDX\"; i=$((i+1)); done\n",
       PacketCheck::TooManyEntries},
      {"directories without end", ArchiverKind::Lzh,
       "cd \"${1#xfw=}\" && while mkdir d && cd d; do :; done\n", PacketCheck::TooManyEntries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.script.empty()) Options().lzhCommand = Script("unpacker", c.script);
    const std::string file = c.kind == ArchiverKind::Zip ? "LIAR.QWK" : "ANY.LZH";
    const auto start = std::chrono::steady_clock::now();
    const UnpackOutcome outcome = UnpackWithin({"TESTBBS", file, c.kind}, limits);
    EXPECT_EQ(outcome.code, kUnpackFailed);
    EXPECT_EQ(outcome.refusal.check, c.refusal);
    EXPECT_EQ(Tree(home_), Names{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
  Options().lzhCommand.clear();
  EXPECT_EQ(OutsideTheHome(), outside);
}

// Identification extracts Control.Dat alone, and no packet's comes near
// 16 MB: one that would is no packet, by its directory or by what unzip
// writes, and the work directory goes.
TEST_F(HugePacket, ControlDatIsWatchedWhileIdentifying) {
  if (const std::string why = LacksRoomFor(kGiB); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/STATED.QWK",
                             ZipBytes({ZipMember::Zeros("CONTROL.DAT", 17 * kMiB)})));
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/LYING.QWK",
                             ZipBytes({ZipMember::Zeros("CONTROL.DAT", kGiB, 400)})));
  Scan();
  EXPECT_EQ(InboundTag("STATED.QWK", kTagBbsId), kNotQwkPacket);
  EXPECT_EQ(InboundTag("LYING.QWK", kTagBbsId), kNotQwkPacket);
  EXPECT_EQ(UnzipRuns().size(), 1u);  // the lying one alone
  EXPECT_EQ(Tree(home_), Names{});
}

// Not a hostile packet: a BBS with thousands of conferences might send an
// index for each. They unpack, and each conference counts its message.
TEST_F(HugePacket, TenThousandIndexFilesUnpackAndCount) {
  testsupport::ControlSpec control;
  control.conferences.clear();
  PacketBuilder builder(control);
  std::vector<ZipMember> indexes;
  for (std::uint16_t n = 0; n < 10000; ++n) {
    builder.Control().conferences.push_back({n, "Area " + std::to_string(n)});
    testsupport::MessageSpec message;
    message.conference = n;
    const IndexEntry entry{builder.Add(message), static_cast<std::uint8_t>(n)};
    indexes.push_back({IndexFileName(n), PacketBuilder::IndexBytes({entry})});
  }
  // Written here rather than by zip, which would take 10 000 files to read.
  std::vector<ZipMember> members = {{"CONTROL.DAT", PacketBuilder::ControlText(builder.Control())},
                                    {"MESSAGES.DAT", builder.MessagesBytes()}};
  members.insert(members.end(), indexes.begin(), indexes.end());
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/MANY.QWK", ZipBytes(members)));
  Scan();
  ASSERT_EQ(InboundTag("MANY.QWK", kTagBbsId), "TESTBBS");
  ASSERT_EQ(UnpackOnThread({"TESTBBS", "MANY.QWK", ArchiverKind::Zip}).code, 0);
  EXPECT_EQ(FindEntries("TESTBBS", "*.ndx", FindKind::Files).size(), 10000u);

  ConferenceRows rows;
  const auto bbs = LoadBbs(rows);
  ASSERT_TRUE(bbs);
  EXPECT_EQ(bbs->control.conferenceCount, 10000);
  ASSERT_EQ(rows.rows.size(), 3u + 10000);
  EXPECT_EQ(rows.rows[3]->total, 1u);
  EXPECT_EQ(rows.rows.back()->selector, 9999);
  EXPECT_EQ(rows.rows.back()->total, 1u);
}

// Conference numbers are 16-bit: a list announcing 100 000 is read up to
// the 65 535 a count holds, and the rest of the file is left alone.
TEST_F(HugePacket, HundredThousandConferencesListAsMany65535) {
  testsupport::ControlSpec control;
  control.conferences.clear();
  for (unsigned n = 0; n < 100000; ++n) {
    control.conferences.push_back({static_cast<std::uint16_t>(n), "C" + std::to_string(n)});
  }
  PacketBuilder builder(control);
  builder.Add(testsupport::MessageSpec{});
  ASSERT_TRUE(builder.WritePacket(inbound_ + "/CONFS.QWK"));
  Scan();
  ASSERT_EQ(InboundTag("CONFS.QWK", kTagBbsId), "TESTBBS");
  ASSERT_EQ(UnpackOnThread({"TESTBBS", "CONFS.QWK", ArchiverKind::Zip}).code, 0);

  ConferenceRows rows;
  const auto bbs = LoadBbs(rows);
  ASSERT_TRUE(bbs);
  EXPECT_EQ(bbs->control.conferenceCount, kMaxConferences);
  ASSERT_EQ(bbs->control.conferences.size(), kMaxConferences);
  EXPECT_EQ(bbs->control.conferences.back().number, 65534);
  EXPECT_STREQ(bbs->control.conferences.back().name, "C65534");
  ASSERT_EQ(rows.rows.size(), 3 + kMaxConferences);
  EXPECT_EQ(rows.rows[3]->total, 1u);
  EXPECT_TRUE(rows.anyWithMessages);
}

// 65 001 messages are one more than a reading window takes on: the
// conference list counts them all, and the header loader refuses the view
// with its notice (string 36) instead of loading it. Without an index the
// view is made from Messages.Dat and ends at the limit.
TEST_F(HugePacket, ConferenceOf65001Messages) {
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "with its index" : "without an index");
    PacketBuilder builder;
    builder.IndexFiles(indexed);
    for (unsigned i = 0; i < kMaxLoadedMessages + 1u; ++i) builder.Add(testsupport::MessageSpec{});
    ASSERT_TRUE(builder.WritePacket(inbound_ + "/BIG.QWK"));
    ASSERT_EQ(UnpackOnThread({"TESTBBS", "BIG.QWK", ArchiverKind::Zip}).code, 0);

    ConferenceRows rows;
    const auto bbs = LoadBbs(rows);
    ASSERT_TRUE(bbs);
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[3]->total, indexed ? kMaxLoadedMessages + 1u : kMaxLoadedMessages);

    ReadingState state;
    state.directory = bbs->directory;
    state.control = bbs->control;
    state.selector = 0;
    state.index = ReadViewIndex(bbs->directory, 0).value_or(Index{});
    std::vector<HeaderLoadFailure> failures;
    state.reportHeaderLoad = [&failures](HeaderLoadFailure f) { failures.push_back(f); };
    EXPECT_EQ(StartHeaderLoad(state), !indexed);
    ASSERT_TRUE(state.headersReady.WaitFor(std::chrono::minutes(1)));
    if (indexed) {
      EXPECT_EQ(failures, std::vector<HeaderLoadFailure>{HeaderLoadFailure::kTooManyMessages});
      EXPECT_EQ(state.headerCount, 0);
    } else {
      EXPECT_TRUE(failures.empty());
      EXPECT_EQ(state.headerCount, kMaxLoadedMessages);
    }
  }
}

// No unpack makes a Messages.Dat of 3 GB (see BombsAreRefusedByTheirDirectory),
// but a BBS directory may hold one: a sparse file with a message at its
// start and one in its last blocks, past where the index's floats count in
// steps of two blocks. It loads, counts and reads like a small one.
TEST_F(HugePacket, MessagesDatOf3GbIsRead) {
  PacketBuilder builder;
  builder.IndexFiles(false);
  testsupport::MessageSpec first;
  first.subject = "First";
  builder.Add(first);
  ASSERT_NE(root_.MakeDirectory("home/TESTBBS"), "");
  ASSERT_TRUE(builder.WriteDirectory(home_ + "/TESTBBS"));
  constexpr std::uint64_t kSize = 3 * kGiB;
  const std::int32_t lastBlock = static_cast<std::int32_t>(kSize / kBlockSize) - 3;
  testsupport::MessageSpec last;
  last.subject = "Last";
  last.text = "the end\n";
  std::string lastBytes(
      reinterpret_cast<const char*>(PacketBuilder::MakeHeader(last, 2, "2").bytes), kBlockSize);
  lastBytes += std::string("the end\xE3", 8) + std::string(kBlockSize - 8, ' ');
  {
    File file = File::Open(home_ + "/TESTBBS/MESSAGES.DAT", OpenMode::Update);
    ASSERT_TRUE(file.Truncate(kSize));
    ASSERT_TRUE(
        file.WriteAt(std::uint64_t(lastBlock) * kBlockSize, lastBytes.data(), lastBytes.size()));
  }
  struct stat info;
  ASSERT_EQ(stat((home_ + "/TESTBBS/MESSAGES.DAT").c_str(), &info), 0);
  if (static_cast<std::uint64_t>(info.st_blocks) * 512 > 64 * kMiB) {
    GTEST_SKIP() << "the file system keeps no sparse files";
  }
  ASSERT_TRUE(WriteFileBytes(home_ + "/TESTBBS/000.NDX",
                             PacketBuilder::IndexBytes({{1, 0}, {lastBlock, 0}})));

  ConferenceRows rows;
  const auto bbs = LoadBbs(rows);
  ASSERT_TRUE(bbs);
  ASSERT_EQ(rows.rows.size(), 4u);
  EXPECT_EQ(rows.rows[3]->total, 2u);
  const auto index = ReadViewIndex("TESTBBS", 0);
  ASSERT_TRUE(index);
  const ViewHeaders view = ReadViewHeaders("TESTBBS", 0, bbs->control.userName, *index);
  ASSERT_EQ(view.headers.size(), 2u);
  EXPECT_FALSE(view.scannedIndex);  // the index names both
  EXPECT_EQ(HeaderField(view.headers[1], header::kSubject, header::kNameWidth), "Last");
  MessageHeader h;
  EXPECT_EQ(ReadMessage("TESTBBS", &*index, 1, h), "the end\n" + std::string(kBlockSize - 8, ' '));
}

// The unpack thread of a packet that passes its directory but writes for
// long (nearly all the limit, stated truly: tavro-unzip stops a member at
// its stated size): shutting down kills the unarchiver, the thread ends and
// reports, and what it wrote goes.
TEST_F(HugePacket, UnpackThatWritesIsStoppedAtShutDown) {
  if (const std::string why = LacksRoomFor(2 * kGiB); !why.empty()) GTEST_SKIP() << why;
  WriteZip("SLOW.QWK", {ZipMember::Zeros("MESSAGES.DAT", kPacketLimits.bytes - kMiB)});
  std::mutex mutex;
  std::optional<UnpackOutcome> outcome;
  ASSERT_TRUE(StartUnpack({"TESTBBS", "SLOW.QWK", ArchiverKind::Zip}, [&](const UnpackOutcome& o) {
    std::lock_guard<std::mutex> lock(mutex);
    outcome = o;
  }));
  // While the unarchiver runs, the BBS directory is in its room.
  const auto writing = [] {
    glob_t found{};
    const bool any = glob(".*/TESTBBS/MESSAGES.DAT", 0, nullptr, &found) == 0;
    globfree(&found);
    return any;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!writing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(writing());
  const auto start = std::chrono::steady_clock::now();
  StopPacketWork();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, kUnpackFailed);
  EXPECT_EQ(outcome->refusal.check, PacketCheck::Fits);  // stopped, not judged
  EXPECT_EQ(Tree(home_), Names{});
}

}  // namespace
}  // namespace tavro
