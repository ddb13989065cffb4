/*
 * Checks that ZipHoldsFile finds a file by name and exact size in a zip's central directory, and
 * that it refuses a damaged zip. Real packets come from the zip program. The others are built byte
 * by byte by Zip, so that a test can cut them or change a single field before Holds writes them to
 * disk and asks.
 */
#include "reader/packing/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// Low byte first, as zip stores numbers: 0x1234 becomes 34 12. Higher bits are dropped, so a value
// over 65,535 needs Le32.
std::string Le16(std::size_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
std::string Le32(std::size_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

struct Entry {
  std::string name;
  std::string bytes;
};

// A zip of stored entries, laid out as the format has it: local entries,
// the central directory, the end record.
std::string Zip(const std::vector<Entry>& entries, const std::string& comment = "") {
  std::string local, central;
  for (const Entry& e : entries) {
    const std::size_t offset = local.size();
    // The checksum is left at zero, so these zips pass only as long as ZipHoldsFile doesn't verify
    // it. Both sizes are equal because the bytes are stored uncompressed.
    const std::string sizes = Le32(0) + Le32(e.bytes.size()) + Le32(e.bytes.size());
    local += "PK\3\4" + Le16(20) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + sizes +
             Le16(e.name.size()) + Le16(0) + e.name + e.bytes;
    central += "PK\1\2" + Le16(20) + Le16(20) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + sizes +
               Le16(e.name.size()) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(0) +
               Le32(offset) + e.name;
  }
  return local + central + "PK\5\6" + Le16(0) + Le16(0) + Le16(entries.size()) +
         Le16(entries.size()) + Le32(central.size()) + Le32(local.size()) +
         Le16(comment.size()) + comment;
}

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
  // Running zip from the parent directory without -j stores the name as sub/DEMO1.MSG.
  ASSERT_EQ(testsupport::RunProgram({"sh", "-c", "cd '" + dir_.Path() +
                                                     "' && zip -q nested.zip sub/DEMO1.MSG"}),
            0);
  EXPECT_TRUE(ZipHoldsFile(flat, "DEMO1.MSG", 1000));
  // Letter case in the name doesn't matter, but the size must match exactly.
  EXPECT_TRUE(ZipHoldsFile(flat, "demo1.msg", 1000));
  EXPECT_FALSE(ZipHoldsFile(flat, "DEMO1.MSG", 999));
  EXPECT_FALSE(ZipHoldsFile(flat, "DEMO2.MSG", 1000));
  EXPECT_FALSE(ZipHoldsFile(nested, "DEMO1.MSG", 1000));  // a directory part is not the name
  EXPECT_FALSE(ZipHoldsFile(dir_.File("missing.zip"), "DEMO1.MSG", 1000));
}

TEST_F(ZipDirectory, EntriesAnywhereAndCommentsAreFound) {
  const std::vector<Entry> entries = {{"TODOOR.CTL", "abc"}, {"DEMO1.MSG", "hello"}};
  EXPECT_TRUE(Holds(Zip(entries), "DEMO1.MSG", 5));
  // The end record now lies 302 bytes before its usual place, and the comment's closing "PK" must
  // not be taken for it.
  EXPECT_TRUE(Holds(Zip(entries, std::string(300, 'c') + "PK"), "DEMO1.MSG", 5));
  EXPECT_TRUE(Holds(Zip(entries), "TODOOR.CTL", 3));
  EXPECT_FALSE(Holds(Zip({}), "DEMO1.MSG", 0));
  // The length is given because the literal would otherwise end at its zero byte, leaving the
  // plain name that is meant to differ.
  EXPECT_FALSE(Holds(Zip({{std::string("DEMO1.MSG\0x", 11), "hello"}}), "DEMO1.MSG", 5));
}

TEST_F(ZipDirectory, EveryCutOfAPacketIsRefused) {
  const std::string whole = Zip({{"DEMO1.MSG", "hello"}});
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(Holds(whole.substr(0, length), "DEMO1.MSG", 5)) << length;
  }
}

TEST_F(ZipDirectory, DirectoriesThatLieAreRefused) {
  const std::string whole = Zip({{"DEMO1.MSG", "hello"}});
  // Without a comment the end record is 22 bytes long. In this zip the directory starts at 44, is
  // 55 bytes long and ends at 99, where the end record starts. Moving it by one makes it end at
  // 100, inside that record.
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
  };
  // Each case starts from the intact zip, so a refusal is due to its own change alone.
  for (const Case& c : cases) {
    std::string bytes = whole;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_FALSE(Holds(bytes, "DEMO1.MSG", 5)) << c.what;
  }
}

}  // namespace
}  // namespace tavro
