/*
 * Checks how replies are appended, read, rewritten and deleted in a pair of files: the reply file,
 * which starts with a block holding the BBS id, and Replies.NDX, whose five-byte records say at
 * which block each header lies. Most tests fill a temporary directory through AppendReply,
 * sometimes damage the files, run one operation and then compare whole files byte by byte or read
 * the replies back through the index. The two files must agree at all times, so an operation
 * either changes both or leaves both as they were. The last tests cover ids longer than eight
 * characters and the staging of a reply file together with an older one.
 */
#include "reader/files/reply_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

constexpr const char* kBbsId = "TESTBBS";
constexpr const char* kReplyName = "TESTBBS.MSG";
constexpr const char* kIndexName = "Replies.NDX";

// Starts from blanks, the padding of the text fields. The block count stays blank because
// AppendReply fills it in; a test that writes such a header itself must set the count first.
MessageHeader ReplyHeader(const std::string& subject) {
  MessageHeader h;
  std::memset(h.bytes, ' ', sizeof h.bytes);
  // Copies without a closing zero and without a check of the width, so a subject must fit its 25
  // characters or it runs over the fields behind it.
  const auto put = [&h](std::size_t offset, const std::string& text) {
    std::memcpy(h.bytes + offset, text.data(), text.size());
  };
  put(header::kNumber, "3");
  put(header::kDate, "01-11-26");
  put(header::kTime, "12:00");
  put(header::kTo, "ALL");
  put(header::kFrom, "TEST USER");
  put(header::kSubject, subject);
  h.bytes[header::kActive] = 0xE1;
  h.bytes[header::kConference] = 3;
  h.bytes[header::kConference + 1] = 0;
  return h;
}

// Builds the expected record by hand instead of through the code under test: the block in four
// bytes, lowest first, then FE. Record(3) is 03 00 00 00 FE.
std::string Record(std::uint32_t block) {
  std::string r;
  for (int shift = 0; shift < 32; shift += 8) r += static_cast<char>((block >> shift) & 0xFF);
  return r + '\xFE';
}

// Texts of 1, 3 and 2 blocks.
const std::vector<std::string>& SampleTexts() {
  // Without its carriage return the second text has 301 bytes and needs three blocks; the third
  // has 193 with its added line end and needs two. With a header each, the three replies start at
  // blocks 1, 3 and 7, and the file is 10 blocks long.
  static const std::vector<std::string> texts = {
      "First reply\n",
      std::string(150, 'a') + "\r\n" + std::string(149, 'b') + "\n",
      "Third reply\n" + std::string(180, 'c'),
  };
  return texts;
}

// One temporary directory with its reply file and index, removed together with the object. Two
// objects never share files, so a test can compare a changed pair with a fresh one.
class Replies {
 public:
  Replies() { EXPECT_FALSE(dir_.Path().empty()); }
  const std::string& Dir() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  int Append(const std::string& text, const std::string& subject = "Re: test") {
    MessageHeader h = ReplyHeader(subject);
    return AppendReply(Dir(), h, text, kBbsId);
  }
  // Call it on an empty directory with a count of at most 3, the number of sample texts; the block
  // numbers used in the tests hold only then.
  void AppendSamples(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(Append(SampleTexts()[i], "Subject " + std::to_string(i)), 1);
    }
  }
  std::string ReplyBytes() const { return ReadFileBytes(File(kReplyName)); }
  std::string IndexBytes() const { return ReadFileBytes(File(kIndexName)); }
  std::string MakeIndexDirectory() const { return dir_.MakeDirectory(kIndexName); }
  bool HasReplyFile() const { return std::filesystem::exists(File(kReplyName)); }
  bool HasIndex() const { return std::filesystem::exists(File(kIndexName)); }
  // File names as spelled on disk, in a set so that the directory's order does not matter.
  // Comparing it before and after an operation also reveals a temporary file left behind.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // Each stored reply's subject and text, through the readers the windows use.
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    const auto index = ReadIndex(Dir(), kRepliesSelector);
    if (!index) return out;
    for (std::uint16_t p = 0; p < IndexCount(*index); ++p) {
      MessageHeader h;
      const auto text = ReadReply(Dir(), &*index, p, h, kBbsId);
      std::string subject = HeaderField(h, header::kSubject, header::kNameWidth);
      // The reply reader keeps the padding, so it is cut here. For a subject of blanks alone
      // find_last_not_of gives npos, npos + 1 is 0, and the whole string is erased.
      subject.erase(subject.find_last_not_of(' ') + 1);
      out.push_back(subject + "|" + (text ? *text : std::string("<none>")));
    }
    return out;
  }

 private:
  TempDir dir_;
};

