// tavro-unzip as tavro runs it: what it extracts, what it refuses before
// writing anything, where it writes, and what it hands to kivex.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "reader/unpack/unpack_limits.h"
#include "reader/unpack/unzip_exit_codes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "unarchiver/member_inflate.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::ReadFileBytes;
using testsupport::ZipBytes;
using testsupport::ZipMember;
// Every entry below a directory: a file's bytes, "<dir>" or "<link>".
using Contents = std::map<std::string, std::string>;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

Contents Below(const std::string& directory) {
  Contents contents;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(directory, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().lexically_relative(directory).string();
    contents[name] = it->is_symlink()     ? "<link>"
                     : it->is_directory() ? "<dir>"
                                          : ReadFileBytes(it->path().string());
  }
  return contents;
}

// The offset of the central directory entry of member `index`.
std::size_t CentralEntry(const std::string& zip, std::size_t index) {
  std::size_t at = zip.find("PK\1\2");
  for (std::size_t i = 0; i < index; ++i) at = zip.find("PK\1\2", at + 4);
  return at;
}

void Patch(std::string& zip, std::size_t at, const std::string& field) {
  zip.replace(at, field.size(), field);
}

class UnzipTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.Path().empty());
    out_ = root_.MakeDirectory("out");
    outside_ = root_.MakeDirectory("outside");
  }

  int Unzip(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TAVRO_UNZIP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
  }
  // Extracts every member of `zip` as tavro's unpack template does.
  int UnpackAll(const std::string& zip) {
    EXPECT_TRUE(root_.Write("p.zip", zip));
    return Unzip({"-oC", root_.File("p.zip"), out_ + "/", "*"});
  }

  testsupport::TempDir root_;
  std::string out_, outside_;
};

TEST_F(UnzipTool, FixturePacketsUnpackAsWithKivexAndUnzip) {
  const std::string kivexOut = root_.MakeDirectory("kivex");
  for (const char* fixture : {"DEMO1.QWK", "ANSI_DEMO.QWK", "MULTICNF.QWK"}) {
    SCOPED_TRACE(fixture);
    const std::string packet = std::string(TAVRO_FIXTURE_DIR) + "/" + fixture;
    ASSERT_TRUE(fs::is_regular_file(packet)) << "the fixture packet " << packet << " is missing";
    fs::remove_all(out_);
    fs::remove_all(kivexOut);
    fs::create_directory(out_);
    fs::create_directory(kivexOut);
    ASSERT_EQ(Unzip({"-oC", packet, out_ + "/", "*"}), 0);
    ASSERT_EQ(testsupport::RunProgram({KIVEX_PATH, "-oC", packet, kivexOut + "/", "*"}), 0);
    const Contents ours = Below(out_);
    EXPECT_GE(ours.size(), 4u);
    EXPECT_EQ(ours, Below(kivexOut));
    for (const auto& [name, bytes] : ours) {
      struct stat a, b;
      ASSERT_EQ(stat((out_ + "/" + name).c_str(), &a), 0);
      ASSERT_EQ(stat((kivexOut + "/" + name).c_str(), &b), 0);
      EXPECT_EQ(a.st_mtime, b.st_mtime) << name;
    }
  }
  // Identification: Control.Dat alone, its case ignored only with -C.
  const std::string packet = std::string(TAVRO_FIXTURE_DIR) + "/DEMO1.QWK";
  const std::string work = root_.MakeDirectory("work");
  EXPECT_EQ(Unzip({"-o", packet, work + "/", "Control.Dat"}), kUnzipExitNoMatch);
  EXPECT_EQ(Below(work), Contents{});
  EXPECT_EQ(Unzip({"-oC", packet, work + "/", "Control.Dat"}), 0);
  EXPECT_EQ(Below(work).size(), 1u);
  EXPECT_EQ(Below(work).count("CONTROL.DAT"), 1u);
}

// Stored, deflated, zip64 fields, directories, an empty member, and a
// member larger than what inflates in memory (through zlib, in chunks).
TEST_F(UnzipTool, MembersOfEveryKindItDoesAreExtracted) {
  ZipMember messages = ZipMember::Zeros("MESSAGES.DAT", 100000);
  messages.zip64 = true;
  ZipMember control("CONTROL.DAT", "abc\r\n");
  control.zip64 = true;
  ASSERT_EQ(UnpackAll(ZipBytes({control, {"sub/", ""}, {"sub/deep/NEWS", "news"}, messages,
                                {"EMPTY", ""}})),
            0);
  EXPECT_EQ(Below(out_), (Contents{{"CONTROL.DAT", "abc\r\n"},
                                   {"EMPTY", ""},
                                   {"MESSAGES.DAT", std::string(100000, '\0')},
                                   {"sub", "<dir>"},
                                   {"sub/deep", "<dir>"},
                                   {"sub/deep/NEWS", "news"}}));

  const std::uint64_t large = unarchiver::kInMemoryLimit + kMiB + 7;
  ASSERT_EQ(UnpackAll(ZipBytes({ZipMember::Zeros("BIG", large)})), 0);
  EXPECT_EQ(fs::file_size(out_ + "/BIG"), large);
}

