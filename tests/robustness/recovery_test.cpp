// What the reader's start finds of its stored replies after a crash: each
// state a cut-off operation leaves, put right, and files no operation of
// the reader leaves, left alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reader/addressbook/address_book_file.h"
#include "reader/files/tags.h"
#include "reader/packing/reply_recovery.h"
#include "reader/platform/extended_attributes.h"
#include "reader/platform/fault_injection.h"
#include "tests/robustness/reply_home.h"
#include "tests/support/run_program.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using Files = std::map<std::string, std::string>;

const std::string kReply = std::string(ReplyHome::kBbsId) + "/" + ReplyHome::kBbsId + ".MSG";
const std::string kIndex = std::string(ReplyHome::kBbsId) + "/Replies.NDX";
const std::string kWork = std::string(ReplyHome::kBbsId) + "/TVRWork.$$$";
const std::string kFreshPacket = std::string(ReplyHome::kOutbound) + "/ROBUST.RE$";

std::string Record(std::uint32_t block) {
  std::string record;
  for (int shift = 0; shift < 32; shift += 8) record += static_cast<char>(block >> shift & 0xFF);
  return record + '\xFE';
}

void Append(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(path) + bytes));
}

// The home holds three stored replies before each case (one for the
// deletion of the only reply); `stored` is the files of the three,
// `oneDeleted` those after the second of them was deleted.
struct Case {
  const char* state;
  std::function<void(const Files& stored, const Files& oneDeleted)> crash;
  std::vector<ReplyFinding> found;
  enum { AsBefore, OneDeleted, Nothing, AsLeft } after;
};

