#include "reader/packing/pack_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reader/packing/packet_target.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/archivers.h"
#include "tests/packing/packing_home.h"

namespace tavro {
namespace {

using testsupport::WriteFileBytes;
using Arguments = std::vector<std::string>;

using PackCommands = PackingHome;

TEST_F(PackCommands, EachKindMovesTheReplyFileIn) {
  const std::string lha = Script("lha", "exit 0\n");
  const std::string arc = Script("arc", "exit 0\n");
  Options().lzhCommand = lha + " -q";
  Options().arcCommand = arc;
  const struct Case {
    ArchiverKind kind;
    Arguments arguments;
  } cases[] = {
      {ArchiverKind::Zip, {"zip", "-j", "-m", "/out/DEMO1.REP", "DEMO1.MSG"}},
      {ArchiverKind::Lzh, {lha, "-q", "m", "/out/DEMO1.REP", "DEMO1.MSG"}},
      {ArchiverKind::Arc, {arc, "m", "/out/DEMO1.REP", "DEMO1.MSG"}},
  };
  for (const Case& c : cases) {
    const auto command = PackCommand(c.kind, "/out/DEMO1.REP", "DEMO1.MSG");
    ASSERT_TRUE(command) << ArchiverName(c.kind);
    EXPECT_EQ(command->arguments, c.arguments);
    EXPECT_EQ(command->path, FindProgram(c.arguments[0]));
  }
  for (const ArchiverKind kind : {ArchiverKind::Arj, ArchiverKind::Zoo, ArchiverKind::Unknown}) {
    EXPECT_FALSE(PackCommand(kind, "/out/DEMO1.REP", "DEMO1.MSG")) << static_cast<unsigned>(kind);
  }
  Options().zipCommand = "no-such-zip -j";
  EXPECT_FALSE(PackCommand(ArchiverKind::Zip, "/out/DEMO1.REP", "DEMO1.MSG"));
}

TEST_F(PackCommands, OnlyProgramsThatCanRunAreOffered) {
  const std::string dos = root_.File("bin/dos-arc");
  ASSERT_TRUE(WriteFileBytes(dos, "MZ DOS program"));
  chmod(dos.c_str(), 0755);
  const std::string lha = Script("lha", "exit 0\n");
  const struct Case {
    std::string zip, lzh, arc;
    std::vector<ArchiverKind> offered;
  } cases[] = {
      {"zip -j", lha, "no-such-arc", {ArchiverKind::Zip, ArchiverKind::Lzh}},
      {"no-such-zip", lha, dos, {ArchiverKind::Lzh}},  // a DOS program is never run
      {"", "'unterminated", lha, {ArchiverKind::Arc}},
      {"no-such-zip", "no-such-lha", "no-such-arc", {}},
  };
  for (const Case& c : cases) {
    ProgramOptions options = DefaultProgramOptions();
    options.zipCommand = c.zip;
    options.lzhCommand = c.lzh;
    options.arcCommand = c.arc;
    std::vector<ArchiverKind> kinds;
    for (const PackingArchiver& archiver : PackingArchivers(options)) {
      kinds.push_back(archiver.kind);
      EXPECT_EQ(archiver.program, archiver.kind == ArchiverKind::Zip   ? c.zip
                                  : archiver.kind == ArchiverKind::Lzh ? c.lzh
                                                                       : c.arc);
    }
    EXPECT_EQ(kinds, c.offered) << c.zip << " " << c.lzh << " " << c.arc;
  }
}

TEST_F(PackCommands, PacketTargets) {
  ASSERT_TRUE(CreateDirectory("-out"));
  ASSERT_TRUE(WriteFileBytes(outbound_ + "/demo1.rep", "PK"));
  const std::string blocked = root_.File("blocked");
  ASSERT_TRUE(WriteFileBytes(blocked, "a file"));
  const struct Case {
    std::string outbound, bbsId;
    std::string outboundInUse, packet;
    bool exists, fellBack;
  } cases[] = {
      {"", "DEMO1", "", "./DEMO1.REP", false, false},
      {"-out", "DEMO1", "-out", "./-out/DEMO1.REP", false, false},
      {outbound_, "DEMO1", outbound_, outbound_ + "/DEMO1.REP", true, false},  // case ignored
      {outbound_ + "/", "NOWHEREBBS", outbound_ + "/", outbound_ + "/NOWHEREB.REP", false, false},
      {blocked, "DEMO1", "", "./DEMO1.REP", false, true},
      {root_.File("missing"), "DEMO1", "", "./DEMO1.REP", false, true},
  };
  for (const Case& c : cases) {
    const PacketTarget target = ChoosePacketTarget(c.outbound, c.bbsId);
    EXPECT_EQ(target.outboundPath, c.outboundInUse) << c.outbound;
    EXPECT_EQ(target.packetPath, c.packet) << c.outbound;
    EXPECT_EQ(target.exists, c.exists) << c.outbound;
    EXPECT_EQ(target.fellBack, c.fellBack) << c.outbound;
  }
  // The trial files are gone again.
  EXPECT_EQ(Tree(home_), (Arguments{"-out/", "DEMO1/"}));
  EXPECT_EQ(Tree(outbound_), Arguments{"demo1.rep"});
}

}  // namespace
}  // namespace tavro
