/*
 * Checks how named values are attached to a file, either in the file system's user attributes or
 * in a side file kept in the same directory. The fixture creates two packets, and the tests write,
 * read and remove values through a chosen TagStore, then look at the raw side file or the raw
 * attribute to see where the bytes went. SideFile addresses the side file alone, while Automatic
 * prefers the attribute and falls back to the side file. Tests that depend on real attributes
 * first ask HasUserAttributes and skip themselves where there are none.
 */
#include "reader/platform/extended_attributes.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

class ExtendedAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    ASSERT_TRUE(dir_.Write("a.qwk", "a"));
    ASSERT_TRUE(dir_.Write("b qwk.QWK", "b"));
  }
  std::string SideFile() const { return dir_.File(kTagSideFile); }
  // Checks the error code as well as returning the value: a missing value is error 0 with nullopt,
  // so a caller expecting a real failure has to pass its errno.
  std::optional<std::string> Read(const std::string& file, const std::string& name, TagStore store,
                                  int expectedError = 0) {
    std::optional<std::string> value;
    EXPECT_EQ(ReadAttribute(dir_.File(file), name, store, value), expectedError) << name;
    return value;
  }
  // Whether the directory's file system keeps user attributes at all.
  bool HasUserAttributes() const {
    // Setting a one-byte attribute is the test itself, since support depends on the file system
    // behind the temporary directory. The probe is removed again so that the packet starts without
    // attributes.
    const std::string probe = dir_.File("a.qwk");
    if (setxattr(probe.c_str(), "user.probe", "x", 1, 0) != 0) return false;
    removexattr(probe.c_str(), "user.probe");
    return true;
  }
  // Goes around the code under test and asks the kernel directly, adding the "user." prefix. A
  // missing attribute, a value larger than the buffer and other failures all come back as nullopt.
  std::optional<std::string> RawAttribute(const std::string& file, const std::string& name) {
    char buffer[kMaxAttributeValue];
    const ssize_t n =
        getxattr(dir_.File(file).c_str(), ("user." + name).c_str(), buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  TempDir dir_;
};

TEST_F(ExtendedAttributesTest, SideFileHoldsOneReadableLinePerValueAndAnyBytes) {
  // The NUL is appended as its own string because a literal converted to std::string would end at
  // it. The explicit length 5 below keeps the NUL of DEMO for the same reason.
  const std::string awkward = std::string("x\ty\n%#\r") + "\x80\xFF" + std::string(1, '\0');
  ASSERT_EQ(
      WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", std::string("DEMO\0", 5), TagStore::SideFile),
      0);
  ASSERT_EQ(WriteAttribute(dir_.File("b qwk.QWK"), "QWKDATE", awkward, TagStore::SideFile), 0);

  const std::string contents = ReadFileBytes(SideFile());
  ASSERT_EQ(contents.front(), '#');
  // Skips the leading comment line, whose wording is left free; only its # is checked.
  const std::string entries = contents.substr(contents.find('\n') + 1);
  // Tab, line feed, carriage return, percent, # and NUL are written as %XX, which keeps one entry
  // on one line with tabs as separators. Spaces and the bytes 80 and FF stay as they are.
  EXPECT_EQ(entries,
            "a.qwk\tQWKBBSID\tDEMO%00\n"
            "b qwk.QWK\tQWKDATE\tx%09y%0A%25%23%0D\x80\xFF%00\n");
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile), std::string("DEMO\0", 5));
  EXPECT_EQ(Read("b qwk.QWK", "QWKDATE", TagStore::SideFile), awkward);
  EXPECT_EQ(Read("a.qwk", "QWKDATE", TagStore::SideFile), std::nullopt);
}

