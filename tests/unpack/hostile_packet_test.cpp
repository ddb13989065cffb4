// Packets come from other systems: whatever they hold, nothing outside the
// home and the packet's own BBS directory is written or deleted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

#include "reader/files/tags.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/fault_injection.h"
#include "reader/platform/process.h"
#include "reader/platform/write_confinement.h"
#include "reader/unpack/archivers.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/unpack_request.h"
#include "reader/unpack/unpack_room.h"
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

class HostilePacket : public UnpackHome {
 protected:
  // Runs Info-ZIP zip in `directory` (it keeps "../" and, with --symlinks,
  // links as they are).
  void Zip(const std::string& directory, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"zip", "-q", "--symlinks"});
    Child zip = Child::Start(FindProgram("zip"), arguments, SpawnOptions{directory, true});
    ASSERT_TRUE(zip.Started());
    ASSERT_EQ(zip.Wait(), WaitResult::Ended);
    ASSERT_EQ(zip.ExitCode(), 0);
  }

  // A script without any execute permission, which not even root may run.
  std::string NotExecutable() const {
    const std::string path = Script("not-executable", "exit 0\n");
    chmod(path.c_str(), 0644);
    return path;
  }

  UnpackOutcome UnpackNow(const std::string& bbsId, const std::string& file) {
    StopSignal stop;
    return Unpack({bbsId, file, ArchiverKind::Zip}, Options(), stop);
  }
};

TEST_F(HostilePacket, BbsIdsThatAreNoPlainNamesAreRefused) {
  const char* ids[] = {"..", "/tmp/x", "-d", "A B", ".", "a/../..", "\\x"};
  const bool tmpXExisted = access("/tmp/x", F_OK) == 0;
  for (std::size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
    testsupport::ControlSpec control;
    control.bbsId = ids[i];
    ASSERT_TRUE(PacketBuilder(control).WritePacket(inbound_ + "/h" + std::to_string(i) + ".qwk"));
  }
  const Names before = OutsideTheHome();
  Scan();
  for (std::size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
    EXPECT_EQ(InboundTag("h" + std::to_string(i) + ".qwk", kTagBbsId), kNotQwkPacket) << ids[i];
    EXPECT_EQ(InboundTag("h" + std::to_string(i) + ".qwk", kTagDate), "") << ids[i];
  }
  for (const PacketEntry& entry : ListTaggedPackets(inbound_)) {
    EXPECT_EQ(entry.notPacket, NotPacketReason::BadControlFile) << entry.fileName;
  }

  // A tag that says otherwise (written by someone else) is refused too.
  for (const char* id : ids) {
    const UnpackOutcome outcome = UnpackNow(id, "h0.qwk");
    EXPECT_EQ(outcome.code, kUnpackFailed) << id;
    EXPECT_EQ(outcome.bbsId, id);
  }
  EXPECT_EQ(UnpackNow("DEMO1", "../inbound/h0.qwk").code, kUnpackFailed);
  EXPECT_EQ(UnpackNow("DEMO1", "..").code, kUnpackFailed);

  EXPECT_EQ(Tree(home_), Names{});
  EXPECT_EQ(OutsideTheHome(), before);
  EXPECT_EQ(access("/tmp/x", F_OK) == 0, tmpXExisted);
}

