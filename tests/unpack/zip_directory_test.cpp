#include "reader/unpack/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace tavro {
namespace {

using testsupport::Le16;
using testsupport::Le32;
using testsupport::TempDir;
using testsupport::ZipBytes;
using testsupport::ZipMember;

class ZipDirectory : public ::testing::Test {
 protected:
  bool Holds(const std::string& bytes, const std::string& name, std::uint64_t size) {
    EXPECT_TRUE(dir_.Write("p.zip", bytes));
    return ZipHoldsFile(dir_.File("p.zip"), name, size);
  }
  TempDir dir_;
};

TEST_F(ZipDirectory, InfoZipPacketsAreRead) {
  ASSERT_FALSE(dir_.MakeDirectory("sub").empty());
  ASSERT_TRUE(dir_.Write("sub/DEMO1.MSG", std::string(1000, 'x')));
  const std::string flat = dir_.File("flat.zip"), nested = dir_.File("nested.zip");
  ASSERT_EQ(testsupport::RunProgram({"zip", "-q", "-j", flat, dir_.File("sub/DEMO1.MSG")}), 0);
  ASSERT_EQ(testsupport::RunProgram(
                {"sh", "-c", "cd '" + dir_.Path() + "' && zip -q nested.zip sub/DEMO1.MSG"}),
            0);
  EXPECT_TRUE(ZipHoldsFile(flat, "DEMO1.MSG", 1000));
  EXPECT_TRUE(ZipHoldsFile(flat, "demo1.msg", 1000));
  EXPECT_FALSE(ZipHoldsFile(flat, "DEMO1.MSG", 999));
  EXPECT_FALSE(ZipHoldsFile(flat, "DEMO2.MSG", 1000));
  EXPECT_FALSE(ZipHoldsFile(nested, "DEMO1.MSG", 1000));  // a directory part is not the name
  EXPECT_FALSE(ZipHoldsFile(dir_.File("missing.zip"), "DEMO1.MSG", 1000));
}

// Unpacking judges a packet by these before anything is extracted.
TEST_F(ZipDirectory, EntriesComeWithTheirSizesZip64Included) {
  ASSERT_TRUE(dir_.Write("a.txt", std::string(1000, 'a')));
  const std::string forced = dir_.File("forced.zip");
  // -fz writes zip64 fields for a small file: an all-ones size in the
  // directory, the directory's offset in a zip64 end record.
  ASSERT_EQ(testsupport::RunProgram({"zip", "-q", "-j", "-fz", forced, dir_.File("a.txt")}), 0);
  auto entries = ReadZipDirectory(forced);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "a.txt");
  EXPECT_EQ((*entries)[0].size, 1000u);

  ASSERT_TRUE(dir_.Write("p.zip", ZipBytes({{"CONTROL.DAT", "abc"},
                                            {"sub/", ""},
                                            ZipMember::Zeros("MESSAGES.DAT", 1000, 5ull << 30),
                                            ZipMember::Zeros("NEWS", 2000, 10)})));
  entries = ReadZipDirectory(dir_.File("p.zip"));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4u);
  const std::pair<const char*, std::uint64_t> expected[] = {
      {"CONTROL.DAT", 3}, {"sub/", 0}, {"MESSAGES.DAT", 5ull << 30}, {"NEWS", 10}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*entries)[i].name, expected[i].first);
    EXPECT_EQ((*entries)[i].size, expected[i].second);
  }
  EXPECT_FALSE(ReadZipDirectory(dir_.File("missing.zip")));
}

