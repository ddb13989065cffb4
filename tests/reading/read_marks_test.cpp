#include "reader/reading/read_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/reading/flag_bytes.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::FlagBytes;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

ControlInfo Conferences(const std::vector<std::uint16_t>& numbers) {
  ControlInfo control;
  control.bbsId = "TESTBBS";
  for (std::uint16_t number : numbers) {
    ConferenceEntry entry;
    entry.number = number;
    std::snprintf(entry.name, sizeof entry.name, "Conf %u", static_cast<unsigned>(number));
    control.conferences.push_back(entry);
  }
  control.conferenceCount = static_cast<std::uint16_t>(numbers.size());
  return control;
}

std::uint16_t SlotValue(const std::string& bytes, std::size_t slot) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[slot * 2]) |
                                    static_cast<unsigned char>(bytes[slot * 2 + 1]) << 8);
}

Index IndexOf(std::size_t count) {
  Index index(count + 1);
  for (std::size_t i = 0; i < count; ++i) index[i].block = static_cast<std::int32_t>(1 + 2 * i);
  index[count].block = -1;
  return index;
}

void OpenView(ReadingState& state, const std::string& directory, const ControlInfo& control,
              ConferenceSelector selector, std::size_t messages) {
  state.directory = directory;
  state.control = control;
  state.selector = selector;
  state.index = IndexOf(messages);
}

TEST(ReadMarkSlots, EachViewHasItsSlotInFilesOfCountPlusThree) {
  TempDir dir;
  const ControlInfo control = Conferences({0, 5, 7});
  const struct {
    ConferenceSelector selector;
    std::size_t slot;
  } cases[] = {{kBookmarksSelector, 0},
               {kRepliesSelector, 1},
               {kPersonalSelector, 2},
               {0, 3},
               {5, 4},
               {7, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SlotOf(control, c.selector), c.slot) << c.selector;
    EXPECT_EQ(WriteReadCount(dir.Path(), control, c.selector, 100 + c.selector), 1);
    EXPECT_EQ(WriteLastRead(dir.Path(), control, c.selector, 200 + c.selector), 1);
  }
  const std::string counts = ReadFileBytes(dir.File("AmtRead.Dat"));
  const std::string last = ReadFileBytes(dir.File("LastRead.Dat"));
  ASSERT_EQ(counts.size(), 12u);
  ASSERT_EQ(last.size(), 12u);
  for (const auto& c : cases) {
    EXPECT_EQ(SlotValue(counts, c.slot), 100 + c.selector) << c.selector;
    EXPECT_EQ(SlotValue(last, c.slot), 200 + c.selector) << c.selector;
    EXPECT_EQ(ReadReadCount(dir.Path(), control, c.selector), 100 + c.selector);
    EXPECT_EQ(ReadLastRead(dir.Path(), control, c.selector), 200 + c.selector);
  }
  EXPECT_EQ(ReadReadCountTable(dir.Path(), control),
            (std::vector<std::uint16_t>{97, 98, 99, 100, 105, 107}));

  // A conference the packet does not list has no slot.
  EXPECT_FALSE(SlotOf(control, 6));
  EXPECT_EQ(WriteLastRead(dir.Path(), control, 6, 1), 0);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, 6), kNoSlotValue);
  EXPECT_EQ(ReadFileBytes(dir.File("LastRead.Dat")), last);
}

TEST(ReadMarkSlots, MissingFilesAreCreatedZeroed) {
  TempDir dir;
  const ControlInfo control = Conferences({0, 5, 7});
  EXPECT_EQ(ReadLastRead(dir.Path(), control, 5), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("LastRead.Dat")), std::string(12, '\0'));
  EXPECT_EQ(ReadReadCountTable(dir.Path(), control), std::vector<std::uint16_t>(6, 0));
  EXPECT_EQ(ReadFileBytes(dir.File("AmtRead.Dat")), std::string(12, '\0'));
}

TEST(ReadMarkSlots, ShortOrDamagedFilesReadAsZero) {
  TempDir dir;
  const ControlInfo control = Conferences({0, 5, 7});
  // One slot and a stray byte.
  ASSERT_TRUE(dir.Write("LastRead.Dat", std::string("\x04\x00\x09", 3)));
  EXPECT_EQ(ReadLastRead(dir.Path(), control, kBookmarksSelector), 4);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, kRepliesSelector), 0);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, 7), 0);
  EXPECT_EQ(ReadLastReadTable(dir.Path(), control), (std::vector<std::uint16_t>{4, 0, 0, 0, 0, 0}));
  // Writing a slot past the end of a short file extends it; the stray
  // byte's slot still holds nothing.
  EXPECT_EQ(WriteLastRead(dir.Path(), control, 7, 3), 1);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, 7), 3);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, kBookmarksSelector), 4);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, kRepliesSelector), 0);
}