TEST(AppendReplyTest, FirstReplyWritesIdBlockHeaderAndOneIndexRecord) {
  Replies r;
  MessageHeader h = ReplyHeader("Hello");
  ASSERT_EQ(AppendReply(r.Dir(), h, "Hello\nWorld\n", kBbsId), 1);
  // AppendReply writes the count into the caller's header: one header and one text block make 2.
  // The comparison with the stored header further down therefore includes it.
  EXPECT_EQ(HeaderField(h, header::kBlocks, header::kBlocksWidth), "2     ");

  const std::string bytes = r.ReplyBytes();
  // One block for the id, one for the header and one for the text; the 12 bytes of text are
  // followed by 116 blanks.
  ASSERT_EQ(bytes.size(), 3 * kBlockSize);
  EXPECT_EQ(bytes.substr(0, kBlockSize), "TESTBBS" + std::string(121, ' '));
  EXPECT_EQ(std::memcmp(bytes.data() + kBlockSize, h.bytes, kBlockSize), 0);
  EXPECT_EQ(bytes.substr(2 * kBlockSize), "Hello\xE3World\xE3" + std::string(116, ' '));
  EXPECT_EQ(r.IndexBytes(), Record(1));
  EXPECT_EQ(CountIndex(r.Dir(), kRepliesSelector), 1);
}

// Every line ends in 0xE3, the last one too where the text has room for
// it; byte 26, which a door reading in text mode takes for the end of the
// file, is stored as ">".
TEST(AppendReplyTest, TextLosesCarriageReturnsAndFillsWholeBlocks) {
  struct Case {
    const char* name;
    std::string text;
    // Counts the header too. 127 characters and the added line end fill one text block exactly,
    // which gives 2; 128 characters need a 129th byte and so a second text block. 511 stands for a
    // header and 510 text blocks, or 65280 bytes.
    int blocks;
    std::string stored;  // empty: the text with its line ends as 0xE3
  };
  const std::vector<Case> cases = {
      {"line ends, the last one too", "a\r\nb", 2, "a\xE3" "b\xE3"},
      {"a final line end stays one", "a\nb\n", 2, "a\xE3" "b\xE3"},
      {"exactly one block with its line end", std::string(127, 'x'), 2,
       std::string(127, 'x') + "\xE3"},
      {"one byte more", std::string(128, 'x'), 3, std::string(128, 'x') + "\xE3"},
      {"carriage returns do not count", std::string(63, 'x') + "\r\r" + std::string(64, 'y'), 2,
       std::string(63, 'x') + std::string(64, 'y') + "\xE3"},
      {"byte 26 as an arrow a door keeps", "a\x1A" "b\n", 2, "a>b\xE3"},
      {"largest text, without room for the last line end", std::string(kMaxReplyText, 'x'), 511,
       std::string(kMaxReplyText, 'x')},
      {"largest text with carriage returns", std::string(kMaxReplyText, 'x') + "\r\r\r", 511,
       std::string(kMaxReplyText, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replies r;
    // Puts one reply in front, so that the case also shows that appending leaves the earlier bytes
    // alone.
    r.AppendSamples(1);
    const std::string before = r.ReplyBytes();
    MessageHeader h = ReplyHeader("Case");
    ASSERT_EQ(AppendReply(r.Dir(), h, c.text, kBbsId), 1);
    char count[8];
    // The count is left-aligned in six characters and filled up with blanks, for example \"511
    // \".
    std::snprintf(count, sizeof count, "%-6d", c.blocks);
    EXPECT_EQ(HeaderField(h, header::kBlocks, header::kBlocksWidth), count);

    const std::string bytes = r.ReplyBytes();
    ASSERT_EQ(bytes.size(), before.size() + c.blocks * kBlockSize);
    EXPECT_EQ(bytes.substr(0, before.size()), before);
    const std::string text = bytes.substr(before.size() + kBlockSize);
    const std::string& expected = c.stored;
    ASSERT_LE(expected.size(), text.size());
    EXPECT_EQ(text, expected + std::string(text.size() - expected.size(), ' '));
    // The new header starts where the file ended before: after the id, one header and one text
    // block, that is at block 3.
    EXPECT_EQ(r.IndexBytes(), Record(1) + Record(before.size() / kBlockSize));
  }
}

// Refused texts and a full index write nothing: the files stay as they
// were, or absent when there were none.
TEST(AppendReplyTest, RefusedReplyWritesNothing) {
  struct Case {
    const char* name;
    std::string text;
    bool fullIndex;
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"carriage returns only", "\r\r\r", false},
      {"one byte over the limit", std::string(kMaxReplyText + 1, 'x'), false},
      {"index holds 65535 replies", "fits", true},
  };
  for (const Case& c : cases) {
    for (const bool withReplies : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (withReplies ? ", with replies" : ", first reply"));
      Replies r;
      if (withReplies) r.AppendSamples(2);
      if (c.fullIndex) {
        // 65535 records of five bytes, the most that a 16-bit count can express. What the records
        // hold is mere filler; their number has to be enough for the refusal.
        ASSERT_TRUE(WriteFileBytes(r.File(kIndexName), std::string(65535 * 5, '\1')));
      }
      const auto names = r.Names();
      const std::string replyBefore = r.ReplyBytes();
      const std::string indexBefore = r.IndexBytes();
      MessageHeader h = ReplyHeader("Refused");
      EXPECT_EQ(AppendReply(r.Dir(), h, c.text, kBbsId), 0);
      // The same names before and after mean that a refused first reply has not even created an
      // empty reply file or index.
      EXPECT_EQ(r.Names(), names);
      EXPECT_EQ(r.ReplyBytes(), replyBefore);
      EXPECT_EQ(r.IndexBytes(), indexBefore);
    }
  }
}

