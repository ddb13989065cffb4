#include "reader/files/tags.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// Every behaviour holds on both stores: the user attributes of the file
// system (falling back where it refuses them) and the side file alone.
class TagsTest : public ::testing::TestWithParam<TagStore> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    ASSERT_TRUE(dir_.Write("PACKET.QWK", "PK\x03\x04"));
    packet_ = dir_.File("PACKET.QWK");
  }
  std::uint16_t Set(const std::string& name, const std::string& text) {
    return SetTag(packet_, name, 0, text, GetParam());
  }
  std::optional<std::string> Get(const std::string& name, std::size_t size = 260) {
    error_ = -1;
    return GetTag(packet_, name, error_, size, GetParam());
  }
  std::uint16_t Length(const std::string& name) {
    return GetTagLength(packet_, name, error_, GetParam());
  }

  TempDir dir_;
  std::string packet_;
  int error_ = -1;
};

TEST_P(TagsTest, TagsRoundTripPerNameAndLengthCountsTheZeroByte) {
  EXPECT_EQ(Set(kTagBbsId, "DEMOBBS"), 0);
  EXPECT_EQ(Set(kTagDate, "26-01-11 12:00"), 0);
  EXPECT_EQ(Set(kTagArchiver, "ZIP"), 0);
  EXPECT_EQ(Set(kTagArchiver, "LZH"), 0);  // a second write replaces the value

  EXPECT_EQ(Get(kTagBbsId), "DEMOBBS");
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Get(kTagDate), "26-01-11 12:00");
  EXPECT_EQ(Get(kTagArchiver), "LZH");
  EXPECT_EQ(Length(kTagBbsId), 8);
  EXPECT_EQ(Get(kTagType), std::nullopt);
  EXPECT_EQ(error_, 0);  // absent, not an error
  EXPECT_EQ(Length(kTagType), 0);
}

TEST_P(TagsTest, NamesOfFilesIgnoreCase) {
  EXPECT_EQ(SetTag(dir_.File("packet.qwk"), kTagBbsId, 0, "DEMOBBS", GetParam()), 0);
  EXPECT_EQ(Get(kTagBbsId), "DEMOBBS");
}

TEST_P(TagsTest, EmptyTextRemovesTheTag) {
  ASSERT_EQ(Set(kTagBbsId, "DEMOBBS"), 0);
  ASSERT_EQ(Set(kTagDate, "26-01-11 12:00"), 0);
  EXPECT_EQ(Set(kTagBbsId, ""), 0);
  EXPECT_EQ(Get(kTagBbsId), std::nullopt);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Length(kTagBbsId), 0);
  EXPECT_EQ(Get(kTagDate), "26-01-11 12:00");  // the other tag stays
  EXPECT_EQ(Set(kTagType, ""), 0);             // removing an absent tag is no error
}

TEST_P(TagsTest, ValueIsCutSoTheCallersBufferStaysTerminated) {
  ASSERT_EQ(Set(kTagBbsId, "ABCDEFGH"), 0);
  struct Case {
    std::size_t bufferSize;
    const char* expected;
  };
  for (const Case& c : {Case{260, "ABCDEFGH"}, Case{9, "ABCDEFGH"}, Case{8, "ABCDEFG"},
                        Case{2, "A"}, Case{1, ""}}) {
    EXPECT_EQ(Get(kTagBbsId, c.bufferSize), c.expected) << "buffer " << c.bufferSize;
  }
}

TEST_P(TagsTest, ReplySummaryOfTwoRepliesHasLength115) {
  const std::string entry = std::string("1      ") + std::string(25, 'T') + std::string(25, 'S');
  ASSERT_EQ(entry.size(), 57u);
  ASSERT_EQ(Set(kTagReplySummary, entry + entry), 0);
  const std::uint16_t length = Length(kTagReplySummary);
  EXPECT_EQ(length, 115);
  EXPECT_EQ(length / 57, 2);
  EXPECT_EQ(Get(kTagReplySummary, length), entry + entry);
}

// Far more than ext4 keeps in one attribute: the automatic store must still
// hold it (in the side file), the other store too.
TEST_P(TagsTest, ReplySummaryOfManyRepliesIsKept) {
  std::string summary;
  for (int i = 0; i < 300; ++i) {
    summary += std::string("1      ") + std::string(25, static_cast<char>('A' + i % 26)) +
               std::string(25, 'S');
  }
  ASSERT_EQ(Set(kTagReplySummary, summary), 0);
  EXPECT_EQ(Length(kTagReplySummary), summary.size() + 1);
  EXPECT_EQ(Get(kTagReplySummary, summary.size() + 1), summary);
}

TEST_P(TagsTest, MissingFileGivesItsErrorAndNoTag) {
  const std::string missing = dir_.File("GONE.QWK");
  EXPECT_EQ(SetTag(missing, kTagBbsId, 0, "DEMOBBS", GetParam()), ENOENT);
  int error = 0;
  EXPECT_EQ(GetTag(missing, kTagBbsId, error, 260, GetParam()), std::nullopt);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(GetTagLength(missing, kTagBbsId, error, GetParam()), 0);
  EXPECT_EQ(error, ENOENT);
}

INSTANTIATE_TEST_SUITE_P(Stores, TagsTest,
                         ::testing::Values(TagStore::Automatic, TagStore::SideFile),
                         [](const ::testing::TestParamInfo<TagStore>& info) {
                           return info.param == TagStore::Automatic ? "Automatic" : "SideFile";
                         });

TEST(TagsDefaultStoreTest, PublicFormsRoundTrip) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("AddrBook.TVR", ""));
  const std::string book = dir.File("AddrBook.TVR");
  ASSERT_EQ(SetTag(book, kTagType, 0, "TAVRO Address Book"), 0);
  int error = -1;
  EXPECT_EQ(GetTag(book, kTagType, error, 64), "TAVRO Address Book");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(GetTagLength(book, kTagType, error), 19);
}

}  // namespace
}  // namespace tavro