TEST_F(ExtendedAttributesTest, SideFileLinesThatAreNoEntriesAreIgnoredAndKept) {
  // An entry is three tab-separated fields with valid escapes. Here just the QWKDATE line
  // qualifies; the others have one, two or four fields, or the broken escape %zz.
  const std::string foreign =
      "garbage without tabs\n"
      "a.qwk\tQWKBBSID\n"
      "a.qwk\tARCHIVER\tbad%zz\n"
      "a.qwk\tQWKDATE\t26-01-11 12:00%00\n"
      "a.qwk\ttoo\tmany\tfields\n";
  ASSERT_TRUE(dir_.Write(kTagSideFile, foreign));
  EXPECT_EQ(Read("a.qwk", "QWKDATE", TagStore::SideFile), std::string("26-01-11 12:00\0", 15));
  EXPECT_EQ(Read("a.qwk", "ARCHIVER", TagStore::SideFile), std::nullopt);
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile), std::nullopt);

  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", "ID", TagStore::SideFile), 0);
  const std::string contents = ReadFileBytes(SideFile());
  // Rewriting the file for a new entry must carry over lines it could not parse, along with the
  // older valid one.
  for (const char* kept : {"garbage without tabs\n", "a.qwk\tQWKBBSID\n", "bad%zz\n",
                           "a.qwk\ttoo\tmany\tfields\n", "26-01-11 12:00%00\n"}) {
    EXPECT_NE(contents.find(kept), std::string::npos) << kept;
  }
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile), "ID");
}

TEST_F(ExtendedAttributesTest, SideFileForgetsFilesThatAreGone) {
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", "A", TagStore::SideFile), 0);
  ASSERT_EQ(WriteAttribute(dir_.File("b qwk.QWK"), "QWKBBSID", "B", TagStore::SideFile), 0);
  ASSERT_EQ(unlink(dir_.File("b qwk.QWK").c_str()), 0);
  // A write for one file also drops the entries of files that no longer exist. Otherwise a new
  // packet reusing the name would inherit the old packet's values, as the end of this test checks.
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "ARCHIVER", "ZIP", TagStore::SideFile), 0);
  EXPECT_EQ(ReadFileBytes(SideFile()).find("b qwk"), std::string::npos);

  ASSERT_TRUE(dir_.Write("b qwk.QWK", "new packet"));
  EXPECT_EQ(Read("b qwk.QWK", "QWKBBSID", TagStore::SideFile), std::nullopt);
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile), "A");
}

TEST_F(ExtendedAttributesTest, SideFileGoesWithItsLastEntry) {
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", "A", TagStore::SideFile), 0);
  ASSERT_TRUE(std::filesystem::exists(SideFile()));
  // The comment line alone does not keep the file alive: once no entry is left, the whole side
  // file is deleted.
  EXPECT_EQ(RemoveAttribute(dir_.File("a.qwk"), "QWKBBSID", TagStore::SideFile), 0);
  EXPECT_FALSE(std::filesystem::exists(SideFile()));
  // Removing what is not there creates nothing.
  EXPECT_EQ(RemoveAttribute(dir_.File("a.qwk"), "QWKBBSID", TagStore::SideFile), 0);
  EXPECT_FALSE(std::filesystem::exists(SideFile()));
}

TEST_F(ExtendedAttributesTest, OversizedSideFileIsNeitherReadNorReplaced) {
  ASSERT_TRUE(dir_.Write(kTagSideFile, "a.qwk\tQWKBBSID\tA\n"));
  // Growing the file to one byte past the limit leaves its valid first line in place, so the
  // refusal comes from the size alone. The write must fail too, because replacing a file that was
  // not read would lose its entries.
  std::filesystem::resize_file(SideFile(), kMaxTagSideFile + 1);
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile, EFBIG), std::nullopt);
  EXPECT_EQ(WriteAttribute(dir_.File("a.qwk"), "ARCHIVER", "ZIP", TagStore::SideFile), EFBIG);
  EXPECT_EQ(std::filesystem::file_size(SideFile()), kMaxTagSideFile + 1);
}