// What extraction needs of each entry: method, CRC, both sizes and the
// local header's offset, read the same from the 32-bit fields and from a
// zip64 extra field that holds all three.
TEST_F(ZipDirectory, Zip64ExtraFieldsGiveEachFieldItsPlace) {
  std::vector<ZipMember> members = {{"CONTROL.DAT", "abc"}, ZipMember::Zeros("MESSAGES.DAT", 5000)};
  const auto plain = [&] {
    EXPECT_TRUE(dir_.Write("p.zip", ZipBytes(members)));
    return ReadZipDirectory(dir_.File("p.zip"));
  }();
  for (ZipMember& member : members) member.zip64 = true;
  ASSERT_TRUE(dir_.Write("p64.zip", ZipBytes(members)));
  const auto zip64 = ReadZipDirectory(dir_.File("p64.zip"));
  ASSERT_TRUE(plain && zip64);
  ASSERT_EQ(plain->size(), 2u);
  ASSERT_EQ(zip64->size(), 2u);
  EXPECT_EQ((*plain)[0].method, 0u);
  EXPECT_EQ((*plain)[1].method, 8u);
  EXPECT_EQ((*plain)[0].localHeader, 0u);
  EXPECT_EQ((*plain)[1].localHeader, 30u + 11 + 3);
  EXPECT_EQ((*plain)[1].size, 5000u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ZipEntry &a = (*plain)[i], &b = (*zip64)[i];
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.compressedSize, a.compressedSize);
    EXPECT_EQ(b.crc, a.crc);
    EXPECT_EQ(b.method, a.method);
    // The zip64 local header is longer by its 20-byte extra field.
    EXPECT_EQ(b.localHeader, i == 0 ? 0u : a.localHeader + 20);
  }
  // A field marked as all ones that the extra field does not hold.
  std::string bytes = ZipBytes({{"CONTROL.DAT", "abc"}});
  const std::size_t central = bytes.find("PK\1\2");
  bytes.replace(central + 20, 4, Le32(0xFFFFFFFF));
  ASSERT_TRUE(dir_.Write("short.zip", bytes));
  EXPECT_FALSE(ReadZipDirectory(dir_.File("short.zip")));
}

TEST_F(ZipDirectory, EntriesAnywhereAndCommentsAreFound) {
  const std::vector<ZipMember> entries = {{"TODOOR.CTL", "abc"}, {"DEMO1.MSG", "hello"}};
  EXPECT_TRUE(Holds(ZipBytes(entries), "DEMO1.MSG", 5));
  EXPECT_TRUE(Holds(ZipBytes(entries, std::string(300, 'c') + "PK"), "DEMO1.MSG", 5));
  EXPECT_TRUE(Holds(ZipBytes(entries), "TODOOR.CTL", 3));
  EXPECT_FALSE(Holds(ZipBytes({}), "DEMO1.MSG", 0));
  EXPECT_FALSE(Holds(ZipBytes({{std::string("DEMO1.MSG\0x", 11), "hello"}}), "DEMO1.MSG", 5));
}

TEST_F(ZipDirectory, EveryCutOfAPacketIsRefused) {
  const std::string whole = ZipBytes({{"DEMO1.MSG", "hello"}});
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(Holds(whole.substr(0, length), "DEMO1.MSG", 5)) << length;
  }
  // With zip64 end records and sizes, as zip -fz writes them.
  ASSERT_TRUE(dir_.Write("DEMO1.MSG", "hello"));
  ASSERT_EQ(testsupport::RunProgram(
                {"zip", "-q", "-j", "-fz", dir_.File("z64.zip"), dir_.File("DEMO1.MSG")}),
            0);
  const std::string zip64 = testsupport::ReadFileBytes(dir_.File("z64.zip"));
  ASSERT_TRUE(Holds(zip64, "DEMO1.MSG", 5));
  for (std::size_t length = 0; length < zip64.size(); ++length) {
    EXPECT_FALSE(Holds(zip64.substr(0, length), "DEMO1.MSG", 5)) << length;
  }
}

TEST_F(ZipDirectory, DirectoriesThatLieAreRefused) {
  const std::string whole = ZipBytes({{"DEMO1.MSG", "hello"}});
  const std::size_t end = whole.size() - 22;
  const std::size_t central = whole.rfind("PK\1\2");
  const struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  } cases[] = {
      {"another disk", end + 4, Le16(1)},
      {"directory past the end record", end + 16, Le32(central + 1)},
      {"directory running into the end record", end + 12, Le32(whole.size())},
      {"directory over the limit", end + 12, Le32(2u << 20)},
      {"zip64 markers", end + 12, Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF)},
      {"no entries counted", end + 10, Le16(0)},
      {"name longer than the directory", central + 28, Le16(200)},
      {"extra field past the directory", central + 30, Le16(5)},
      {"entry without its signature", central, "PK\3\4"},
      {"counts that disagree", end + 8, Le16(2)},
      {"a count short of the directory", end + 8, Le16(0) + Le16(0)},
      {"zip64 size without its extra field", central + 24, Le32(0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    std::string bytes = whole;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_FALSE(Holds(bytes, "DEMO1.MSG", 5)) << c.what;
  }
}

}  // namespace
}  // namespace tavro
