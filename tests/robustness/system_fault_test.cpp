// Failures from the system at every call that changes stored files: for
// each operation that writes, and each fault, the Nth such call fails for
// every N the operation reaches (some faults with a second one lasting
// while the first is undone). The operation must report its failure with
// the first fault's reason and leave the files as they were, or, where it
// works round the fault, report success and leave them as it does without
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/addressbook/address_book_file.h"
#include "reader/addressbook/address_book_store.h"
#include "reader/compose/finish_reply.h"
#include "reader/compose/message_copy.h"
#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/read_state_files.h"
#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/packing/reply_recovery.h"
#include "reader/platform/fault_injection.h"
#include "reader/platform/file_system.h"
#include "reader/reading/bookmarks.h"
#include "reader/settings/profile_store.h"
#include "reader/settings/program_options.h"
#include "reader/settings/settings_io.h"
#include "tests/robustness/reply_home.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using Files = std::map<std::string, std::string>;

constexpr const char* kBbs = ReplyHome::kBbsId;

struct Site {
  const char* name;
  std::function<void(const ReplyHome&)> prepare;  // the files the operation starts from
  std::function<bool(const ReplyHome&)> run;      // true when it reports success
  // A failure reported comes with errno telling the caller why.
  bool tellsWhy = true;
  // What a failure leaves when undoing it fails too, the next start puts
  // right. A copy file is the user's own text: part of a text that cannot
  // be cut back stays there.
  bool putRightAtStart = true;
};

struct Fault {
  const char* name;
  FaultPlan plan;                                  // nth is counted up by the test
  std::optional<FaultPlan> second = std::nullopt;  // armed beside it as it is
};

// The files with the date and time of every stored reply's header blanked:
// a finished reply carries the minute it was stored in.
Files Dateless(Files files) {
  for (auto& [path, bytes] : files) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".MSG") != 0) continue;
    for (std::size_t at = kBlockSize; at + kBlockSize <= bytes.size();) {
      bytes.replace(at + header::kDate, header::kDateWidth, header::kDateWidth, '-');
      bytes.replace(at + header::kTime, header::kTimeWidth, header::kTimeWidth, '-');
      const int blocks =
          std::atoi(bytes.substr(at + header::kBlocks, header::kBlocksWidth).c_str());
      at += static_cast<std::size_t>(std::max(blocks, 1)) * kBlockSize;
    }
  }
  return files;
}

// The paths whose entries differ, with their sizes: "path (wanted -> found)".
std::string Changes(const Files& wanted, const Files& found) {
  std::string out;
  const auto size = [](const Files& files, const std::string& path) {
    const auto entry = files.find(path);
    return entry == files.end() ? std::string("none") : std::to_string(entry->second.size());
  };
  std::map<std::string, bool> paths;
  for (const auto& entry : wanted) paths[entry.first];
  for (const auto& entry : found) paths[entry.first];
  for (const auto& [path, unused] : paths) {
    const auto a = wanted.find(path), b = found.find(path);
    if (a != wanted.end() && b != found.end() && a->second == b->second) continue;
    out += " " + path + " (" + size(wanted, path) + " -> " + size(found, path) + ")";
  }
  return out;
}

std::string Text(std::size_t length) { return std::string(length, 'r') + "\n"; }

void StoreReplies(const ReplyHome& home, int count) {
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(home.Append("Reply " + std::to_string(i), Text(300 + 2000 * i)));
  }
}

ControlInfo Control() {
  const auto control = ReadControlFile(kBbs);
  return control ? *control : ControlInfo();
}

std::string Path(const char* name) { return std::string(kBbs) + "/" + name; }

std::string ProfilePath() { return "tavro.ini"; }

// Two records of the address book layout before this one: name, address
// and notes in the first 999 bytes.
void WriteOlderAddressBook() {
  std::string older(2 * kAddressRecordSize, '\0');
  std::memcpy(&older[0], "OLD FRIEND", 10);
  std::memcpy(&older[25], "1:234/5", 7);
  std::memcpy(&older[kAddressRecordSize], "ANOTHER", 7);
  ASSERT_TRUE(testsupport::WriteFileBytes(kAddressBookFileName, older));
}

