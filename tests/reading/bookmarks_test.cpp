/*
 * These tests compare the bookmark file and its companion file of read flags with exact expected
 * bytes after bookmarks are added and removed. Entries are kept in the order added, duplicates
 * included, and removal goes by block number alone. BookmarkSet is then checked against the
 * file-based lookup, with Refresh called after each change to bring it up to date.
 */
#include "reader/reading/bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/platform/file_system.h"
#include "tests/reading/flag_bytes.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::FlagBytes;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

// Builds the five bytes of one stored entry: the block number with its low byte first, then the
// extra byte. Block 300 with extra 1 gives 2C 01 00 00 01.
std::string Record(std::int32_t block, std::uint8_t extra) {
  const auto b = static_cast<std::uint32_t>(block);
  return std::string{static_cast<char>(b & 0xFF), static_cast<char>(b >> 8 & 0xFF),
                     static_cast<char>(b >> 16 & 0xFF), static_cast<char>(b >> 24),
                     static_cast<char>(extra)};
}

TEST(Bookmarks, AddedTwiceAndRemovedTogether) {
  TempDir dir;
  ASSERT_TRUE(AddBookmark(dir.Path(), IndexEntry{9, 3}));
  ASSERT_TRUE(AddBookmark(dir.Path(), IndexEntry{40, 1}));
  ASSERT_TRUE(AddBookmark(dir.Path(), IndexEntry{9, 3}));
  EXPECT_EQ(ReadFileBytes(dir.File("Bookmark.NDX")), Record(9, 3) + Record(40, 1) + Record(9, 3));
  EXPECT_TRUE(IsBookmarked(dir.Path(), 9));
  EXPECT_FALSE(IsBookmarked(dir.Path(), 10));

  // One call removes both entries for block 9, the first and the third, and leaves the one between
  // them untouched.
  ASSERT_TRUE(RemoveBookmark(dir.Path(), 9));
  EXPECT_EQ(ReadFileBytes(dir.File("Bookmark.NDX")), Record(40, 1));
  EXPECT_FALSE(IsBookmarked(dir.Path(), 9));

  ASSERT_TRUE(RemoveBookmark(dir.Path(), 40));
  // Removing the last entry leaves an empty file in place instead of deleting it.
  EXPECT_TRUE(FileExists(dir.File("Bookmark.NDX")));
  EXPECT_EQ(FileSize(dir.File("Bookmark.NDX")), 0u);
}

TEST(Bookmarks, TrailingBytesThatMakeNoRecord) {
  TempDir dir;
  // Two records and two stray bytes make 12 bytes. Removal drops the stray bytes along with the
  // record; adding puts the new record at offset 10, over them.
  ASSERT_TRUE(dir.Write("BOOKMARK.NDX", Record(5, 0) + Record(6, 0) + "xy"));
  ASSERT_TRUE(RemoveBookmark(dir.Path(), 5));
  EXPECT_EQ(ReadFileBytes(dir.File("BOOKMARK.NDX")), Record(6, 0));
  EXPECT_FALSE(FileExists(dir.File("BOOKMARK.NDX.new")));

  // An added record starts on a record boundary, so it reads back as written.
  ASSERT_TRUE(dir.Write("BOOKMARK.NDX", Record(5, 0) + Record(6, 0) + "xy"));
  ASSERT_TRUE(AddBookmark(dir.Path(), IndexEntry{77, 2}));
  EXPECT_EQ(ReadFileBytes(dir.File("BOOKMARK.NDX")), Record(5, 0) + Record(6, 0) + Record(77, 2));
  const auto index = ReadIndex(dir.Path(), kBookmarksSelector);
  ASSERT_TRUE(index);
  // The index has one entry more than the file's three records, so the added one is at position 2,
  // not at the end.
  ASSERT_EQ(index->size(), 4u);
  const std::int32_t added = (*index)[2].block;  // copied out of the packed record
  EXPECT_EQ(added, 77);
}

TEST(Bookmarks, MissingFile) {
  TempDir dir;
  EXPECT_FALSE(IsBookmarked(dir.Path(), 1));
  // Removing from a missing file counts as success. The byte comparison that follows holds whether
  // the file is absent or empty.
  ASSERT_TRUE(RemoveBookmark(dir.Path(), 1));
  EXPECT_EQ(ReadFileBytes(dir.File("Bookmark.NDX")), "");
}

TEST(Bookmarks, ReadMarksStayWithTheirRecords) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("Bookmark.NDX",
                        Record(1, 0) + Record(2, 0) + Record(3, 0) + Record(2, 0) + Record(4, 0)));
  // Read: the first, third and fifth record; the fourth (block 2 again) too.
  ASSERT_TRUE(dir.Write("bookmark.RED", FlagBytes({1, 0, 1, 1, 1})));
  // Flags match records by position, so dropping the second and fourth records must drop the
  // second and fourth flags.
  ASSERT_TRUE(RemoveBookmark(dir.Path(), 2));
  EXPECT_EQ(ReadFileBytes(dir.File("bookmark.RED")), FlagBytes({1, 1, 1}));

  // A flags file shorter than the records loses only what it holds.
  ASSERT_TRUE(dir.Write("bookmark.RED", FlagBytes({0, 1})));
  // The records are now 1, 3 and 4 with flags for the first two only; the flag of block 1 goes and
  // that of block 3 moves to the front.
  ASSERT_TRUE(RemoveBookmark(dir.Path(), 1));
  EXPECT_EQ(ReadFileBytes(dir.File("bookmark.RED")), FlagBytes({1}));
  EXPECT_EQ(ReadFileBytes(dir.File("Bookmark.NDX")), Record(3, 0) + Record(4, 0));
}

TEST(BookmarkSet, AnswersAsTheFileDoesAndFollowsItsChanges) {
  TempDir dir;
  for (std::int32_t block : {30, 10, 20, 10}) ASSERT_TRUE(AddBookmark(dir.Path(), {block, 0}));
  BookmarkSet set;
  EXPECT_TRUE(set.Refresh(dir.Path()));
  // The range takes in the three marked blocks, one of them stored twice, and the unmarked numbers
  // around them.
  for (std::int32_t block = 0; block < 40; ++block) {
    EXPECT_EQ(set.Contains(block), IsBookmarked(dir.Path(), block)) << block;
  }
  EXPECT_FALSE(set.Refresh(dir.Path()));  // unchanged

  ASSERT_TRUE(RemoveBookmark(dir.Path(), 10));
  ASSERT_TRUE(AddBookmark(dir.Path(), {35, 0}));
  EXPECT_TRUE(set.Refresh(dir.Path()));
  EXPECT_FALSE(set.Contains(10));
  EXPECT_TRUE(set.Contains(35));
  EXPECT_TRUE(set.Contains(30));

  // A deleted file counts as a change too, and the refresh must empty the set.
  ASSERT_TRUE(DeleteFile(dir.File("Bookmark.NDX")));
  EXPECT_TRUE(set.Refresh(dir.Path()));
  EXPECT_FALSE(set.Contains(30));
}

}  // namespace
}  // namespace tavro