TEST_F(HostilePacket, LinksStayInsideTheBbsDirectory) {
  ASSERT_TRUE(WriteFileBytes(outside_ + "/precious", "keep me"));
  // The packet: its files, a link to the outside directory, a link over a
  // file's name, and a file through the first link's name.
  const std::string files = root_.MakeDirectory("stage");
  PacketBuilder builder;
  builder.Add(testsupport::MessageSpec{});
  ASSERT_TRUE(builder.WriteDirectory(files));
  ASSERT_EQ(symlink(outside_.c_str(), (files + "/link").c_str()), 0);
  ASSERT_EQ(symlink((outside_ + "/precious").c_str(), (files + "/NEWS").c_str()), 0);
  const std::string packet = inbound_ + "/EVIL.QWK";
  Zip(files, {packet, "CONTROL.DAT", "MESSAGES.DAT", "000.NDX", "link", "NEWS"});
  const std::string through = root_.MakeDirectory("through");
  ASSERT_NE(root_.MakeDirectory("through/link"), "");
  ASSERT_TRUE(WriteFileBytes(through + "/link/evil.txt", "through the link"));
  Zip(through, {packet, "link/evil.txt"});
  // The stage is the test's own; what counts is everything else.
  const Names before = OutsideTheHome();

  Scan();
  ASSERT_EQ(InboundTag("EVIL.QWK", kTagBbsId), "TESTBBS");
  const UnpackOutcome outcome = UnpackNow("TESTBBS", "EVIL.QWK");
  if (std::getenv("TAVRO_TEST_UNZIP")) {
    // Info-ZIP's unzip makes the links (and cannot write through them): the
    // packet is refused, naming the first, and the BBS directory goes.
    EXPECT_EQ(outcome.code, kUnpackFailed);
    EXPECT_EQ(outcome.refusal.check, PacketCheck::LinkOutside);
    EXPECT_EQ(outcome.refusal.name, "NEWS");
    EXPECT_EQ(Tree(home_), Names{});
  } else {
    // tavro-unzip makes none.
    ASSERT_EQ(outcome.code, 0);
    const Names unpacked = Tree(home_ + "/TESTBBS");
    for (const auto& name : unpacked) EXPECT_EQ(name.find('@'), std::string::npos) << name;
    for (const char* name : {"CONTROL.DAT", "MESSAGES.DAT", "000.NDX"}) {
      EXPECT_NE(std::find(unpacked.begin(), unpacked.end(), name), unpacked.end()) << name;
    }
    EXPECT_EQ(Tree(home_).size(), unpacked.size() + 1);  // the BBS directory alone
  }
  EXPECT_EQ(OutsideTheHome(), before);
  EXPECT_EQ(ReadFileBytes(outside_ + "/precious"), "keep me");
}

// Whatever the unarchiver would make of them, names that could reach past
// the BBS directory make the packet one that is not unpacked at all: the
// messages of the last packet stay, nothing is written anywhere.
TEST_F(HostilePacket, NamesThatLeaveTheDirectoryRefuseThePacket) {
  const std::string absolute = outside_ + "/absolute.txt";
  const std::string names[] = {
      "../escape.txt",
      "a/../../escape.txt",
      "..",
      absolute,
      "/etc/tavro-test",
      "..\\escape.txt",
      "NEWS\x01",
      "\x1b[2J\x1b]0;title\x07",
      "BLT\x7f",
      "BLT\r\nCONTROL.DAT",
      std::string("BLT\0../x", 8),
  };
  PacketBuilder earlier;
  earlier.Add(testsupport::MessageSpec{});
  ASSERT_TRUE(earlier.WritePacket(inbound_ + "/EARLIER.QWK"));
  ASSERT_EQ(UnpackNow("TESTBBS", "EARLIER.QWK").code, 0);
  const Names unpacked = Tree(home_);
  const Names before = OutsideTheHome();

  PacketBuilder builder;
  builder.Add(testsupport::MessageSpec{});
  for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    SCOPED_TRACE(i);
    const std::string file = "H" + std::to_string(i) + ".QWK";
    ASSERT_TRUE(WriteFileBytes(
        inbound_ + "/" + file,
        testsupport::ZipBytes({{"CONTROL.DAT", PacketBuilder::ControlText(builder.Control())},
                               {"MESSAGES.DAT", builder.MessagesBytes()},
                               {names[i], "hostile"}})));
    const UnpackOutcome outcome = UnpackOnThread({"TESTBBS", file, ArchiverKind::Zip});
    EXPECT_EQ(outcome.code, kUnpackFailed);
    EXPECT_EQ(outcome.failure, UnpackFailure::PacketRefused);
    EXPECT_EQ(outcome.refusal.check, PacketCheck::UnsafeName);
    EXPECT_EQ(outcome.refusal.name, names[i]);
  }
  // Identification extracts Control.Dat alone: such a packet still lists,
  // so that unpacking it says why it fails.
  Scan();
  EXPECT_EQ(InboundTag("H0.QWK", kTagBbsId), "TESTBBS");
  EXPECT_EQ(UnzipRuns().size(), 2u + sizeof names / sizeof names[0]);  // none unpacked
  EXPECT_EQ(Tree(home_), unpacked);
  EXPECT_EQ(OutsideTheHome(), before);
  EXPECT_NE(access(absolute.c_str(), F_OK), 0);
  EXPECT_NE(access("/etc/tavro-test", F_OK), 0);
}