std::string AddressBook(const ReplyHome& home) { return home.Path() + "/" + kAddressBookFileName; }

void WriteAddressBook(const ReplyHome& home) {
  ASSERT_NE(OpenAddressBook(home.Path() + "/tavro").state, AddressBookState::CreateFailed);
  AddressBookStore store(AddressBook(home));
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    ASSERT_EQ(store.Add(MakeAddressRecord(name, name, "1:2/3", "")).result, AddressWrite::Written);
  }
  ASSERT_EQ(store.Delete(kAddressRecordSize, MakeAddressRecord("TWO", "TWO", "1:2/3", "")),
            AddressWrite::Written);
}

// A session of the editor over the temporary file "tvrreply.001" in the
// home, answering a message of conference 3; a re-edit replaces the stored
// reply at `replaced`.
EditSession Session(const ReplyHome& home, std::optional<std::uint16_t> replaced) {
  EditSession session;
  session.directory = kBbs;
  session.control = Control();
  session.control.userName = "TEST USER";
  session.header = ReplyHome::ReplyHeader("Edited");
  session.temporaryFile = home.Path() + "/tvrreply.001";
  if (replaced) {
    const auto index = ReadIndex(kBbs, kRepliesSelector);
    MessageHeader stored;
    if (index && ReadReplyBlock(kBbs, *index, *replaced, stored, kBbs) == 128) {
      session.replaces = stored;
    }
  }
  return session;
}

void WriteEditedText(const ReplyHome& home) {
  ASSERT_TRUE(testsupport::WriteFileBytes(home.Path() + "/tvrreply.001", "The new text.\n"));
}

bool Finish(const ReplyHome& home, std::optional<std::uint16_t> replaced) {
  ProgramOptions options = DefaultProgramOptions();
  options.preferences.useCutline = false;
  return FinishReply(Session(home, replaced), "", options) == FinishResult::kStored;
}

bool AddressBookOpened(const ReplyHome& home) {
  const AddressBookState state = OpenAddressBook(home.Path() + "/tavro").state;
  return state == AddressBookState::Created || state == AddressBookState::Converted ||
         state == AddressBookState::Ready;
}