TEST(RecoveryTest, WhatACutOffOperationLeftIsPutRightAndNothingElseIsTouched) {
  const auto only = [](const std::string& name, const Files& files) {
    ASSERT_TRUE(WriteFileBytes(name, files.at(name)));
  };
  const std::vector<Case> cases = {
      {"deletion: the new pair written beside the old",
       [&](const Files&, const Files& deleted) {
         ASSERT_TRUE(WriteFileBytes(kReply + ".new", deleted.at(kReply)));
         ASSERT_TRUE(WriteFileBytes(kIndex + ".new", deleted.at(kIndex)));
       },
       {ReplyFinding::DeletionUndone},
       Case::AsBefore},
      {"deletion: the old reply file aside",
       [&](const Files&, const Files& deleted) {
         fs::rename(kReply, kReply + ".old");
         ASSERT_TRUE(WriteFileBytes(kReply + ".new", deleted.at(kReply)));
         ASSERT_TRUE(WriteFileBytes(kIndex + ".new", deleted.at(kIndex)));
       },
       {ReplyFinding::DeletionUndone},
       Case::AsBefore},
      {"deletion: the new reply file in place, the new index not yet",
       [&](const Files&, const Files& deleted) {
         fs::rename(kReply, kReply + ".old");
         only(kReply, deleted);
         ASSERT_TRUE(WriteFileBytes(kIndex + ".new", deleted.at(kIndex)));
       },
       {ReplyFinding::DeletionUndone},
       Case::AsBefore},
      {"deletion: both new files in place, the old reply file still aside",
       [&](const Files&, const Files& deleted) {
         fs::rename(kReply, kReply + ".old");
         only(kReply, deleted);
         only(kIndex, deleted);
       },
       {ReplyFinding::DeletionFinished},
       Case::OneDeleted},
      {"deletion of the only reply: its index aside",
       [&](const Files&, const Files&) { fs::rename(kIndex, kIndex + ".old"); },
       {ReplyFinding::DeletionUndone},
       Case::AsBefore},
      {"deletion of the only reply: the reply file gone, its index aside",
       [&](const Files&, const Files&) {
         fs::rename(kIndex, kIndex + ".old");
         fs::remove(kReply);
       },
       {ReplyFinding::DeletionFinished},
       Case::Nothing},
      {"append: blocks without their record",
       [&](const Files&, const Files&) { Append(kReply, std::string(3 * 128 + 40, 'x')); },
       {ReplyFinding::AppendUndone},
       Case::AsBefore},
      {"first append: the file made, nothing written",
       [&](const Files&, const Files&) {
         fs::remove(kIndex);
         ASSERT_TRUE(WriteFileBytes(kReply, ""));
       },
       {ReplyFinding::AppendUndone},
       Case::Nothing},
      {"first append: the id block and part of the reply",
       [&](const Files& stored, const Files&) {
         fs::remove(kIndex);
         ASSERT_TRUE(WriteFileBytes(kReply, stored.at(kReply).substr(0, 4096)));
       },
       {ReplyFinding::AppendUndone},
       Case::Nothing},
      {"a torn index record",
       [&](const Files&, const Files&) { Append(kIndex, "\x07\x00\x00"); },
       {ReplyFinding::TornIndexRecord},
       Case::AsBefore},
      {"records past the end of the reply file",
       [&](const Files& stored, const Files&) {
         const auto blocks = static_cast<std::uint32_t>(stored.at(kReply).size() / 128);
         Append(kIndex, Record(blocks) + Record(blocks + 3));
       },
       {ReplyFinding::MissingReplies},
       Case::AsBefore},
      // No operation of the reader leaves these.
      {"an index without its reply file",
       [&](const Files&, const Files&) { fs::remove(kReply); },
       {},
       Case::AsLeft},
      {"a reply file of another program, without an index",
       [&](const Files&, const Files&) {
         fs::remove(kIndex);
         ASSERT_TRUE(WriteFileBytes(kReply, "reply text"));
       },
       {},
       Case::AsLeft},
      {"more past the last reply than an append writes",
       [&](const Files&, const Files&) { Append(kReply, std::string(513 * 128, 'x')); },
       {},
       Case::AsLeft},
      {"records out of file order",
       [&](const Files& stored, const Files&) {
         const std::string index = stored.at(kIndex);
         ASSERT_TRUE(
             WriteFileBytes(kIndex, index.substr(5, 5) + index.substr(0, 5) + index.substr(10)));
       },
       {},
       Case::AsLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ReplyHome home;
    ASSERT_TRUE(home.Append("One", "first\n"));
    ASSERT_TRUE(home.Append("Two", std::string(5000, 'b')));
    ASSERT_TRUE(home.Append("Three", "third\n"));
    const Files stored = home.Files();
    const std::string saved = home.Scratch("saved");
    ASSERT_TRUE(CopyEntries(home.Path(), saved));
    ASSERT_TRUE(home.Delete(1));
    const Files oneDeleted = home.Files();
    RemoveEntries(home.Path());
    ASSERT_TRUE(CopyEntries(saved, home.Path()));
    if (std::string(c.state).find("only reply") != std::string::npos) {
      ASSERT_TRUE(home.Delete(1));
      ASSERT_TRUE(home.Delete(0));
    }
    const Files before = home.Files();
    c.crash(stored, oneDeleted);
    const Files left = home.Files();

    const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
    if (c.found.empty()) {
      EXPECT_TRUE(recoveries.empty());
    } else {
      ASSERT_EQ(recoveries.size(), 1u);
      EXPECT_EQ(recoveries[0].bbsId, ReplyHome::kBbsId);
      EXPECT_EQ(recoveries[0].packing, PackingFinding::None);
      EXPECT_EQ(recoveries[0].replies, c.found);
    }
    const Files files = home.Files();
    switch (c.after) {
      case Case::AsBefore:
        EXPECT_EQ(files, before);
        break;
      case Case::OneDeleted:
        EXPECT_EQ(files, oneDeleted);
        break;
      case Case::Nothing:
        EXPECT_EQ(files, (Files{{"ROBUST/", ""},
                                {"ROBUST/CONTROL.DAT", stored.at("ROBUST/CONTROL.DAT")},
                                {"outbound/", ""}}));
        break;
      case Case::AsLeft:
        EXPECT_EQ(files, left);
        break;
    }
    EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty());  // nothing more to do
  }
}