TEST_F(HostilePacket, ControlDatThatIsALinkIdentifiesNothing) {
  testsupport::ControlSpec control;
  control.bbsId = "LINKED";
  ASSERT_TRUE(WriteFileBytes(outside_ + "/control", PacketBuilder::ControlText(control)));
  const std::string files = root_.MakeDirectory("files");
  ASSERT_EQ(symlink((outside_ + "/control").c_str(), (files + "/CONTROL.DAT").c_str()), 0);
  Zip(files, {inbound_ + "/LINKED.QWK", "CONTROL.DAT"});

  Scan();
  EXPECT_EQ(InboundTag("LINKED.QWK", kTagBbsId), kNotQwkPacket);
  EXPECT_EQ(Tree(home_), Names{});
  EXPECT_EQ(ReadFileBytes(outside_ + "/control"), PacketBuilder::ControlText(control));
}

// An unarchiver that fails says how: its exit status or the signal that
// ended it, or why it could not start; one that leaves no Control.Dat
// unpacked nothing the reader can load, and the directory goes.
TEST_F(HostilePacket, UnarchiverEndingsAreReported) {
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/ANY.LZH", "-lh5-"));
  const std::string control = PacketBuilder::ControlText({});
  const struct Case {
    const char* what;
    std::string program;  // the LZH setting; a script's 1st argument is "xfw=" and the target
    UnpackFailure failure;
    int exitCode, signal, startError;
  } cases[] = {
      {"exit status 3", Script("three", "exit 3\n"), UnpackFailure::NoControlFile, 3, 0, 0},
      {"killed", Script("killed", "kill -9 $$\n"), UnpackFailure::NoControlFile, -1, 9, 0},
      {"a warning, and a Control.Dat",
       Script("warned", "printf '%s' '" + control + "' > \"${1#xfw=}/CONTROL.DAT\"\nexit 1\n"),
       UnpackFailure::None, 1, 0, 0},
      {"a start that fails", Script("fails", "exit 0\n"), UnpackFailure::NotStarted, -1, 0, EAGAIN},
      {"a program that may not run", NotExecutable(), UnpackFailure::NoUnarchiver, -1, 0, 0},
      {"no such program", root_.File("bin/missing"), UnpackFailure::NoUnarchiver, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options().lzhCommand = c.program;
    StopSignal stop;
    if (c.startError != 0) ArmFault({SystemCall::Spawn, 1, c.startError});
    const UnpackOutcome outcome =
        Unpack({"TESTBBS", "ANY.LZH", ArchiverKind::Lzh}, Options(), stop);
    DisarmFault();
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.code, c.failure == UnpackFailure::None ? 0 : kUnpackFailed);
    EXPECT_EQ(outcome.fileName, "ANY.LZH");
    EXPECT_EQ(outcome.end.exitCode, c.exitCode);
    EXPECT_EQ(outcome.end.signal, c.signal);
    EXPECT_EQ(outcome.end.startError, c.startError);
    EXPECT_EQ(Tree(home_).empty(), c.failure != UnpackFailure::None);
    RemoveTree("TESTBBS");
  }
  // A kind nothing unpacks fails before the BBS directory is touched.
  ASSERT_EQ(mkdir("TESTBBS", 0700), 0);
  ASSERT_TRUE(WriteFileBytes("TESTBBS/CONTROL.DAT", control));
  Options().lzhCommand.clear();
  StopSignal stop;
  EXPECT_EQ(Unpack({"TESTBBS", "ANY.LZH", ArchiverKind::Lzh}, Options(), stop).failure,
            UnpackFailure::NoUnarchiver);
  EXPECT_EQ(Tree(home_), (Names{"TESTBBS/", "TESTBBS/CONTROL.DAT"}));
}