const std::vector<Site>& Sites() {
  static const std::vector<Site> sites = {
      {"store the first reply", [](const ReplyHome&) {},
       [](const ReplyHome& h) { return h.Append("New", Text(4000)); }},
      {"store a reply beside two", [](const ReplyHome& h) { StoreReplies(h, 2); },
       [](const ReplyHome& h) { return h.Append("New", Text(4000)); }},
      {"re-address a reply", [](const ReplyHome& h) { StoreReplies(h, 3); },
       [](const ReplyHome& h) { return h.Readdress(1, "Readdressed"); }},
      {"delete one reply of three", [](const ReplyHome& h) { StoreReplies(h, 3); },
       [](const ReplyHome& h) { return h.Delete(1); }},
      {"delete the only reply", [](const ReplyHome& h) { StoreReplies(h, 1); },
       [](const ReplyHome& h) { return h.Delete(0); }},
      {"pack into a new packet", [](const ReplyHome& h) { StoreReplies(h, 2); },
       [](const ReplyHome& h) { return h.Pack(true); }, false},
      {"pack merging the old packet",
       [](const ReplyHome& h) {
         StoreReplies(h, 1);
         ASSERT_TRUE(h.Pack(true));
         StoreReplies(h, 2);
       },
       [](const ReplyHome& h) { return h.Pack(true); }, false},
      {"pack replacing the old packet",
       [](const ReplyHome& h) {
         StoreReplies(h, 1);
         ASSERT_TRUE(h.Pack(true));
         StoreReplies(h, 1);
       },
       [](const ReplyHome& h) { return h.Pack(false); }, false},
      {"record the last-read position",
       [](const ReplyHome&) { ASSERT_EQ(WriteLastRead(kBbs, Control(), 0, 4), 1); },
       [](const ReplyHome&) { return WriteLastRead(kBbs, Control(), 0, 9) == 1; }},
      {"record the first last-read position", [](const ReplyHome&) {},
       [](const ReplyHome&) { return WriteLastRead(kBbs, Control(), 0, 9) == 1; }},
      {"read the read count of a new BBS", [](const ReplyHome&) {},
       [](const ReplyHome&) { return ReadReadCount(kBbs, Control(), 0) != kNoSlotValue; }},
      {"save the read flags",
       [](const ReplyHome&) {
         ASSERT_TRUE(WriteFlagsFile(Path("001.RED"), {1, 0, 1}));
       },
       [](const ReplyHome&) {
         return WriteFlagsFile(Path("001.RED"), {1, 1, 1, 0});
       }},
      {"load the read flags of a new view", [](const ReplyHome&) {},
       [](const ReplyHome&) {
         std::vector<std::uint16_t> flags(5);
         return ReadFlagsFile(Path("001.RED"), flags);
       }},
      {"add the first bookmark", [](const ReplyHome&) {},
       [](const ReplyHome&) {
         return AddBookmark(kBbs, {17, 0});
       }},
      {"add a bookmark",
       [](const ReplyHome&) {
         ASSERT_TRUE(AddBookmark(kBbs, {3, 0}));
         ASSERT_TRUE(AddBookmark(kBbs, {9, 0}));
       },
       [](const ReplyHome&) {
         return AddBookmark(kBbs, {17, 0});
       }},
      {"remove a bookmark",
       [](const ReplyHome&) {
         for (const std::int32_t block : {3, 9, 17}) ASSERT_TRUE(AddBookmark(kBbs, {block, 0}));
         ASSERT_TRUE(WriteFlagsFile(Path("bookmark.RED"), {1, 0, 1}));
       },
       [](const ReplyHome&) { return RemoveBookmark(kBbs, 9); }},
      {"save the settings",
       [](const ReplyHome&) {
         ProfileFile store(ProfilePath());
         ASSERT_TRUE(SaveProgramOptions(store));
         Options().zipCommand = "zip -j -9";
       },
       [](const ReplyHome&) {
         ProfileFile store(ProfilePath());
         return SaveProgramOptions(store);
       }},
      {"save the settings for the first time", [](const ReplyHome&) {},
       [](const ReplyHome&) {
         ProfileFile store(ProfilePath());
         return SaveProgramOptions(store);
       }},
      {"make the profile", [](const ReplyHome&) {},
       [](const ReplyHome&) {
         ProfileFile store(ProfilePath());
         Profile profile;
         return profile.Open(store);
       }},
      {"make the address book", [](const ReplyHome&) {}, AddressBookOpened, false},
      {"convert an older address book", [](const ReplyHome&) { WriteOlderAddressBook(); },
       AddressBookOpened, false},
      {"finish a reply", WriteEditedText,
       [](const ReplyHome& h) { return Finish(h, std::nullopt); }},
      {"finish a reply beside two",
       [](const ReplyHome& h) {
         StoreReplies(h, 2);
         WriteEditedText(h);
       },
       [](const ReplyHome& h) { return Finish(h, std::nullopt); }},
      {"edit the only reply again",
       [](const ReplyHome& h) {
         StoreReplies(h, 1);
         WriteEditedText(h);
       },
       [](const ReplyHome& h) { return Finish(h, 0); }},
      {"edit one reply of three again",
       [](const ReplyHome& h) {
         StoreReplies(h, 3);
         WriteEditedText(h);
       },
       [](const ReplyHome& h) { return Finish(h, 1); }},
      {"add an address", WriteAddressBook,
       [](const ReplyHome& h) {
         AddressBookStore store(AddressBook(h));
         return store.Add(MakeAddressRecord("NEW", "NEW", "1:2/4", "")).result ==
                AddressWrite::Written;
       }},
      {"add an address at the end",
       [](const ReplyHome& h) {
         WriteAddressBook(h);
         AddressBookStore store(AddressBook(h));
         ASSERT_EQ(store.Add(MakeAddressRecord("TWO", "TWO", "1:2/3", "")).result,
                   AddressWrite::Written);
       },
       [](const ReplyHome& h) {
         AddressBookStore store(AddressBook(h));
         return store.Add(MakeAddressRecord("NEW", "NEW", "1:2/4", "")).result ==
                AddressWrite::Written;
       }},
      {"change an address", WriteAddressBook,
       [](const ReplyHome& h) {
         AddressBookStore store(AddressBook(h));
         return store.Change(
                    2 * kAddressRecordSize, MakeAddressRecord("THREE", "THREE", "1:2/3", ""),
                    MakeAddressRecord("THREE", "THREE", "1:2/9", "moved")) == AddressWrite::Written;
       }},
      {"delete an address", WriteAddressBook,
       [](const ReplyHome& h) {
         AddressBookStore store(AddressBook(h));
         return store.Delete(0, MakeAddressRecord("ONE", "ONE", "1:2/3", "")) ==
                AddressWrite::Written;
       }},
      {"tag a file",
       [](const ReplyHome&) { ASSERT_TRUE(testsupport::WriteFileBytes(Path("tagged"), "x")); },
       [](const ReplyHome&) {
         errno = SetTag(Path("tagged"), kTagType, 0, "Tagged file");
         return errno == 0;
       }},
      {"append to a copy file",
       [](const ReplyHome&) {
         ASSERT_TRUE(testsupport::WriteFileBytes("copies.txt", "Copied before.\n"));
       },
       [](const ReplyHome&) { return WriteCopyFile("copies.txt", "Copied now.\n", true); }, true,
       false},
  };
  return sites;
}

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"write EIO", {SystemCall::Write, 0, EIO, false}},
      {"write ENOSPC", {SystemCall::Write, 0, ENOSPC, true}},
      {"rename EIO", {SystemCall::Rename, 0, EIO, false}},
      {"rename EACCES", {SystemCall::Rename, 0, EACCES, false}},
      {"fsync EIO", {SystemCall::Sync, 0, EIO, false}},
      {"fsync ENOSPC", {SystemCall::Sync, 0, ENOSPC, false}},
      {"spawn EAGAIN", {SystemCall::Spawn, 0, EAGAIN, false}},
      {"spawn ENOMEM", {SystemCall::Spawn, 0, ENOMEM, false}},
      {"setxattr EIO", {SystemCall::SetAttribute, 0, EIO, false}},
      {"setxattr ENOSPC", {SystemCall::SetAttribute, 0, ENOSPC, false}},
      {"create EACCES", {SystemCall::Create, 0, EACCES, false}},
      {"create ENOSPC", {SystemCall::Create, 0, ENOSPC, false}},
      {"ftruncate EIO", {SystemCall::Truncate, 0, EIO, false}},
      // A failure, and the undoing of it failing as well.
      {"ENOSPC, no ftruncate",
       {SystemCall::Write, 0, ENOSPC, true},
       FaultPlan{SystemCall::Truncate, 1, EIO, true}},
      {"fsync EIO, no ftruncate",
       {SystemCall::Sync, 0, EIO, false},
       FaultPlan{SystemCall::Truncate, 1, EIO, true}},
      {"write EIO, no rename",
       {SystemCall::Write, 0, EIO, false},
       FaultPlan{SystemCall::Rename, 1, EIO, true}},
  };
  return faults;
}