TEST_F(ExtendedAttributesTest, RefusesLinksValuesOverTheLimitAndEmptyValues) {
  ASSERT_EQ(symlink("a.qwk", dir_.File("link.qwk").c_str()), 0);
  // These refusals hold whichever store is asked for, and a refused write must not leave a side
  // file behind. The limit is inclusive: kMaxAttributeValue bytes are accepted below, one more
  // gives E2BIG.
  for (const TagStore store : {TagStore::Automatic, TagStore::SideFile}) {
    EXPECT_EQ(WriteAttribute(dir_.File("link.qwk"), "QWKBBSID", "L", store), ELOOP);
    EXPECT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKREPNDX",
                             std::string(kMaxAttributeValue + 1, 'x'), store),
              E2BIG);
    EXPECT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", "", store), EINVAL);
  }
  EXPECT_FALSE(std::filesystem::exists(SideFile()));
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::Automatic), std::nullopt);

  const std::string largest(kMaxAttributeValue, 'x');
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKREPNDX", largest, TagStore::Automatic), 0);
  EXPECT_EQ(Read("a.qwk", "QWKREPNDX", TagStore::Automatic), largest);
}

// The automatic store keeps a value in the user attribute, holding exactly
// its bytes; a write to one store takes the name out of the other.
TEST_F(ExtendedAttributesTest, AutomaticStoreUsesUserAttributesAndClearsTheSideFile) {
  if (!HasUserAttributes()) GTEST_SKIP() << "no user attributes here";
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", "OLD", TagStore::SideFile), 0);
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "ARCHIVER", "ZIP", TagStore::SideFile), 0);
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::Automatic), "OLD");  // found in the side file

  const std::string value("DEMO\0", 5);
  // Moves just this name: QWKBBSID leaves the side file, while ARCHIVER stays there because it was
  // not written.
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKBBSID", value, TagStore::Automatic), 0);
  EXPECT_EQ(RawAttribute("a.qwk", "QWKBBSID"), value);
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::SideFile), std::nullopt);
  EXPECT_EQ(Read("a.qwk", "ARCHIVER", TagStore::SideFile), "ZIP");
  EXPECT_EQ(Read("a.qwk", "QWKBBSID", TagStore::Automatic), value);

  // ARCHIVER exists in the side file alone and QWKBBSID in the attribute alone, so an automatic
  // removal has to clear both places.
  ASSERT_EQ(RemoveAttribute(dir_.File("a.qwk"), "ARCHIVER", TagStore::Automatic), 0);
  ASSERT_EQ(RemoveAttribute(dir_.File("a.qwk"), "QWKBBSID", TagStore::Automatic), 0);
  EXPECT_EQ(RawAttribute("a.qwk", "QWKBBSID"), std::nullopt);
  EXPECT_EQ(Read("a.qwk", "ARCHIVER", TagStore::Automatic), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(SideFile()));
}

// A value the file system will not hold in one attribute (ext4 keeps about
// 4 KB) goes to the side file, and the smaller old attribute goes away so it
// cannot hide it; a small value later moves back.
TEST_F(ExtendedAttributesTest, ValueTooLargeForTheAttributeMovesToTheSideFile) {
  if (!HasUserAttributes()) GTEST_SKIP() << "no user attributes here";
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKREPNDX", "small", TagStore::Automatic), 0);
  const std::string large(60000, 'r');
  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKREPNDX", large, TagStore::Automatic), 0);
  EXPECT_EQ(Read("a.qwk", "QWKREPNDX", TagStore::Automatic), large);
  // Which store takes 60000 bytes depends on the file system, so the test accepts either one, but
  // not both and not neither.
  const bool inAttribute = RawAttribute("a.qwk", "QWKREPNDX").has_value();
  const bool inSideFile = Read("a.qwk", "QWKREPNDX", TagStore::SideFile).has_value();
  EXPECT_NE(inAttribute, inSideFile) << "exactly one store holds the value";

  ASSERT_EQ(WriteAttribute(dir_.File("a.qwk"), "QWKREPNDX", "small", TagStore::Automatic), 0);
  EXPECT_EQ(RawAttribute("a.qwk", "QWKREPNDX"), "small");
  EXPECT_FALSE(std::filesystem::exists(SideFile()));
}

}  // namespace
}  // namespace tavro