TEST(ReadMarkSlots, AFileThatCannotBeMadeGivesTheFailureValues) {
  TempDir dir;
  const std::string missing = dir.File("no-such-directory");
  const ControlInfo control = Conferences({0});
  EXPECT_EQ(WriteLastRead(missing, control, 0, 1), 0);
  EXPECT_EQ(WriteReadCount(missing, control, 0, 1), 0);
  EXPECT_EQ(ReadLastRead(missing, control, 0), kNoSlotValue);
  EXPECT_EQ(ReadReadCount(missing, control, 0), kNoSlotValue);
  EXPECT_FALSE(ReadLastReadTable(missing, control));
  EXPECT_FALSE(ReadReadCountTable(missing, control));
}

TEST(ReadFlagsFile, IsNamedByTheConferencePositionNotItsNumber) {
  const ControlInfo control = Conferences({0, 4, 12});
  EXPECT_EQ(ReadFlagsFileName(control, 12), "003.RED");
  EXPECT_EQ(ReadFlagsFileName(control, 0), "001.RED");
  EXPECT_EQ(ReadFlagsFileName(control, kPersonalSelector), "personal.RED");
  EXPECT_EQ(ReadFlagsFileName(control, kRepliesSelector), "replies.RED");
  EXPECT_EQ(ReadFlagsFileName(control, kBookmarksSelector), "bookmark.RED");
  EXPECT_EQ(ReadFlagsFileName(control, 99), "");

  TempDir dir;
  ReadingState state;
  OpenView(state, dir.Path(), control, 12, 3);
  ASSERT_TRUE(LoadReadFlags(state));
  EXPECT_EQ(ReadFileBytes(dir.File("003.RED")), std::string(6, '\0'));
  MarkRead(state.readFlags, 1, 1);
  EXPECT_EQ(SaveReadFlags(state), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("003.RED")), FlagBytes({0, 1, 0}));
  EXPECT_FALSE(FileExists(dir.File("012.RED")));
}

TEST(ReadFlagsFile, ShortFilesLeaveUnreadAndLongOnesAreCutOnSave) {
  TempDir dir;
  const ControlInfo control = Conferences({0});
  ReadingState state;
  OpenView(state, dir.Path(), control, 0, 4);

  ASSERT_TRUE(dir.Write("001.RED", FlagBytes({1, 0}) + "\x01"));  // two flags and a stray byte
  ASSERT_TRUE(LoadReadFlags(state));
  EXPECT_EQ(state.readFlags, (std::vector<std::uint16_t>{1, 0, 0, 0}));

  ASSERT_TRUE(dir.Write("001.RED", FlagBytes({1, 1, 0, 1, 1, 1})));
  ASSERT_TRUE(LoadReadFlags(state));
  EXPECT_EQ(state.readFlags, (std::vector<std::uint16_t>{1, 1, 0, 1}));
  EXPECT_EQ(SaveReadFlags(state), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("001.RED")), FlagBytes({1, 1, 0, 1}));

  EXPECT_EQ(IsRead(state.readFlags, 3), 1);
  EXPECT_EQ(IsRead(state.readFlags, 4), 0);  // past the view
  MarkRead(state.readFlags, 9, 1);
  EXPECT_EQ(state.readFlags.size(), 4u);
}

TEST(ReadFlagsFile, CountsFollowTheView) {
  TempDir dir;
  const ControlInfo control = Conferences({0});
  // Bookmarks: the records of Bookmark.NDX (12 bytes hold 2), whatever the index says.
  ASSERT_TRUE(dir.Write("Bookmark.NDX", std::string(12, '\x01')));
  ReadingState bookmarks;
  OpenView(bookmarks, dir.Path(), control, kBookmarksSelector, 5);
  ASSERT_TRUE(LoadReadFlags(bookmarks));
  EXPECT_EQ(bookmarks.readFlags.size(), 2u);
  EXPECT_EQ(ReadFileBytes(dir.File("bookmark.RED")), std::string(4, '\0'));

  // Replies: the headers the loader read.
  ReadingState replies;
  OpenView(replies, dir.Path(), control, kRepliesSelector, 5);
  replies.headerCount = 3;
  replies.headersReady.Post();
  ASSERT_TRUE(LoadReadFlags(replies));
  EXPECT_EQ(replies.readFlags.size(), 3u);
}