// What one site did under one fault: the calls it made of that kind, and
// the first call whose failure it did not hold against.
struct Cell {
  int calls = 0;
  int brokenAt = 0;
};

std::string Show(const Cell& cell) {
  if (cell.calls == 0) return "-";
  if (cell.brokenAt > 0) return "FAILS at " + std::to_string(cell.brokenAt);
  return "holds x" + std::to_string(cell.calls);
}

TEST(SystemFaultTest, EveryFailedCallIsReportedAndLeavesTheFilesAsTheyWere) {
  const auto& sites = Sites();
  const auto& faults = Faults();
  std::vector<std::vector<Cell>> table(sites.size(), std::vector<Cell>(faults.size()));
  for (std::size_t s = 0; s < sites.size(); ++s) {
    const Site& site = sites[s];
    Files reference;
    {
      ReplyHome home;
      site.prepare(home);
      ASSERT_TRUE(site.run(home)) << site.name;
      reference = Dateless(home.Files());
    }
    for (std::size_t f = 0; f < faults.size(); ++f) {
      Cell& cell = table[s][f];
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(site.name) + ", " + faults[f].name + " at call " +
                     std::to_string(nth));
        ReplyHome home;
        site.prepare(home);
        const Files before = Dateless(home.Files());
        FaultPlan plan = faults[f].plan;
        plan.nth = nth;
        if (faults[f].second) {
          ArmFault(plan, *faults[f].second);
        } else {
          ArmFault(plan);
        }
        errno = 0;
        const bool reported = site.run(home);
        const int told = errno;
        const int injected = InjectedFaults(0);
        const bool undoingFailed = InjectedFaults(1) > 0;
        DisarmFault();
        Files after = Dateless(home.Files());
        if (injected == 0) {
          EXPECT_TRUE(reported);
          EXPECT_EQ(after, reference);
          break;
        }
        cell.calls = nth;
        // What a failure leaves when undoing it fails too, the next start
        // puts right.
        const bool putRight = !reported && undoingFailed && after != before;
        if (putRight) {
          RecoverStoredReplies(ReplyHome::kOutbound);
          if (FileExists(kAddressBookFileName)) OpenAddressBook(home.Path() + "/tavro");
          after = Dateless(home.Files());
        }
        const Files& wanted = reported ? reference : before;
        bool holds = after == wanted || (putRight && !site.putRightAtStart);
        EXPECT_TRUE(holds) << (reported ? "reported success:" : "reported failure:")
                           << Changes(wanted, after);
        if (!reported && site.tellsWhy) {
          EXPECT_EQ(told, plan.error) << std::strerror(told);
          holds = holds && told == plan.error;
        }
        if (!holds && cell.brokenAt == 0) cell.brokenAt = nth;
      }
    }
  }

  // A write fault with ENOSPC is a full disk: it stays full.
  std::printf("%-36s", "call site");
  for (const Fault& fault : faults) std::printf(" | %-15s", fault.name);
  std::printf("\n");
  for (std::size_t s = 0; s < sites.size(); ++s) {
    std::printf("%-36s", sites[s].name);
    for (const Cell& cell : table[s]) std::printf(" | %-15s", Show(cell).c_str());
    std::printf("\n");
  }
}