// A packing cut off before the mark that its packet holds the replies is
// undone; one cut off after it is finished.
TEST(RecoveryTest, ACutOffPackingIsUndoneOrFinishedByItsMark) {
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    ReplyHome home;
    ASSERT_TRUE(home.Append("One", "first\n"));
    ASSERT_TRUE(home.Append("Two", "second\n"));
    const Files stored = home.Files();
    const std::string replies = ReadFileBytes(kReply);
    ASSERT_TRUE(fs::create_directories(kWork + "/docs/old"));  // as an old packet may bring
    fs::copy_file(kReply, kWork + "/ROBUST.MSG");
    ASSERT_EQ(
        testsupport::RunProgram({"zip", "-q", "-j", "-m", kFreshPacket, kWork + "/ROBUST.MSG"}), 0);
    if (marked) {
      fs::rename(kIndex, kWork + "/Replies.NDX");
      // Until the start has finished it, packing again would lose the index.
      const Files left = home.Files();
      EXPECT_FALSE(home.Pack(true));
      EXPECT_EQ(home.Files(), left);
    }

    const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].packing, marked ? PackingFinding::Finished : PackingFinding::Undone);
    EXPECT_TRUE(recoveries[0].replies.empty());
    const Files files = home.Files();
    if (marked) {
      EXPECT_EQ(files, (Files{{"ROBUST/", ""},
                              {"ROBUST/CONTROL.DAT", stored.at("ROBUST/CONTROL.DAT")},
                              {"outbound/", ""},
                              {"outbound/ROBUST.REP", "zip of ROBUST.MSG\n" + replies}}));
    } else {
      EXPECT_EQ(files, stored);
    }
  }
}

// A start that cannot finish a packing leaves the session to store new
// replies beside the packed ones; the next start's finishing takes out the
// packed replies only. Packed replies both small (which the first start's
// repair may take for a first append cut off) and past what one append
// writes.
TEST(RecoveryTest, RepliesStoredWhileAPackingWaitsToBeFinishedSurviveItsFinish) {
  struct Session {
    const char* stores;
    std::function<void(const ReplyHome&)> run;
  };
  const std::vector<Session> sessions = {
      {"nothing", [](const ReplyHome&) {}},
      {"one reply", [](const ReplyHome& home) { EXPECT_TRUE(home.Append("Three", "third\n")); }},
      {"two replies, then deletes the first and readdresses the other",
       [](const ReplyHome& home) {
         EXPECT_TRUE(home.Append("Three", "third\n"));
         EXPECT_TRUE(home.Append("Four", "fourth\n"));
         EXPECT_TRUE(home.Delete(0));
         EXPECT_TRUE(home.Readdress(0, "Vier"));
       }},
  };
  for (const bool big : {false, true}) {
    for (const Session& session : sessions) {
      SCOPED_TRACE(std::string(big ? "big" : "small") + " packed replies; the session stores " +
                   session.stores);
      Files stored;  // what a BBS without the packed replies holds after the session
      {
        ReplyHome fresh;
        session.run(fresh);
        for (const auto& [path, bytes] : fresh.Files()) {
          if (path == kReply || path == kIndex) stored[path] = bytes;
        }
      }
      ReplyHome home;
      ASSERT_TRUE(home.Append("One", big ? std::string(40000, 'a') + "\n" : "first\n"));
      ASSERT_TRUE(home.Append("Two", big ? std::string(40000, 'b') + "\n" : "second\n"));
      const std::string packed = ReadFileBytes(kReply);
      ASSERT_TRUE(fs::create_directories(kWork));
      fs::copy_file(kReply, kWork + "/ROBUST.MSG");
      ASSERT_EQ(
          testsupport::RunProgram({"zip", "-q", "-j", "-m", kFreshPacket, kWork + "/ROBUST.MSG"}),
          0);
      fs::rename(kIndex, kWork + "/Replies.NDX");

      ArmFault({SystemCall::Rename, 1, EACCES, true});  // the packet cannot take its place
      const auto first = RecoverStoredReplies(ReplyHome::kOutbound);
      DisarmFault();
      ASSERT_EQ(first.size(), 1u);
      ASSERT_EQ(first[0].packing, PackingFinding::Unfinished);

      session.run(home);
      const auto second = RecoverStoredReplies(ReplyHome::kOutbound);
      ASSERT_EQ(second.size(), 1u);
      EXPECT_EQ(second[0].packing, PackingFinding::Finished);
      Files expected = stored;
      expected["ROBUST/"] = "";
      expected["outbound/"] = "";
      expected["outbound/ROBUST.REP"] = "zip of ROBUST.MSG\n" + packed;
      Files files = home.Files();
      files.erase("ROBUST/CONTROL.DAT");
      EXPECT_EQ(files, expected);
      EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty());  // nothing more to do
    }
  }
}