TEST(ReadFlagsFile, SavingKeepsEveryLoadedFlagWhenNoHeadersCameIn) {
  TempDir dir;
  const ControlInfo control = Conferences({0});
  ASSERT_TRUE(dir.Write("001.RED", FlagBytes({1, 1, 1})));
  ReadingState state;
  OpenView(state, dir.Path(), control, 0, 3);
  state.headerCount = 0;  // Messages.Dat was missing, or the view was over the limit
  ASSERT_TRUE(LoadReadFlags(state));
  EXPECT_EQ(SaveReadFlags(state), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("001.RED")), FlagBytes({1, 1, 1}));
}

TEST(DisplayedMessage, MarksReadAndRecordsPositionAndCount) {
  TempDir dir;
  const ControlInfo control = Conferences({0, 5, 7});
  ReadingState state;
  OpenView(state, dir.Path(), control, 5, 4);
  ASSERT_TRUE(LoadReadFlags(state));

  state.position = 2;
  EXPECT_EQ(RecordDisplayedMessage(state, 3), 1);
  state.position = 0;
  EXPECT_EQ(RecordDisplayedMessage(state, 1), 2);
  EXPECT_EQ(RecordDisplayedMessage(state, 1), 2);  // shown again: nothing changes
  EXPECT_EQ(state.readFlags, (std::vector<std::uint16_t>{0, 1, 0, 1}));
  EXPECT_EQ(ReadReadCount(dir.Path(), control, 5), 2);
  EXPECT_EQ(ReadLastRead(dir.Path(), control, 5), 1);
  EXPECT_EQ(SlotValue(ReadFileBytes(dir.File("AmtRead.Dat")), 4), 2);
}

TEST(DisplayedMessage, MarkedUnreadAgainLowersTheCount) {
  TempDir dir;
  const ControlInfo control = Conferences({0, 5});
  ReadingState state;
  OpenView(state, dir.Path(), control, 5, 3);
  ASSERT_TRUE(LoadReadFlags(state));
  RecordDisplayedMessage(state, 0);
  RecordDisplayedMessage(state, 2);
  EXPECT_EQ(RecordUnread(state, 2), 1);
  EXPECT_EQ(state.readFlags, (std::vector<std::uint16_t>{1, 0, 0}));
  EXPECT_EQ(ReadReadCount(dir.Path(), control, 5), 1);
  EXPECT_EQ(RecordUnread(state, 3), std::nullopt);  // beyond the view
  EXPECT_EQ(ReadReadCount(dir.Path(), control, 5), 1);
}

TEST(DisplayedMessage, NextUnreadFollowsTheDisplayOrder) {
  ReadingState state;
  state.index = IndexOf(5);
  state.readFlags = {1, 0, 1, 0, 1};
  state.order = {4, 3, 2, 1, 0};               // the display order runs backwards
  EXPECT_EQ(NextUnreadPosition(state, 0), 1);  // position 1 holds message 3
  EXPECT_EQ(NextUnreadPosition(state, 1), 3);
  EXPECT_EQ(NextUnreadPosition(state, 3), std::nullopt);
  EXPECT_EQ(NextUnreadPosition(state, 4), std::nullopt);
}

TEST(DisplayedMessage, TheRepliesViewOnlyKeepsItsFlags) {
  TempDir dir;
  const ControlInfo control = Conferences({0});
  ReadingState state;
  OpenView(state, dir.Path(), control, kRepliesSelector, 2);
  state.headerCount = 2;
  state.headersReady.Post();
  ASSERT_TRUE(LoadReadFlags(state));
  state.position = 1;
  EXPECT_FALSE(RecordDisplayedMessage(state, 1));
  EXPECT_FALSE(RecordUnread(state, 1));  // no mark shown, none to take back
  EXPECT_EQ(SaveReadFlags(state), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("replies.RED")), FlagBytes({0, 1}));
  EXPECT_FALSE(FileExists(dir.File("LastRead.Dat")));
  EXPECT_FALSE(FileExists(dir.File("AmtRead.Dat")));
}

TEST(StartPosition, ResumesAtTheRecordedMessage) {
  TempDir dir;
  const ControlInfo control = Conferences({0});
  ReadingState state;
  OpenView(state, dir.Path(), control, 0, 5);
  const struct {
    std::uint16_t recorded;
    std::uint16_t start;
  } cases[] = {{4, 3}, {5, 4}, {0, 0}, {6, 0}, {kNoSlotValue, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(WriteLastRead(dir.Path(), control, 0, c.recorded), 1);
    EXPECT_EQ(StartPosition(state), c.start) << c.recorded;
  }
  // Resolving names ignores case, as packets were made on systems that did.
  ASSERT_TRUE(DeleteFile(dir.File("LastRead.Dat")));
  ASSERT_TRUE(dir.Write("LASTREAD.DAT", FlagBytes({0, 0, 0, 2})));
  EXPECT_EQ(StartPosition(state), 1);
}

}  // namespace
}  // namespace tavro