// When a write fails and taking it back fails too, what the caller is told
// follows what every reader now finds: a whole record or text in the file
// counts as stored (a retry would store it twice), part of one never does;
// then the next start cuts the part away and a retry stores it once.
TEST(SystemFaultTest, WhatCannotBeTakenBackIsStoredWholeOnceOrNotAtAll) {
  const AddressRecord added = MakeAddressRecord("NEW", "NEW", "1:2/4", "");
  const std::string record = IndexRecord({7, 0});
  // How often the item is in the store, whole and where a reader looks.
  const auto count = [](const std::string& bytes, const std::string& item, std::size_t step) {
    int found = 0;
    for (std::size_t at = 0; at + item.size() <= bytes.size(); at += step) {
      found += bytes.compare(at, item.size(), item) == 0;
    }
    return found;
  };
  const struct Store {
    const char* name;
    std::function<void(const ReplyHome&)> prepare;
    std::function<bool(const ReplyHome&)> store;
    std::function<int(const ReplyHome&)> copies;
  } stores[] = {
      {"an index record",
       [](const ReplyHome&) { ASSERT_TRUE(AppendIndexRecord(Path("Bookmark.NDX"), {3, 0})); },
       [](const ReplyHome&) { return AppendIndexRecord(Path("Bookmark.NDX"), {7, 0}); },
       [&](const ReplyHome&) {
         return count(testsupport::ReadFileBytes(Path("Bookmark.NDX")), record, record.size());
       }},
      {"an address",
       [](const ReplyHome& h) {
         ASSERT_NE(OpenAddressBook(h.Path() + "/tavro").state, AddressBookState::CreateFailed);
         AddressBookStore store(AddressBook(h));
         ASSERT_EQ(store.Add(MakeAddressRecord("ONE", "ONE", "1:2/3", "")).result,
                   AddressWrite::Written);
       },
       [&](const ReplyHome& h) {
         AddressBookStore store(AddressBook(h));
         return store.Add(added).result == AddressWrite::Written;
       },
       [&](const ReplyHome& h) {
         return count(testsupport::ReadFileBytes(AddressBook(h)),
                      std::string(reinterpret_cast<const char*>(&added), sizeof added),
                      kAddressRecordSize);
       }},
      {"a copied text",
       [](const ReplyHome&) {
         ASSERT_TRUE(testsupport::WriteFileBytes("copies.txt", "Copied before.\n"));
       },
       [](const ReplyHome&) { return WriteCopyFile("copies.txt", "Copied now.\n", true); },
       [&](const ReplyHome&) {
         return count(testsupport::ReadFileBytes("copies.txt"), "Copied now.\n", 1);
       }},
  };
  const struct Fault {
    const char* name;
    FaultPlan plan;
    bool whole;  // the record or text is in the file whole
  } faults[] = {
      {"fsync EIO", {SystemCall::Sync, 1, EIO, false}, true},
      {"ENOSPC part way", {SystemCall::Write, 1, ENOSPC, true}, false},
  };
  for (const Store& store : stores) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(store.name) + ", " + fault.name + ", no ftruncate");
      ReplyHome home;
      store.prepare(home);
      ArmFault(fault.plan, FaultPlan{SystemCall::Truncate, 1, EIO, true});
      const bool told = store.store(home);
      const bool undoingFailed = InjectedFaults(1) > 0;
      DisarmFault();
      EXPECT_TRUE(undoingFailed);
      EXPECT_EQ(told, fault.whole);
      EXPECT_EQ(store.copies(home), fault.whole ? 1 : 0);
      if (told) continue;
      RecoverStoredReplies(ReplyHome::kOutbound);
      OpenAddressBook(home.Path() + "/tavro");
      EXPECT_TRUE(store.store(home));
      EXPECT_EQ(store.copies(home), 1);
    }
  }
}