TEST(AppendReplyTest, UnwritableIndexTakesTheReplyBack) {
  for (const bool withReplies : {false, true}) {
    SCOPED_TRACE(withReplies ? "with replies" : "first reply");
    Replies r;
    if (withReplies) {
      r.AppendSamples(2);
      // Moves the real index away, because the directory made below needs its name.
      std::filesystem::rename(r.File(kIndexName), r.File("saved.ndx"));
    }
    // A directory under the index's name cannot be opened for writing, so the reply's record has
    // nowhere to go.
    ASSERT_FALSE(r.MakeIndexDirectory().empty());
    const std::string before = r.ReplyBytes();
    EXPECT_EQ(r.Append("Lost?\n"), 0);
    // A reply file that was created for the failed reply must disappear again; one that was there
    // before must get its old length and bytes back. Otherwise it would hold a reply that no
    // record names.
    EXPECT_EQ(r.HasReplyFile(), withReplies);
    EXPECT_EQ(r.ReplyBytes(), before);
  }
}

// Torn tails (a crash, a foreign tool) must not shift what comes after:
// the new header starts on a block boundary and its record on a record
// boundary.
TEST(AppendReplyTest, TornTailsAreAlignedPast) {
  Replies r;
  r.AppendSamples(1);
  const std::string reply = r.ReplyBytes();
  ASSERT_TRUE(WriteFileBytes(r.File(kReplyName), reply + std::string(50, 'z')));
  ASSERT_TRUE(WriteFileBytes(r.File(kIndexName), r.IndexBytes() + "\x07\x07"));
  ASSERT_EQ(r.Append("After the tear\n", "Torn"), 1);
  // The file had 3 whole blocks and the 50 stray bytes begin a fourth, number 3. The new header
  // must therefore go to block 4. In the index the two stray bytes are not kept: the new record
  // takes their place.
  const std::uint32_t block = static_cast<std::uint32_t>(reply.size() / kBlockSize + 1);
  EXPECT_EQ(r.IndexBytes(), Record(1) + Record(block));
  const auto stored = r.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].substr(0, 20), "Torn|After the tear\n");
}

// Files another program wrote keep their spelling: appending and deleting
// find them ignoring case and make no second pair.
TEST(ReplyFileTest, ExistingFilesAreFoundIgnoringCase) {
  Replies r;
  r.AppendSamples(2);
  std::filesystem::rename(r.File(kReplyName), r.File("testbbs.msg"));
  std::filesystem::rename(r.File(kIndexName), r.File("REPLIES.NDX"));
  // One append and one deletion on the renamed files. A new pair under the usual spelling would
  // split the replies between two files, and the check of the names below would show four of them.
  ASSERT_EQ(r.Append(SampleTexts()[2], "Subject 2"), 1);
  ASSERT_EQ(DeleteReply(r.Dir(), 0, kBbsId), 1);
  EXPECT_EQ(r.Names(), (std::set<std::string>{"REPLIES.NDX", "testbbs.msg"}));
  const auto stored = r.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].substr(0, 9), "Subject 1");
  EXPECT_EQ(stored[1].substr(0, 22), "Subject 2|Third reply\n");
}

