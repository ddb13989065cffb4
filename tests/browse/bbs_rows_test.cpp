/*
 * Checks the data behind the BBS list and the conference list without opening a window. A test
 * writes packets and 5-byte index records into a temporary directory, loads them as BBS entries,
 * and builds conference rows or a reply snapshot from those entries. The fixture makes that
 * directory current first, because the scan takes no path and the other calls are given bare
 * directory names. Entries have to outlive a snapshot made from them, since it holds pointers into
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

#include "reader/browse/bbs_list_rows.h"
#include "reader/browse/conference_rows.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/reading_state.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ControlSpec;
using testsupport::MessageSpec;
using testsupport::PacketBuilder;

// A temporary directory made current for the BBS scan.
class BrowseHome : public ::testing::Test {
 protected:
  // The old directory is saved before the change, since it cannot be found out afterwards. A
  // failed assertion here makes the test body be skipped, so no test scans the wrong directory.
  void SetUp() override {
    saved_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(home_.Path().c_str()), 0);
  }
  // Runs before home_ is destroyed, so the process has left the temporary directory by the time it
  // is removed.
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

  // An assertion that fails in here leaves only this helper. The test is marked as failed, but its
  // body carries on after the call.
  void WriteBbs(const std::string& directory, const PacketBuilder& packet) const {
    ASSERT_FALSE(home_.MakeDirectory(directory).empty());
    ASSERT_TRUE(packet.WriteDirectory(home_.File(directory)));
  }
  // The name is derived from the id, so DEMO would be called "DEMO board", and the seconds are
  // there to show that a row's time leaves them out.
  static PacketBuilder Bbs(const std::string& id) {
    ControlSpec control;
    control.bbsId = id;
    control.bbsName = id + " board";
    control.packetTime = "21:07:33";
    return PacketBuilder(control);
  }
  // n 5-byte records, enough for CountIndex.
  void WriteRecords(const std::string& directory, const std::string& file, int n) const {
    // The count depends on the file size alone, so zero bytes will do: n = 3 writes 15 bytes.
    ASSERT_TRUE(home_.Write(directory + "/" + file, std::string(std::size_t(n) * 5, '\0')));
  }

  testsupport::TempDir home_;
  std::string saved_;
};

TEST_F(BrowseHome, ScanListsBbsDirectoriesInIdOrderIgnoringCase) {
  // The directories are created out of order, so the sorted result has to come from the scan
  // itself.
  WriteBbs("ZETA", Bbs("zeta"));
  WriteBbs("ALPHA", Bbs("Alpha"));
  WriteBbs("MIDDLE", Bbs("MIDDLE"));
  // It has a valid control file and a name in lower case, so the scan has to recognise the work
  // directory by name, whatever its case.
  WriteBbs("tvrwork.$$$", Bbs("WORK"));                 // the reader's work directory
  ASSERT_FALSE(home_.MakeDirectory("NOCTRL").empty());  // no Control.Dat
  ASSERT_TRUE(home_.Write("FILE", "not a directory"));

  const auto rows = ScanBbsDirectories();
  // Six names were created, and three have to drop out: the work directory, the one without a
  // control file and the plain file. The size is asserted because the lines below index into the
  // rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->directory, "ALPHA");
  EXPECT_EQ(rows[1]->control.bbsId, "MIDDLE");
  EXPECT_EQ(rows[2]->directory, "ZETA");
  EXPECT_EQ(rows[0]->control.bbsName, "Alpha board");
  EXPECT_EQ(BbsRowTime(rows[0]->control), "21:07");
  // A packet without a door file still makes a row, and its door stays empty.
  EXPECT_FALSE(rows[0]->door);
}

TEST_F(BrowseHome, DoorFileIsKeptWhenPresent) {
  PacketBuilder packet = Bbs("DOORED");
  packet.Door({"DOOR = TestDoor", "VERSION = 1.0", "SYSTEM = Some BBS 2.0"});
  WriteBbs("DOORED", packet);
  const auto entry = LoadBbsEntry("DOORED");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->door);
  EXPECT_EQ(entry->door->system, "Some BBS 2.0");
  // A directory that does not exist gives an empty result instead of an entry with default values.
  EXPECT_FALSE(LoadBbsEntry("MISSING"));
}

TEST(DeleteQuestion, CountsTheRepliesInWords) {
  // The replies decide the middle of the sentence: 0 leaves the clause out, 1 takes the singular
  // and 2 the plural. Deleting messages only adds a second line and changes nothing in the first.
  const struct {
    std::uint16_t replies;
    bool messagesOnly;
    const char* text;
  } cases[] = {
      {0, false, "Are you sure that you want to delete all messages for DEMO1?"},
      {1, false,
       "Are you sure that you want to delete all messages plus 1 unpacked reply for DEMO1?"},
      {2, false,
       "Are you sure that you want to delete all messages plus 2 unpacked replies for DEMO1?"},
      {0, true,
       "Are you sure that you want to delete all messages for DEMO1?\n(You will still be able to "
       "enter messages for this BBS.)"},
      {1, true,
       "Are you sure that you want to delete all messages plus 1 unpacked reply for DEMO1?\n(You "
       "will still be able to enter messages for this BBS.)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeleteQuestion("DEMO1", c.replies, c.messagesOnly), c.text) << c.replies;
  }
}

TEST_F(BrowseHome, SnapshotPointsAtTheRowsAndCountsReplies) {
  WriteBbs("ONE", Bbs("ONE"));
  WriteBbs("TWO", Bbs("TWO"));
  WriteRecords("TWO", "Replies.NDX", 3);
  // Has to stay alive as long as the snapshot below, which points at the directory and control
  // data inside these entries.
  const auto rows = ScanBbsDirectories();
  const BbsSnapshot snapshot = MakeBbsSnapshot({rows[0].get(), rows[1].get()});
  ASSERT_EQ(snapshot.size(), 2u);
  // The addresses are compared, because equal texts would also pass if the snapshot had made
  // copies.
  EXPECT_EQ(snapshot[0].directory, &rows[0]->directory);
  EXPECT_EQ(snapshot[0].control, &rows[0]->control);
  EXPECT_EQ(snapshot[0].replyCount, 0);
  EXPECT_EQ(snapshot[1].replyCount, 3);
  // The count for a single entry has to agree with the one in the snapshot: 15 bytes are 3
  // replies.
  EXPECT_EQ(StoredReplyCount(*rows[1]), 3);
}

TEST(ReadPercent, FollowsTheViewKind) {
  // Shares are rounded down: 7 of 9 is 77.8 and shows as 77%, 1 of 3 shows as 33%. A total of 0
  // gives 0% without dividing, and the replies view shows no share at all.
  const struct {
    ConferenceSelector selector;
    std::uint32_t read, total;
    const char* text;
  } cases[] = {
      {0, 7, 9, "77%"},
      {0, 0, 0, "0%"},
      {0, 9, 9, "100%"},
      {0, 65535, 1, "100%"},  // a stale read count never shows more than all
      {kPersonalSelector, 1, 3, "33%"},
      {kRepliesSelector, 0, 4, ""},
      {kBookmarksSelector, 2, 2, "100%"},
      {kBookmarksSelector, 0, 0, "0%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadPercent(c.selector, c.read, c.total), c.text) << c.selector << " " << c.read;
  }
}

class ConferenceRowsTest : public BrowseHome {
 protected:
  // Conferences 0, 5 and 7; 9 messages in 0, none in 5, 2 in 7, one personal.
  void SetUp() override {
    // The base class has to change into the temporary directory first, since LoadBbsEntry and
    // WriteReadCount below work with the relative name ROWS.
    BrowseHome::SetUp();
    ControlSpec control;
    control.bbsId = "ROWS";
    control.conferences = {{0, "Main Board"}, {5, "Empty"}, {7, "Long Name!"}};
    PacketBuilder packet(control);
    for (int i = 0; i < 9; ++i) {
      MessageSpec message;
      // Only the first of the nine messages is personal, so the personal view has a total of 1
      // while conference 0 still counts all 9.
      message.personal = i == 0;
      packet.Add(message);
    }
    for (int i = 0; i < 2; ++i) {
      MessageSpec message;
      message.conference = 7;
      packet.Add(message);
    }
    WriteBbs("ROWS", packet);
    // The two reader indexes get different sizes, 2 and 4 records, so a mix-up between them would
    // show in the totals.
    WriteRecords("ROWS", "Bookmark.NDX", 2);
    WriteRecords("ROWS", "Replies.NDX", 4);
    entry_ = LoadBbsEntry("ROWS");
    ASSERT_TRUE(entry_);
    // Conference 7 gets no read count, so its row has to show 0 of 2.
    WriteReadCount("ROWS", entry_->control, 0, 7);
    WriteReadCount("ROWS", entry_->control, kPersonalSelector, 1);
    WriteReadCount("ROWS", entry_->control, kRepliesSelector, 3);  // never shown
  }
  std::unique_ptr<BbsEntry> entry_;
};

TEST_F(ConferenceRowsTest, RowsCarryTotalsReadCountsAndShares) {
  // Records what the callback is told while the rows are built, to be compared with the finished
  // rows.
  std::vector<std::pair<ConferenceSelector, std::string>> reported;
  const ConferenceRows built = BuildConferenceRows(
      "ROWS", entry_->control, false, [&](ConferenceSelector selector, const std::string& name) {
        reported.emplace_back(selector, name);
      });
  struct Row {
    ConferenceSelector selector;
    const char* name;
    std::uint32_t read, total;
    const char* percent;
  };
  // The three pseudo-conferences come first and the real ones follow, with their number in front
  // of the name. Bookmarks count as fully read, 2 of 2, although no read count was written for
  // them.
  const Row expected[] = {
      {kBookmarksSelector, "Bookmarks", 2, 2, "100%"},
      {kRepliesSelector, "Replies", 0, 4, ""},
      {kPersonalSelector, "Personal Msgs", 1, 1, "100%"},
      {0, "0 Main Board", 7, 9, "77%"},
      {5, "5 Empty", 0, 0, "0%"},
      {7, "7 Long Name!", 0, 2, "0%"},
  };
  // Both sizes are asserted before the loop, because it uses one index for all three lists.
  ASSERT_EQ(built.rows.size(), std::size(expected));
  ASSERT_EQ(reported.size(), std::size(expected));
  for (std::size_t i = 0; i < built.rows.size(); ++i) {
    const ConferenceRow& row = *built.rows[i];
    EXPECT_EQ(row.selector, expected[i].selector) << i;
    EXPECT_EQ(row.name, expected[i].name) << i;
    EXPECT_EQ(row.read, expected[i].read) << i;
    EXPECT_EQ(row.total, expected[i].total) << i;
    EXPECT_EQ(row.percent, expected[i].percent) << i;
    EXPECT_EQ(reported[i].first, expected[i].selector) << i;
  }
  EXPECT_TRUE(built.anyWithMessages);
  // Both slot files exist afterwards, with conferenceCount + 3 slots.
  EXPECT_EQ(std::filesystem::file_size("ROWS/LastRead.Dat"), 12u);
}

TEST_F(ConferenceRowsTest, ShowOnlyActiveLeavesEmptyConferencesOut) {
  const ConferenceRows built = BuildConferenceRows("ROWS", entry_->control, true, nullptr);
  // The three pseudo-conferences stay whatever they hold. Of the real ones, 0 and 7 have messages
  // and 5 is left out.
  ASSERT_EQ(built.rows.size(), 5u);
  EXPECT_EQ(built.rows[3]->name, "0 Main Board");
  EXPECT_EQ(built.rows[4]->name, "7 Long Name!");
  // The read count is that of the conference's own slot, not of its row.
  EXPECT_EQ(built.rows[3]->read, 7u);
  EXPECT_EQ(built.rows[4]->read, 0u);
}

TEST_F(BrowseHome, AllEmptyConferencesLeaveOnlyThePseudoConferences) {
  ControlSpec control;
  control.bbsId = "EMPTY";
  control.conferences = {{0, "Main Board"}, {1, "Other"}};
  WriteBbs("EMPTY", PacketBuilder(control));
  const auto entry = LoadBbsEntry("EMPTY");
  ASSERT_TRUE(entry);
  const ConferenceRows built = BuildConferenceRows("EMPTY", entry->control, true, nullptr);
  ASSERT_EQ(built.rows.size(), 3u);
  // Tells the caller that no real conference has messages, even though the three rows are not an
  // empty list.
  EXPECT_FALSE(built.anyWithMessages);
  // Without the filter both empty conferences come back: 3 + 2 = 5 rows.
  EXPECT_EQ(BuildConferenceRows("EMPTY", entry->control, false, nullptr).rows.size(), 5u);
}

TEST_F(BrowseHome, APacketWithoutIndexFilesListsAndReadsEveryConference) {
  ControlSpec control;
  control.bbsId = "NOINDEX";
  // Conference 300 does not fit in one byte, so a number cut to 8 bits would turn up as 44.
  control.conferences = {{0, "Main Board"}, {3, "Three"}, {9, "Empty"}, {300, "Far"}};
  PacketBuilder packet(control);
  const struct {
    std::uint16_t conference;
    const char* subject;
    bool toUser;
  } messages[] = {
      {0, "Zero 1", false}, {300, "Far 1", false}, {3, "Three 1", false},
      {0, "Zero 2", true},  {300, "Far 2", false}, {300, "Far 3", true},
  };
  // Filled while the packet is built, so each view's subjects are listed in packet order. A
  // message to the user is entered twice, under its conference and under the personal view.
  std::map<ConferenceSelector, std::vector<std::string>> expected;
  for (const auto& m : messages) {
    MessageSpec message;
    message.conference = m.conference;
    message.subject = m.subject;
    message.text = std::string(m.subject) + " text\n";
    // The message becomes personal through its addressee; the personal flag is not set here.
    if (m.toUser) message.to = control.userName;
    packet.Add(message);
    expected[m.conference].push_back(m.subject);
    if (m.toUser) expected[kPersonalSelector].push_back(m.subject);
  }
  // Without index files, the totals and the message positions have to be worked out from the
  // messages themselves.
  packet.IndexFiles(false);
  WriteBbs("NOINDEX", packet);
  const auto entry = LoadBbsEntry("NOINDEX");
  ASSERT_TRUE(entry);

  const ConferenceRows built = BuildConferenceRows("NOINDEX", entry->control, true, nullptr);
  std::vector<std::pair<std::string, std::uint32_t>> listed;
  for (const auto& row : built.rows) listed.emplace_back(row->name, row->total);
  // Conference 9 is missing because only active ones were asked for, while Bookmarks and Replies
  // stay with 0. The personal total of 2 comes from "Zero 2" and "Far 3".
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::uint32_t>>{{"Bookmarks", 0},
                                                                        {"Replies", 0},
                                                                        {"Personal Msgs", 2},
                                                                        {"0 Main Board", 2},
                                                                        {"3 Three", 1},
                                                                        {"300 Far", 3}}));

  // Each view with messages reads them as its reading window does.
  for (const auto& row : built.rows) {
    // Views without messages have nothing to load or read.
    if (row->total == 0) continue;
    SCOPED_TRACE(row->name);
    ReadingState state;
    state.directory = "NOINDEX";
    state.control = entry->control;
    state.selector = row->selector;
    const auto index = ReadViewIndex(state.directory, row->selector);
    ASSERT_TRUE(index);
    state.index = *index;
    ASSERT_TRUE(StartHeaderLoad(state));
    // The header load has to be finished before the index is counted and the messages are read
    // through it.
    state.headersReady.Wait();
    ASSERT_EQ(IndexCount(state.index), row->total);
    std::vector<std::string> subjects;
    for (std::uint16_t i = 0; i < row->total; ++i) {
      MessageHeader h;
      const auto text = ReadMessage(state.directory, &state.index, i, h);
      ASSERT_TRUE(text);
      subjects.push_back(HeaderField(h, header::kSubject, header::kNameWidth));
      // QWK messages fill whole 128-byte blocks, so the text comes back padded with blanks, which
      // are cut here. "Far 1 text" and its line end are 11 characters: the last one that is not a
      // blank is at 10, so 11 are kept.
      EXPECT_EQ(text->substr(0, text->find_last_not_of(' ') + 1), subjects.back() + " text\n");
    }
    // Compares the order as well as the contents, so a message filed under the wrong view or read
    // twice would fail here.
    EXPECT_EQ(subjects, expected[row->selector]);
  }
}

TEST(RecountRow, CountsTheReaderIndexesAgainAndKeepsTheOtherTotals) {
  testsupport::TempDir dir;
  ASSERT_TRUE(dir.Write("Bookmark.NDX", std::string(10, '\0')));
  ASSERT_TRUE(dir.Write("Replies.NDX", std::string(15, '\0')));
  const struct {
    ConferenceSelector selector;
    std::uint32_t recounted;
  } cases[] = {{kBookmarksSelector, 2}, {kRepliesSelector, 3}, {kPersonalSelector, 7}, {4, 7}};
  for (const auto& c : cases) {
    ConferenceRow row;
    row.selector = c.selector;
    // 7 differs from both file counts, so the result shows whether the index was counted again, 10
    // / 5 = 2 and 15 / 5 = 3, or the old total was kept.
    row.total = 7;
    EXPECT_EQ(RecountRow(dir.Path(), row), c.recounted) << c.selector;
  }
}

TEST(SetRowRead, RecountsTheShare) {
  ConferenceRow row;
  row.selector = 3;
  row.total = 10;
  // The third argument is what the share is measured against and does not replace the row's total:
  // 5 of 20 gives 25% while the total stays 10.
  SetRowRead(row, 5, 20);
  EXPECT_EQ(row.read, 5u);
  EXPECT_EQ(row.total, 10u);
  EXPECT_EQ(row.percent, "25%");
  ConferenceRow bookmarks;
  bookmarks.selector = kBookmarksSelector;
  // For bookmarks the given read count of 1 is ignored: all 3 count as read, which makes 100%.
  SetRowRead(bookmarks, 1, 3);
  EXPECT_EQ(bookmarks.read, 3u);
  EXPECT_EQ(bookmarks.percent, "100%");
}

}  // namespace
}  // namespace tavro