// The seam as the table relies on it: the Nth call of the kind fails,
// once or from then on, and a full disk keeps what fits.
TEST(SystemFaultTest, TheSeamFailsTheNthCallAndAFullDiskKeepsWhatFits) {
  testsupport::TempDir dir;
  const std::string path = dir.File("file");
  ASSERT_TRUE(testsupport::WriteFileBytes(path, "0123456789"));
  File file = File::Open(path, OpenMode::Update);
  ASSERT_TRUE(file);

  ArmFault({SystemCall::Write, 2, EIO, false});
  EXPECT_TRUE(file.WriteAt(0, "a", 1));
  errno = 0;
  EXPECT_FALSE(file.WriteAt(1, "b", 1));
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(file.WriteAt(2, "c", 1));
  EXPECT_TRUE(file.Sync());  // another kind of call
  EXPECT_EQ(InjectedFaults(), 1);

  ArmFault({SystemCall::Write, 1, ENOSPC, true});
  EXPECT_FALSE(file.WriteAt(8, "wxyzWXYZ", 8));  // 2 bytes in place, half of the 6 added
  EXPECT_EQ(testsupport::ReadFileBytes(path), "a1c34567wxyzW");
  EXPECT_TRUE(file.WriteAt(0, "ABC", 3));  // in place
  EXPECT_FALSE(file.WriteAt(13, "!", 1));
  DisarmFault();
  EXPECT_TRUE(file.WriteAt(13, "!", 1));
  EXPECT_EQ(testsupport::ReadFileBytes(path), "ABC34567wxyzW!");
}

}  // namespace
}  // namespace tavro