TEST(ReplyBlockTest, HeaderOfAStoredReplyIsReadAndRewrittenInPlace) {
  Replies r;
  r.AppendSamples(3);
  const auto index = ReadIndex(r.Dir(), kRepliesSelector);
  ASSERT_TRUE(index);
  MessageHeader h;
  // The result is the number of bytes transferred, a whole header of 128, or 0 on failure.
  ASSERT_EQ(ReadReplyBlock(r.Dir(), *index, 1, h, kBbsId), 128);
  EXPECT_EQ(HeaderField(h, header::kSubject, 9), "Subject 1");

  // Two blanks make the new subject as long as the old one, so that no character of \"Subject 1\"
  // remains.
  std::memcpy(h.bytes + header::kSubject, "Changed  ", 9);
  h.bytes[header::kStatus] = '*';
  const auto size = r.ReplyBytes().size();
  ASSERT_EQ(WriteReplyBlock(r.Dir(), *index, 1, h, kBbsId), 128);
  // The header is overwritten where it lies. A write that appended instead would change the size
  // and leave the index pointing at the old header.
  EXPECT_EQ(r.ReplyBytes().size(), size);
  MessageHeader again;
  ASSERT_EQ(ReadReplyBlock(r.Dir(), *index, 1, again, kBbsId), 128);
  EXPECT_EQ(std::memcmp(again.bytes, h.bytes, kBlockSize), 0);
  const auto stored = r.Stored();
  EXPECT_EQ(stored[0].substr(0, 9), "Subject 0");
  EXPECT_EQ(stored[1].substr(0, 7), "Changed");
  EXPECT_EQ(stored[2].substr(0, 9), "Subject 2");
}