TEST_F(UnzipTool, ListingWritesNothing) {
  ASSERT_TRUE(root_.Write("p.zip", ZipBytes({{"CONTROL.DAT", "abc"}, {"NEWS", "news"}})));
  const std::string listing = root_.File("listing");
  ASSERT_EQ(testsupport::RunProgram({"sh", "-c",
                                     std::string("'") + TAVRO_UNZIP_PATH + "' -l '" +
                                         root_.File("p.zip") + "' > '" + listing + "'"}),
            0);
  const std::string text = ReadFileBytes(listing);
  EXPECT_NE(text.find("3  CONTROL.DAT"), std::string::npos) << text;
  EXPECT_NE(text.find("4  NEWS"), std::string::npos) << text;
  EXPECT_NE(text.find("7  2 files"), std::string::npos) << text;
  EXPECT_EQ(Below(out_), Contents{});
}

// Whatever a directory or a member's data claims: refused with the exit
// code tavro reads as the refusal, and nothing written that should not be.
TEST_F(UnzipTool, HostilePacketsAreRefused) {
  const std::string control = "CONTROL.DAT";
  std::string overlap = ZipBytes({{"A", "aaaa"}, {"A", "aaaa"}});
  // The second entry points at the first one's bytes.
  Patch(overlap, CentralEntry(overlap, 1) + 42, Le32(0));
  std::string badCrc = ZipBytes({{control, "abc"}, {"NEWS", "news"}});
  Patch(badCrc, CentralEntry(badCrc, 1) + 16, Le32(0x12345678));
  std::string notDeflate = ZipBytes({{control, "abc"}, {"NEWS", "news"}});
  Patch(notDeflate, CentralEntry(notDeflate, 1) + 10, Le16(8));
  Patch(notDeflate, notDeflate.find("PK\3\4", 1) + 8, Le16(8));
  std::string pastTheEnd = ZipBytes({{control, "abc"}});
  Patch(pastTheEnd, CentralEntry(pastTheEnd, 0) + 42, Le32(100000));
  std::vector<ZipMember> many(kPacketLimits.entries + 1, ZipMember("", ""));
  for (std::size_t i = 0; i < many.size(); ++i) many[i].name = std::to_string(i);

  const struct Case {
    const char* what;
    std::string zip;
    int exitCode;
    Contents left;
  } cases[] = {
      {"a name that climbs", ZipBytes({{control, "abc"}, {"../escape", "x"}}),
       kUnzipExitUnsafeName, {}},
      {"an absolute name", ZipBytes({{control, "abc"}, {outside_ + "/abs", "x"}}),
       kUnzipExitUnsafeName, {}},
      {"a control character", ZipBytes({{control, "abc"}, {"NEWS\x1b[2J", "x"}}),
       kUnzipExitUnsafeName, {}},
      {"more than the limit, stated", ZipBytes({ZipMember::Zeros("MESSAGES.DAT", 2 * kPacketLimits.bytes)}),
       kUnzipExitTooLarge, {}},
      {"more files than the limit", ZipBytes(many), kUnzipExitTooManyEntries, {}},
      {"a member larger than it says",
       ZipBytes({{control, "abc"}, ZipMember::Zeros("MESSAGES.DAT", 4 * kMiB, 1000)}),
       kUnzipExitTooLarge, {{control, "abc"}}},
      {"larger than it says, streamed",
       ZipBytes({ZipMember::Zeros("MESSAGES.DAT", unarchiver::kInMemoryLimit + 2 * kMiB,
                                  unarchiver::kInMemoryLimit + kMiB)}),
       kUnzipExitTooLarge, {}},
      {"two members sharing bytes", overlap, kUnzipExitDamaged, {}},
      {"data past the end of the file", pastTheEnd, kUnzipExitDamaged, {}},
      {"a wrong CRC", badCrc, kUnzipExitDamaged, {{control, "abc"}}},
      {"data that does not inflate", notDeflate, kUnzipExitDamaged, {{control, "abc"}}},
      {"no zip at all", "This is just a text file.\n", kUnzipExitDamaged, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directory(out_);
    EXPECT_EQ(UnpackAll(c.zip), c.exitCode);
    EXPECT_EQ(Below(out_), c.left);
    EXPECT_EQ(Below(outside_), Contents{});
  }
}

TEST_F(UnzipTool, LinksAreNeitherFollowedNorMade) {
  ASSERT_TRUE(testsupport::WriteFileBytes(outside_ + "/precious", "keep me"));
  ASSERT_EQ(symlink((outside_ + "/precious").c_str(), (out_ + "/NEWS").c_str()), 0);
  ASSERT_EQ(link((outside_ + "/precious").c_str(), (out_ + "/HARD").c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFileBytes(out_ + "/KEPT", "old"));
  // A member made on Unix as a link to the outside directory.
  std::string zip = ZipBytes({{"NEWS", "news"}, {"HARD", "hard"}, {"LINK", outside_}});
  Patch(zip, CentralEntry(zip, 2) + 4, Le16(0x0314));
  Patch(zip, CentralEntry(zip, 2) + 38, Le32(std::uint64_t{0120777} << 16));
  ASSERT_TRUE(root_.Write("p.zip", zip));
  ASSERT_EQ(Unzip({"-oC", root_.File("p.zip"), out_ + "/"}), 0);
  EXPECT_EQ(Below(out_), (Contents{{"HARD", "hard"}, {"KEPT", "old"}, {"NEWS", "news"}}));
  EXPECT_EQ(ReadFileBytes(outside_ + "/precious"), "keep me");

  // Without -o existing files stay; through a directory that is a link,
  // nothing is written.
  ASSERT_TRUE(root_.Write("q.zip", ZipBytes({{"KEPT", "new"}})));
  EXPECT_EQ(Unzip({root_.File("q.zip"), out_ + "/"}), 0);
  EXPECT_EQ(ReadFileBytes(out_ + "/KEPT"), "old");
  ASSERT_EQ(symlink(outside_.c_str(), (out_ + "/dir").c_str()), 0);
  ASSERT_TRUE(root_.Write("r.zip", ZipBytes({{"dir/evil.txt", "through the link"}})));
  EXPECT_EQ(Unzip({"-o", root_.File("r.zip"), out_ + "/"}), kUnzipExitCannotWrite);
  EXPECT_EQ(Below(outside_), (Contents{{"precious", "keep me"}}));
}

// What it does not inflate goes, unchanged, to kivex and from there to
// Info-ZIP unzip (here a script that records how it was run).
TEST_F(UnzipTool, WhatItDoesNotDoGoesToKivex) {
  const std::string record = root_.File("unzip-runs");
  const std::string fake = root_.File("fake-unzip");
  ASSERT_TRUE(testsupport::WriteFileBytes(fake, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record + "'\n"));
  chmod(fake.c_str(), 0755);
  setenv("KIVEX", fake.c_str(), 1);
  std::string imploded = ZipBytes({{"CONTROL.DAT", "abc"}, {"MESSAGES.DAT", "m"}});
  Patch(imploded, CentralEntry(imploded, 1) + 10, Le16(6));
  std::string encrypted = ZipBytes({{"CONTROL.DAT", "abc"}});
  Patch(encrypted, CentralEntry(encrypted, 0) + 8, Le16(1));
  ASSERT_TRUE(root_.Write("plain.zip", ZipBytes({{"CONTROL.DAT", "abc"}})));
  const struct Case {
    const char* what;
    std::string zip;  // empty: plain.zip
    std::vector<std::string> options;
    std::string zipName;  // as given on the command line
  } cases[] = {
      {"an imploded member", imploded, {"-oC"}, root_.File("p.zip")},
      {"an encrypted member", encrypted, {"-oC"}, root_.File("p.zip")},
      {"an option it does not know", "", {"-oCj"}, root_.File("plain.zip")},
      {"a wildcard zip name", "", {"-oC"}, root_.File("pl*.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(record.c_str());
    if (!c.zip.empty()) {
      ASSERT_TRUE(root_.Write("p.zip", c.zip));
    }
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {c.zipName, out_ + "/", "*"});
    EXPECT_EQ(Unzip(args), 0);
    const std::string zip = c.zip.empty() ? root_.File("plain.zip") : root_.File("p.zip");
    EXPECT_EQ(ReadFileBytes(record), c.options[0] + " " + zip + " *\n");
    EXPECT_EQ(Below(out_), Contents{});
  }
  unsetenv("KIVEX");
}

}  // namespace
}  // namespace tavro