// Whatever an unarchiver writes beside the BBS directory ("../") refuses the
// packet by its name and is removed; further out, absolute names included,
// it cannot write at all where the kernel confines it. Either way nothing
// outside the BBS directory is left, and a refused packet's directory goes.
TEST_F(HostilePacket, WhatAnUnarchiverWritesOutsideIsFoundOrRefused) {
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/ANY.LZH", "-lh5-"));
  const std::string control = PacketBuilder::ControlText({});
  const bool confined = WriteConfinement::Beneath(home_).Active();
  const std::string absolute = outside_ + "/absolute";
  const struct Case {
    std::string writes;  // shell commands run in the BBS directory after Control.Dat
    const char* refused;  // the name the refusal shows; "" for none
    bool needsConfinement;
  } cases[] = {
      {"echo x > ../escaped", "../escaped", false},
      {"mkdir ../up && echo x > ../up/file", "../up/", false},
      {"ln -s /etc ../link", "../link", false},
      {"echo x > ../escaped; echo y > ../../far", "../escaped", false},
      {"echo x > ../../far", "", true},
      {"echo x > '" + absolute + "'", "", true},
      {"ln -s '" + outside_ + "' out; echo x > out/through; rm out", "", true},
  };
  Script("writer", "");  // rewritten for each case
  const Names before = OutsideTheHome();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes);
    if (c.needsConfinement && !confined) continue;
    Options().lzhCommand =
        Script("writer", "cd \"${1#xfw=}\" && printf '%s' '" + control + "' > CONTROL.DAT\n" +
                             c.writes + "\nexit 0\n");
    StopSignal stop;
    const UnpackOutcome outcome = Unpack({"TESTBBS", "ANY.LZH", ArchiverKind::Lzh}, Options(), stop);
    if (*c.refused) {
      EXPECT_EQ(outcome.failure, UnpackFailure::PacketRefused);
      EXPECT_EQ(outcome.refusal.check, PacketCheck::WroteOutside);
      EXPECT_EQ(outcome.refusal.name, c.refused);
      EXPECT_EQ(Tree(home_), Names{});
    } else {
      EXPECT_EQ(outcome.failure, UnpackFailure::None);
      EXPECT_EQ(Tree(home_), (Names{"TESTBBS/", "TESTBBS/CONTROL.DAT"}));
    }
    EXPECT_EQ(OutsideTheHome(), before);
    RemoveTree("TESTBBS");
  }
  EXPECT_NE(access("../far", F_OK), 0);
  EXPECT_NE(access(absolute.c_str(), F_OK), 0);
}

// Identifying a packet runs its unarchiver in a room too: one that writes
// beside the work directory names no packet.
TEST_F(HostilePacket, WritingOutsideWhileIdentifyingMakesNoPacket) {
  ASSERT_TRUE(WriteFileBytes(inbound_ + "/ANY.QWK", "xx-lh5-"));
  Options().lzhCommand = Script(
      "writer", "cd \"${1#xfw=}\" && printf '%s' '" + PacketBuilder::ControlText({}) +
                    "' > CONTROL.DAT && echo x > ../escaped\n");
  Scan();
  EXPECT_EQ(InboundTag("ANY.QWK", kTagBbsId), kNotQwkPacket);
  const std::vector<PacketEntry> listed = ListTaggedPackets(inbound_);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].notPacket, NotPacketReason::UnsafeName);
  EXPECT_EQ(Tree(home_), Names{});
}

// An unpacking cut off by a crash leaves its room; the next start removes
// it and leaves everything else.
TEST_F(HostilePacket, RoomsLeftByACrashAreRemoved) {
  for (const char* directory : {".TVRUnpack.a1b2c3", ".TVRUnpack.a1b2c3/TESTBBS", "OTHER"}) {
    ASSERT_EQ(mkdir(directory, 0700), 0) << directory;
  }
  ASSERT_TRUE(WriteFileBytes(".TVRUnpack.a1b2c3/TESTBBS/MESSAGES.DAT", "half"));
  ASSERT_TRUE(WriteFileBytes(".TVRUnpack.note", "a file of that name"));
  RemoveUnpackRooms();
  EXPECT_EQ(Tree(home_), (Names{".TVRUnpack.note", "OTHER/"}));
}

}  // namespace
}  // namespace tavro