TEST(ReplyBlockTest, PositionsAndBlocksOutsideTheFileGiveZero) {
  Replies r;
  r.AppendSamples(2);  // headers at blocks 1 and 3, file of 7 blocks
  const std::string before = r.ReplyBytes();
  struct Case {
    // Positions are checked against the first terminator and not against the length of the vector,
    // which is why an entry behind an early terminator is out of reach although its block is
    // valid. Blocks are checked against the file: of its 7 blocks, 0 holds the id and 7 is the
    // first one past the end.
    const char* name;
    Index index;
    std::uint16_t position;
  };
  const std::vector<Case> cases = {
      {"position at the terminator", {{1, 0xFE}, {3, 0xFE}, {-1, 0}}, 2},
      {"position far past it", {{1, 0xFE}, {3, 0xFE}, {-1, 0}}, 500},
      {"position past an early terminator", {{1, 0xFE}, {-1, 0}, {3, 0xFE}, {-1, 0}}, 2},
      {"empty index", {}, 0},
      {"block 0 holds the id", {{0, 0xFE}, {-1, 0}}, 0},
      {"block past the end", {{7, 0xFE}, {-1, 0}}, 0},
      {"block far past the end", {{0x7FFFFFFF, 0xFE}, {-1, 0}}, 0},
      {"unusable block", {{kInvalidBlock, 0xFE}, {-1, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageHeader h = ReplyHeader("Overwrite");
    EXPECT_EQ(ReadReplyBlock(r.Dir(), c.index, c.position, h, kBbsId), 0);
    // Stop at once: a write far past the end would leave a huge sparse file.
    ASSERT_EQ(WriteReplyBlock(r.Dir(), c.index, c.position, ReplyHeader("X"), kBbsId), 0);
    EXPECT_EQ(r.ReplyBytes(), before);
  }
  // A header cut short by the end of the file.
  ASSERT_TRUE(WriteFileBytes(r.File(kReplyName), before.substr(0, 3 * kBlockSize + 60)));
  const Index index = {{1, 0xFE}, {3, 0xFE}, {-1, 0}};
  MessageHeader h;
  EXPECT_EQ(ReadReplyBlock(r.Dir(), index, 1, h, kBbsId), 0);
  // Writing here would make the file longer and turn the cut-off rest into a header without a
  // text. The complete header at block 1 can still be read.
  EXPECT_EQ(WriteReplyBlock(r.Dir(), index, 1, h, kBbsId), 0);
  EXPECT_EQ(ReadReplyBlock(r.Dir(), index, 0, h, kBbsId), 128);
  EXPECT_EQ(ReadReplyBlock(r.Dir(), index, 0, h, "OTHERBBS"), 0);  // no such reply file
}

// The oracle: deleting a reply leaves exactly the files that appending the
// other replies afresh would make.
TEST(DeleteReplyTest, RemainderEqualsTheOtherRepliesAppendedAfresh) {
  struct Case {
    std::size_t replies;
    std::uint16_t position;
  };
  // Tries the first, middle and last position. The single reply is missing because deleting it
  // removes the files, which has a test of its own.
  for (const Case& c : {Case{3, 0}, Case{3, 1}, Case{3, 2}, Case{2, 0}, Case{2, 1}}) {
    SCOPED_TRACE("delete " + std::to_string(c.position) + " of " + std::to_string(c.replies));
    Replies deleted, fresh;
    deleted.AppendSamples(c.replies);
    for (std::size_t i = 0; i < c.replies; ++i) {
      if (i != c.position) {
        // Keeps the original number in the subject and in the choice of text, so that the
        // remaining replies are equal to the byte in both directories.
        ASSERT_EQ(fresh.Append(SampleTexts()[i], "Subject " + std::to_string(i)), 1);
      }
    }
    ASSERT_EQ(DeleteReply(deleted.Dir(), c.position, kBbsId), 1);
    EXPECT_EQ(deleted.ReplyBytes(), fresh.ReplyBytes());
    EXPECT_EQ(deleted.IndexBytes(), fresh.IndexBytes());
    EXPECT_EQ(deleted.Names(), fresh.Names());  // nothing left beside them
  }
}

TEST(DeleteReplyTest, DeletingTheMiddleOfThreeMovesTheThirdDown) {
  Replies r;
  r.AppendSamples(3);  // headers at blocks 1, 3 and 7
  const std::string before = r.ReplyBytes();
  ASSERT_EQ(DeleteReply(r.Dir(), 1, kBbsId), 1);
  const std::string after = r.ReplyBytes();
  // The middle reply is a header and three text blocks, 4 in all. The third moves from block 7
  // down to block 3, and its record must follow it there.
  EXPECT_EQ(after.size(), before.size() - 4 * kBlockSize);
  EXPECT_EQ(after.substr(3 * kBlockSize), before.substr(7 * kBlockSize));
  EXPECT_EQ(r.IndexBytes(), Record(1) + Record(3));
  const auto stored = r.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].substr(0, 22), "Subject 2|Third reply\n");
}

TEST(DeleteReplyTest, DeletingTheOnlyReplyRemovesBothFiles) {
  Replies r;
  r.AppendSamples(1);
  ASSERT_EQ(DeleteReply(r.Dir(), 0, kBbsId), 1);
  // No reply file holding just the id block and no empty index may remain.
  EXPECT_FALSE(r.HasReplyFile());
  EXPECT_FALSE(r.HasIndex());
  EXPECT_EQ(CountIndex(r.Dir(), kRepliesSelector), 0);
  EXPECT_TRUE(r.Names().empty());
  EXPECT_EQ(DeleteReply(r.Dir(), 0, kBbsId), 0);  // nothing left to delete
}

TEST(DeleteReplyTest, PositionPastTheIndexChangesNothing) {
  Replies r;
  r.AppendSamples(3);
  const std::string reply = r.ReplyBytes(), index = r.IndexBytes();
  // Three replies have the positions 0 to 2, so 3 is the terminator; 65535 is the largest position
  // the parameter can hold.
  EXPECT_EQ(DeleteReply(r.Dir(), 3, kBbsId), 0);
  EXPECT_EQ(DeleteReply(r.Dir(), 65535, kBbsId), 0);
  EXPECT_EQ(r.ReplyBytes(), reply);
  EXPECT_EQ(r.IndexBytes(), index);
}

// A deletion that cannot finish, wherever it stops, leaves both files as
// they were and nothing of its own behind. Each case puts a directory where
// one step needs to write a file.
TEST(DeleteReplyTest, FailureLeavesBothFilesAsTheyWere) {
  struct Case {
    const char* blocker;
    std::size_t replies;
    std::uint16_t position;
  };
  const std::vector<Case> cases = {
      {"TESTBBS.MSG.new", 3, 1},  // the new reply file cannot be made
      {"TESTBBS.MSG.old", 3, 1},  // the old one cannot be moved aside
      {"Replies.NDX.new", 3, 1},  // the new index cannot be made after the swap
      {"Replies.NDX.new", 3, 2},
      {"Replies.NDX.old", 1, 0},  // the only reply: the index cannot be moved aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blocker) + ", position " + std::to_string(c.position));
    Replies r;
    r.AppendSamples(c.replies);
    const std::string blocker = r.File(c.blocker);
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    // The file inside keeps the directory from being removed by a plain delete, so clearing away
    // leftovers cannot clear the obstacle as well.
    ASSERT_TRUE(WriteFileBytes(blocker + "/keep", "x"));
    // Taken after the obstacle was made, so it belongs to the expected names and anything beyond
    // it is a leftover.
    const auto names = r.Names();
    const std::string reply = r.ReplyBytes(), index = r.IndexBytes();
    EXPECT_EQ(DeleteReply(r.Dir(), c.position, kBbsId), 0);
    EXPECT_EQ(r.ReplyBytes(), reply);
    EXPECT_EQ(r.IndexBytes(), index);
    EXPECT_EQ(r.Names(), names);
  }
}

// Reply files whose header block counts or index records disagree with the
// file: the deletion refuses and changes nothing, or removes no more than the
// header names and leaves the other replies readable.
TEST(DeleteReplyTest, HostileReplyFilesFailOrStayBounded) {
  // Three replies with headers at blocks 1, 3 (4 blocks long) and 7.
  constexpr std::size_t kMiddle = 3 * kBlockSize;
  const auto setCount = [](const char* count) {
    return [count](std::string& reply, std::string&) {
      // Replaces the six characters of the count in the middle reply's header, without changing
      // the length of the file.
      std::memcpy(&reply[kMiddle + header::kBlocks], count, header::kBlocksWidth);
    };
  };
  const auto setRecord = [](std::uint32_t block) {
    // The middle reply's record is the second one, bytes 5 to 9 of the index.
    return [block](std::string&, std::string& index) { index.replace(5, 5, Record(block)); };
  };
  struct Case {
    const char* name;
    // Changes copies of both files in memory. They are written back before the deletion and serve
    // as the expected content when it refuses.
    std::function<void(std::string&, std::string&)> damage;
    int result;
    std::uint16_t position = 1;
  };
  const std::vector<Case> cases = {
      {"count 0", setCount("0     "), 0},
      {"count blank", setCount("      "), 0},
      {"count not a number", setCount("zz    "), 0},
      {"count past the end", setCount("999999"), 0},
      {"count whose size wraps to one block in 16 bits", setCount("513   "), 0},
      {"count runs into the next reply", setCount("5     "), 0},
      {"record past the end", setRecord(1000), 0},
      {"record at the id block", setRecord(0), 0},
      {"record inside another reply", setRecord(2), 0},
      {"negative record", setRecord(0xFFFFFFF0u), 0},
      {"file cut inside the reply",
       [](std::string& reply, std::string&) { reply.resize(kMiddle + 2 * kBlockSize); }, 0},
      {"file cut inside the header",
       [](std::string& reply, std::string&) { reply.resize(kMiddle + 60); }, 0},
      // Refused: what would be left looks like a pair a crash cut off (the
      // file is 10 blocks long), and the start's repair would take the rest.
      {"record past the end ahead of the reply deleted",
       [](std::string&, std::string& index) {
         // Four records for three replies, where the third points just past the file. The deletion
         // asks for position 3, the real reply at block 7.
         index = Record(1) + Record(3) + Record(10) + Record(7);
       },
       0, 3},
      {"blocks no record names would be left",
       [](std::string&, std::string& index) { index = Record(1) + Record(7); }, 0, 1},
      // Bounded results: only what the header names goes, the rest still reads.
      {"count short of the text", setCount("1     "), 1},
      {"records out of file order",
       [](std::string&, std::string& index) { index = Record(1) + Record(7) + Record(3); }, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replies r;
    r.AppendSamples(3);
    std::string reply = r.ReplyBytes(), index = r.IndexBytes();
    c.damage(reply, index);
    ASSERT_TRUE(WriteFileBytes(r.File(kReplyName), reply));
    ASSERT_TRUE(WriteFileBytes(r.File(kIndexName), index));
    EXPECT_EQ(DeleteReply(r.Dir(), c.position, kBbsId), c.result);
    // A refusal must leave the damaged files exactly as they are, without any attempt to mend
    // them.
    if (c.result == 0) {
      EXPECT_EQ(r.ReplyBytes(), reply);
      EXPECT_EQ(r.IndexBytes(), index);
    } else {
      const auto stored = r.Stored();
      ASSERT_EQ(stored.size(), 2u);
      // The first reply lies before the deleted one and must keep its full text block, 12
      // characters and 116 blanks.
      EXPECT_EQ(stored[0], "Subject 0|" + std::string("First reply\n") + std::string(116, ' '));
      EXPECT_EQ(stored[1].substr(0, 22), "Subject 2|Third reply\n");
    }
  }
}

// A QWK id has 8 characters: a longer Control.Dat id names the reply file
// by its first 8, and a file stored under the whole id is taken over.
constexpr const char* kLongId = "NOWHEREBBS";

TEST(LongBbsIdTest, TheReplyFileTakesTheFirstEightCharacters) {
  TempDir dir;
  MessageHeader h = ReplyHeader("Long");
  ASSERT_EQ(AppendReply(dir.Path(), h, "text\n", kLongId), 1);
  // The id has ten characters, and the last two are dropped from the file name as well as from the
  // id block inside.
  EXPECT_EQ(ReplyFileName(kLongId), "NOWHEREB.MSG");
  const std::string bytes = ReadFileBytes(dir.File("NOWHEREB.MSG"));
  ASSERT_EQ(bytes.size(), 3 * kBlockSize);
  // The id the file and its packet are named by, which a door checks.
  EXPECT_EQ(bytes.substr(0, kBlockSize), "NOWHEREB" + std::string(120, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir.File("NOWHEREBBS.MSG")));
}

void CheckReplies(const TempDir& dir, std::size_t replies) {
  // The index is named without the BBS id, so it is the same file whichever name the reply file
  // has. The replies are then looked up by the long id, which must lead to the file in use.
  const auto after = ReadIndex(dir.Path(), kRepliesSelector);
  ASSERT_TRUE(after);
  ASSERT_EQ(IndexCount(*after), replies);
  for (std::uint16_t p = 0; p < replies; ++p) {
    MessageHeader h;
    const auto text = ReadReply(dir.Path(), &*after, p, h, kLongId);
    ASSERT_TRUE(text) << p;
    // A header that names no text would give an empty string and still pass the check above;
    // looking for a line feed shows that the text itself was read.
    EXPECT_NE(text->find("\n"), std::string::npos) << p;
  }
}

TEST(LongBbsIdTest, AReplyFileUnderTheWholeIdIsTakenOverOnFirstUse) {
  struct Case {
    const char* use;
    // The index is read before the operation runs. It stays valid when the reply file gets its new
    // name, because the blocks do not move.
    std::function<bool(const std::string& directory, const Index& index)> run;
    std::size_t replies;
  };
  const std::vector<Case> cases = {
      {"append",
       [](const std::string& directory, const Index&) {
         MessageHeader h = ReplyHeader("Third");
         return AppendReply(directory, h, "third\n", kLongId) == 1;
       },
       3},
      {"delete",
       [](const std::string& directory, const Index&) {
         return DeleteReply(directory, 0, kLongId) == 1;
       },
       1},
      {"read a header",
       [](const std::string& directory, const Index& index) {
         MessageHeader h;
         return ReadReplyBlock(directory, index, 1, h, kLongId) == 128;
       },
       2},
      {"rewrite a header",
       [](const std::string& directory, const Index& index) {
         MessageHeader h = ReplyHeader("New");
         // The fresh header has a blank count. Written like that, it would leave the reply without
         // a readable text, and CheckReplies would fail.
         std::memcpy(h.bytes + header::kBlocks, "2     ", header::kBlocksWidth);
         return WriteReplyBlock(directory, index, 1, h, kLongId) == 128;
       },
       2},
  };
  // A rename that fails leaves the use to the long-named file: a reply
  // file started under the short name would be a second one.
  for (const bool renameFails : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.use) + (renameFails ? ", the rename failing" : ""));
      TempDir dir;
      for (const char* text : {"first\n", "second\n"}) {
        MessageHeader h = ReplyHeader(text);
        ASSERT_EQ(AppendReply(dir.Path(), h, text, kLongId), 1);
      }
      // Makes the starting point: a reply file under the whole id and none under the short name,
      // beside an index that fits it.
      std::filesystem::rename(dir.File("NOWHEREB.MSG"), dir.File("NOWHEREBBS.MSG"));
      const auto index = ReadIndex(dir.Path(), kRepliesSelector);
      ASSERT_TRUE(index);
      // Armed after the setup is complete, so that the failure hits the operation under test, and
      // disarmed before the files are checked.
      if (renameFails) ArmFault({SystemCall::Rename, 1, EACCES, false});
      EXPECT_TRUE(c.run(dir.Path(), *index));
      DisarmFault();

      // Just one of the two names may exist afterwards: the short one if the rename worked, the
      // long one if it failed. Both together would mean that the replies are split.
      EXPECT_NE(std::filesystem::exists(dir.File("NOWHEREB.MSG")), renameFails);
      EXPECT_EQ(std::filesystem::exists(dir.File("NOWHEREBBS.MSG")), renameFails);
      CheckReplies(dir, c.replies);
    }
  }
}