TEST(RecoveryTest, EveryBbsDirectoryIsCheckedAndTheReportNamesWhatWasFound) {
  ReplyHome home;
  ASSERT_TRUE(home.Append("One", "first\n"));
  // A second BBS with a torn index, a directory without Control.Dat and the
  // reader's work directory beside them.
  ASSERT_TRUE(fs::create_directory("SECOND"));
  fs::copy_file("ROBUST/CONTROL.DAT", "SECOND/CONTROL.DAT");
  std::string control = ReadFileBytes("SECOND/CONTROL.DAT");
  control.replace(control.find("ROBUST"), 6, "SECOND");
  ASSERT_TRUE(WriteFileBytes("SECOND/CONTROL.DAT", control));
  fs::copy_file(kReply, "SECOND/SECOND.MSG");
  ASSERT_TRUE(WriteFileBytes("SECOND/Replies.NDX", ReadFileBytes(kIndex) + "\x01"));
  ASSERT_TRUE(fs::create_directory("NOTABBS"));
  ASSERT_TRUE(WriteFileBytes("NOTABBS/Replies.NDX", "\x01"));
  ASSERT_TRUE(fs::create_directory("TVRWork.$$$"));
  fs::copy("SECOND", "TVRWork.$$$", fs::copy_options::recursive);

  const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].directory, "SECOND");
  EXPECT_EQ(recoveries[0].replies, std::vector<ReplyFinding>{ReplyFinding::TornIndexRecord});
  EXPECT_EQ(RecoveryReport(recoveries),
            "Stored replies of SECOND:\n"
            "  Replies.NDX ended in part of a record, which has been cut away.\n");
  EXPECT_EQ(ReadFileBytes("NOTABBS/Replies.NDX"), "\x01");
  EXPECT_EQ(RecoveryReport({}), "");
}

// Files of fixed records that a write cut short (a full disk, and cutting
// back failing as well) leaves with part of a record at their end: the
// start cuts the part away and keeps every whole record.
TEST(RecoveryTest, ThePartOfARecordThatEndsAFileOfRecordsIsCutAway) {
  ReplyHome home;
  const std::string bookmarks = std::string(ReplyHome::kBbsId) + "/Bookmark.NDX";
  ASSERT_TRUE(WriteFileBytes(bookmarks, Record(3) + Record(9) + "\x11\x00"));
  const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].bookmarks, RecordTail::Cut);
  EXPECT_TRUE(recoveries[0].replies.empty());
  EXPECT_EQ(ReadFileBytes(bookmarks), Record(3) + Record(9));
  EXPECT_EQ(RecoveryReport(recoveries),
            "Bookmarks of ROBUST:\n"
            "  Bookmark.NDX ended in part of a record, which has been cut away.\n");
  EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty());

  const std::string program = home.Path() + "/tavro";
  ASSERT_EQ(OpenAddressBook(program).state, AddressBookState::Created);
  const std::string book = AddressBookPath(program);
  const AddressRecord friendly = MakeAddressRecord("FRIEND", "A Friend", "1:2/3", "");
  const std::string whole(reinterpret_cast<const char*>(&friendly), sizeof friendly);
  ASSERT_TRUE(WriteFileBytes(book, whole + whole.substr(0, 300)));
  ASSERT_TRUE(SetTag(book, kTagType, 0, kAddressBookType) == 0);
  EXPECT_EQ(OpenAddressBook(program).state, AddressBookState::Ready);
  EXPECT_EQ(ReadFileBytes(book), whole);
}

// A packet begun where no packing is under way (an archiver that outlived
// the reader wrote it) is no packet: the start removes it, with the tag a
// side file keeps for it.
TEST(RecoveryTest, APacketBegunOutsideAPackingIsRemovedWithItsTags) {
  ReplyHome home;
  ASSERT_TRUE(home.Append("One", "first\n"));
  const Files stored = home.Files();
  ASSERT_TRUE(WriteFileBytes(kFreshPacket, "PK\x03\x04 half"));
  ASSERT_EQ(SetTag(kFreshPacket, kTagReplySummary, 0, "summary", TagStore::SideFile), 0);
  const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].packing, PackingFinding::Undone);
  EXPECT_EQ(home.Files(), stored);
  EXPECT_FALSE(fs::exists(std::string(ReplyHome::kOutbound) + "/" + kTagSideFile));
  EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty());
}

}  // namespace
}  // namespace tavro
