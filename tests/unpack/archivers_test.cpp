#include "reader/unpack/archivers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reader/files/tags.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {
namespace {

using testsupport::WriteFileBytes;
using Arguments = std::vector<std::string>;

using Archivers = UnpackHome;

TEST_F(Archivers, KindComesFromTheFirstFourBytes) {
  struct Case {
    std::string bytes;
    ArchiverKind kind;
  } cases[] = {
      {"PK\x03\x04", ArchiverKind::Zip},
      {"\x1A"
       "PK\x03",
       ArchiverKind::Arc},  // 0x1A wins over what follows
      {"\x1A\x08zz", ArchiverKind::Arc},
      {"xx-lh5-", ArchiverKind::Lzh},
      {std::string("\x60\xEA\0\0", 4), ArchiverKind::Arj},
      {"ZOO 2.10", ArchiverKind::Zoo},
      {"PKZ", ArchiverKind::Unreadable},  // three bytes
      {"", ArchiverKind::Unreadable},
      {"Just text", ArchiverKind::Unknown},
      {"ZIP!", ArchiverKind::Unknown},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(inbound_ + "/p.qwk", c.bytes));
    EXPECT_EQ(DetectArchiver(inbound_ + "/p.qwk"), c.kind) << c.bytes;
  }
  EXPECT_EQ(DetectArchiver(inbound_ + "/missing.qwk"), ArchiverKind::Unreadable);
}

TEST_F(Archivers, NamesAndTagTexts) {
  const std::pair<ArchiverKind, const char*> names[] = {
      {ArchiverKind::Zip, "ZIP"},
      {ArchiverKind::Lzh, "LZH"},
      {ArchiverKind::Arc, "ARC"},
      {ArchiverKind::Arj, "ARJ"},
      {ArchiverKind::Zoo, "ZOO"},
      {ArchiverKind::Unknown, "Unknown"},
      {static_cast<ArchiverKind>(5), "Unknown"},
      {ArchiverKind::Unreadable, "Unknown"},
  };
  for (const auto& [kind, name] : names)
    EXPECT_STREQ(ArchiverName(kind), name) << static_cast<unsigned>(kind);

  const std::pair<const char*, ArchiverKind> texts[] = {
      {"ZIP", ArchiverKind::Zip},     {"lzh", ArchiverKind::Lzh},
      {"Arc", ArchiverKind::Arc},     {"arj", ArchiverKind::Arj},
      {"ZOO", ArchiverKind::Unknown}, {"Unknown", ArchiverKind::Unknown},
      {"", ArchiverKind::Unknown},    {"ZIPX", ArchiverKind::Unknown},
  };
  for (const auto& [text, kind] : texts) EXPECT_EQ(ArchiverFromName(text), kind) << text;
}

TEST_F(Archivers, TheTagWinsAndUntaggedPacketsGetOne) {
  const std::string zip = inbound_ + "/zip.qwk";
  const std::string tiny = inbound_ + "/tiny.qwk";
  const std::string zoo = inbound_ + "/zoo.qwk";
  ASSERT_TRUE(WriteFileBytes(zip, "PK\x03\x04 rest"));
  ASSERT_TRUE(WriteFileBytes(tiny, "PK"));
  ASSERT_TRUE(WriteFileBytes(zoo, "ZOO archive"));
  ASSERT_EQ(SetTag(zip, kTagArchiver, 0, "lzh"), 0);
  Options().lzhCommand = Script("lha", "exit 0\n");

  ArchiverKind kind = ArchiverKind::Unknown;
  EXPECT_TRUE(PacketArchiver(zip, kind));
  EXPECT_EQ(kind, ArchiverKind::Lzh);

  EXPECT_FALSE(PacketArchiver(tiny, kind));
  EXPECT_EQ(kind, ArchiverKind::Unreadable);
  EXPECT_EQ(InboundTag("tiny.qwk", kTagArchiver), "Unknown");

  EXPECT_FALSE(PacketArchiver(zoo, kind));
  EXPECT_EQ(kind, ArchiverKind::Zoo);
  EXPECT_EQ(InboundTag("zoo.qwk", kTagArchiver), "ZOO");
  EXPECT_FALSE(PacketArchiver(zoo, kind));  // the tag now reads as unknown
  EXPECT_EQ(kind, ArchiverKind::Unknown);
}

TEST_F(Archivers, UsableUnarchiversExistAndAreNoDosPrograms) {
  const std::string dos = root_.File("bin/pkunzip.exe");
  ASSERT_TRUE(WriteFileBytes(dos, std::string("MZ", 2) + std::string(62, '\0')));
  chmod(dos.c_str(), 0755);
  const std::string script = Script("unpacker", "exit 0\n");
  struct Case {
    std::string unzip, lzh, arc;
    bool zip, lzhUsable, arcUsable;
  } cases[] = {
      {"kivex", "lha-missing", "arc-missing", true, false, false},  // kivex found on PATH
      {dos, script + " -q", dos, false, true, false},
      {"'" + script + "' -x", "", "\"unterminated", true, false, false},
  };
  for (const auto& c : cases) {
    Options().unzipCommand = c.unzip;
    Options().lzhCommand = c.lzh;
    Options().arcCommand = c.arc;
    // The packer setting plays no part in unpacking.
    Options().zipCommand = "no-such-zip";
    Options().arjCommand = Options().zooCommand = script;
    EXPECT_EQ(IsUnarchiverUsable(ArchiverKind::Zip), c.zip) << c.unzip;
    EXPECT_EQ(IsUnarchiverUsable(ArchiverKind::Lzh), c.lzhUsable) << c.lzh;
    EXPECT_EQ(IsUnarchiverUsable(ArchiverKind::Arc), c.arcUsable) << c.arc;
    EXPECT_FALSE(IsUnarchiverUsable(ArchiverKind::Arj));
    EXPECT_FALSE(IsUnarchiverUsable(ArchiverKind::Zoo));
    EXPECT_FALSE(IsUnarchiverUsable(ArchiverKind::Unknown));
    EXPECT_FALSE(IsUnarchiverUsable(ArchiverKind::Unreadable));
  }
}