TEST(LongBbsIdTest, WithBothNamesTheLongOneIsLeftAlone) {
  TempDir dir;
  MessageHeader h = ReplyHeader("New");
  ASSERT_EQ(AppendReply(dir.Path(), h, "new\n", kLongId), 1);
  ASSERT_TRUE(dir.Write("NOWHEREBBS.MSG", "kept as it is"));
  ASSERT_EQ(AppendReply(dir.Path(), h, "newer\n", kLongId), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("NOWHEREBBS.MSG")), "kept as it is");
  // Both replies went to the short-named file: one id block and twice a header with one text
  // block, 5 blocks in all.
  EXPECT_EQ(ReadFileBytes(dir.File("NOWHEREB.MSG")).size(), 5 * kBlockSize);
}

TEST(StageReplyFileTest, TheReplyFileAndAnOlderOnesReplies) {
  Replies r, older;
  r.AppendSamples(2);
  older.AppendSamples(3);
  const std::string reply = r.ReplyBytes();
  const std::string staged = r.File("staged.MSG");
  // Without an older file the staged one is a plain copy.
  ASSERT_TRUE(StageReplyFile(r.File(kReplyName), "", staged));
  EXPECT_EQ(ReadFileBytes(staged), r.ReplyBytes());
  ASSERT_TRUE(std::filesystem::remove(staged));

  ASSERT_TRUE(StageReplyFile(r.File(kReplyName), older.File(kReplyName), staged));
  // The older file's replies follow without their id block, since the id may stand at the
  // beginning only. The order is fixed as well: the current replies first, then the older ones.
  EXPECT_EQ(ReadFileBytes(staged), r.ReplyBytes() + older.ReplyBytes().substr(kBlockSize));
  EXPECT_EQ(r.ReplyBytes(), reply);  // the reply file itself is unchanged
  ASSERT_TRUE(std::filesystem::remove(staged));

  // An older file that consists of the id block alone is valid and adds nothing.
  ASSERT_TRUE(WriteFileBytes(older.File("id.MSG"), older.ReplyBytes().substr(0, kBlockSize)));
  ASSERT_TRUE(StageReplyFile(r.File(kReplyName), older.File("id.MSG"), staged));
  EXPECT_EQ(ReadFileBytes(staged), r.ReplyBytes());
  ASSERT_TRUE(std::filesystem::remove(staged));

  std::filesystem::create_symlink(r.File(kReplyName), r.File("link.MSG"));
  const std::pair<std::string, std::string> refused[] = {
      {r.File("missing.MSG"), ""},
      {r.File("link.MSG"), ""},  // never through a link
      {r.File(kReplyName), older.File("missing.MSG")},
  };
  for (const auto& [from, previous] : refused) {
    EXPECT_FALSE(StageReplyFile(from, previous, staged)) << from << " " << previous;
    // A refused call must leave no partial file, not even when the reply file was readable and
    // just the older one was missing.
    EXPECT_FALSE(std::filesystem::exists(staged));
  }
}

}  // namespace
}  // namespace tavro