TEST_F(Archivers, CommandLinesOfEachKind) {
  const std::string program = Script("tool", "exit 0\n");
  Options().unzipCommand = program + " -q";
  Options().lzhCommand = program;
  Options().arcCommand = program;
  struct Case {
    ArchiverKind kind;
    Arguments controlDat, unpack;
  } cases[] = {
      {ArchiverKind::Zip,
       {program, "-q", "-oC", "in/P.QWK", "TVRWork.$$$/", "Control.Dat"},
       {program, "-q", "-oC", "in/P.QWK", "DEMO1/", "*"}},
      {ArchiverKind::Lzh,
       {program, "xfw=TVRWork.$$$", "in/P.QWK", "Control.Dat", "CONTROL.DAT", "control.dat"},
       {program, "xfw=DEMO1", "in/P.QWK"}},
      {ArchiverKind::Arc,
       {program, "xo", "in/P.QWK", "TVRWork.$$$/Control.Dat", "TVRWork.$$$/CONTROL.DAT",
        "TVRWork.$$$/control.dat"},
       {program, "xo", "in/P.QWK", "DEMO1/*.*"}},
  };
  for (const auto& c : cases) {
    const auto controlDat = ControlDatCommand(c.kind, "in/P.QWK", "TVRWork.$$$");
    ASSERT_TRUE(controlDat) << ArchiverName(c.kind);
    EXPECT_EQ(controlDat->path, program);
    EXPECT_EQ(controlDat->arguments, c.controlDat);
    const auto unpack = UnpackCommand(c.kind, "in", "P.QWK", "DEMO1");
    ASSERT_TRUE(unpack) << ArchiverName(c.kind);
    EXPECT_EQ(unpack->arguments, c.unpack);
  }
  for (ArchiverKind kind : {ArchiverKind::Arj, ArchiverKind::Zoo, ArchiverKind::Unknown}) {
    EXPECT_FALSE(ControlDatCommand(kind, "in/P.QWK", "TVRWork.$$$")) << static_cast<unsigned>(kind);
    EXPECT_FALSE(UnpackCommand(kind, "in", "P.QWK", "DEMO1")) << static_cast<unsigned>(kind);
  }
  Options().unzipCommand = "no-such-unzip";
  EXPECT_FALSE(ControlDatCommand(ArchiverKind::Zip, "in/P.QWK", "TVRWork.$$$"));
}

TEST_F(Archivers, PacketPathsNeverPassForOptions) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "DEMO1.QWK", "./DEMO1.QWK"},       {"", "-d.qwk", "./-d.qwk"},
      {"in", "-d.qwk", "in/-d.qwk"},          {"-in", "a.qwk", "./-in/a.qwk"},
      {"/var/in/", "a.qwk", "/var/in/a.qwk"},
  };
  for (const auto& [inbound, file, path] : cases) {
    EXPECT_EQ(PacketPath(inbound, file), path) << inbound << " " << file;
  }
}

// Links go whatever they lead to; one that leads outside refuses the packet
// and is named, the first of them by name.
TEST_F(Archivers, RunsWaitForTheProgramAndLeaveNoLinks) {
  const std::string target = root_.MakeDirectory("home/target");
  const struct Case {
    const char* links;  // made in the target by the program
    RunOutcome outcome;
    const char* named;
  } cases[] = {
      {"ln -s made alias; ln -s ../made sub/up; ln -s ./sub/../made there", RunOutcome::Ended, ""},
      {"ln -s /etc/passwd Control.Dat; ln -s / sub/root", RunOutcome::Refused, "Control.Dat"},
      {"ln -s ../../outside sub/out", RunOutcome::Refused, "sub/out"},
      {"ln -s sub/../.. back", RunOutcome::Refused, "back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    const std::string linker =
        Script("linker", std::string("cd \"$1\" && touch made && mkdir -p sub && ") + c.links + "\n");
    PacketVerdict refusal;
    EXPECT_EQ(RunArchiver({linker, {"linker", target}}, target, kNoTimeLimit, nullptr, nullptr,
                          &refusal),
              c.outcome);
    EXPECT_EQ(refusal.check, *c.named ? PacketCheck::LinkOutside : PacketCheck::Fits);
    EXPECT_EQ(refusal.name, c.named);
    EXPECT_EQ(Tree(target), (Arguments{"made", "sub/"}));
  }

  EXPECT_EQ(RunArchiver({root_.File("bin/none"), {"none"}}, target, kNoTimeLimit, nullptr),
            RunOutcome::NotStarted);

  const std::string hang = Script("hang", "exec sleep 60\n");
  EXPECT_EQ(RunArchiver({hang, {"hang"}}, target, 100, nullptr), RunOutcome::Cut);
}

}  // namespace
}  // namespace tavro
