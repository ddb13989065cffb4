// The messages of a conference or the personal view: the index file when
// it is right, else the headers one scan of Messages.Dat finds; and the
// count the conference list shows for the same view.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::BlockOf;
using testsupport::ControlSpec;
using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// Serves both as the name in the control data and as the name the views are asked for, so the
// personal view looks for the same user the packet was made for.
constexpr const char* kUser = "TEST USER";

// Gathers what the two code paths say about one view. The reading path fills the subjects and
// blocks, the counting path fills `listed`, and the tests compare the two, since a list that
// promises another number than the window shows would be wrong.
struct Viewed {
  std::vector<std::string> subjects;  // of the view's headers, in view order
  std::vector<std::int32_t> blocks;   // of the view's index
  bool scanned = false;
  std::uint16_t listed = 0;  // what the conference list counts for the view
};

// The view as a reading window gets it, and as the conference list counts it.
Viewed View(const std::string& dir, ConferenceSelector selector) {
  Viewed viewed;
  const std::optional<Index> index = ReadViewIndex(dir, selector);
  EXPECT_TRUE(index);
  // A function that returns a value cannot use the ASSERT macros, so the failure is recorded above
  // and an empty result returned before the index is dereferenced.
  if (!index) return viewed;
  const ViewHeaders view = ReadViewHeaders(dir, selector, kUser, *index);
  for (const MessageHeader& h : view.headers) {
    viewed.subjects.push_back(HeaderField(h, header::kSubject, header::kNameWidth));
  }
  viewed.scanned = view.scannedIndex.has_value();
  // A scan replaces the index from the file, and the headers then belong to the scanned one.
  // Taking the blocks from the old index would pair them with the wrong subjects.
  const Index& used = view.scannedIndex ? *view.scannedIndex : *index;
  const std::uint16_t count = IndexCount(used);
  for (std::uint16_t i = 0; i < count; ++i) viewed.blocks.push_back(BlockOf(used[i]));
  // Comes from a survey of the file of its own and not from the headers read above, so agreement
  // between the two is a real check.
  viewed.listed = CountViewMessages(dir, selector, SurveyMessages(dir, kUser));
  return viewed;
}

MessageSpec Message(std::uint16_t conference, const std::string& subject,
                    const std::string& text = "A line of text\n") {
  // With the default text a message takes two blocks, its header and one text block. The block
  // numbers in the tests below follow from that.
  MessageSpec message;
  message.conference = conference;
  message.subject = subject;
  message.text = text;
  return message;
}

ControlSpec TwoConferences() {
  ControlSpec control;
  control.userName = kUser;
  control.conferences = {{0, "Main Board"}, {1, "Second"}};
  return control;
}

// Byte `offset` of the header at `block` in the directory's Messages.Dat.
void PatchHeader(const TempDir& dir, std::int32_t block, std::size_t offset,
                 const std::string& bytes) {
  const std::string path = dir.File("MESSAGES.DAT");
  std::string messages = testsupport::ReadFileBytes(path);
  // The whole header must lie inside the file. Otherwise the replacement would make the file
  // longer or throw, and the test would look at something else than a patched header.
  ASSERT_GE(messages.size(), (block + 1) * kBlockSize);
  messages.replace(block * kBlockSize + offset, bytes.size(), bytes);
  ASSERT_TRUE(testsupport::WriteFileBytes(path, messages));
}

TEST(ConferenceView, ARightIndexIsUsedAsItIsAndAnyOtherGivesWayToTheScan) {
  TempDir dir;
  PacketBuilder packet(TwoConferences());
  packet.Add(Message(0, "Zero A"));
  const std::int32_t oneA = packet.Add(Message(1, "One A", std::string(200, 'x') + "\n"));
  const std::int32_t zeroB = packet.Add(Message(0, "Zero B"));
  const std::int32_t oneB = packet.Add(Message(1, "One B"));
  const std::int32_t oneC = packet.Add(Message(1, "One C"));
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  // The first block past the file, and so the smallest entry that is out of range.
  const std::int32_t end = static_cast<std::int32_t>(packet.MessagesBytes().size() / kBlockSize);
  const std::vector<std::string> all = {"One A", "One B", "One C"};

  const struct {
    // One bad entry is enough to reject the whole index; the good ones beside it are not kept. A
    // wrong order or a message left out is no error, because the file cannot show that either was
    // unintended.
    const char* what;
    std::optional<std::vector<std::int32_t>> entries;  // none: no 001.NDX
    std::vector<std::string> shown;  // empty: the conference's messages in file order
  } cases[] = {
      {"right", std::vector{oneA, oneB, oneC}, all},
      {"right, one message left out", std::vector{oneA, oneC}, {"One A", "One C"}},
      {"right, not in file order", std::vector{oneC, oneA, oneB}, {"One C", "One A", "One B"}},
      {"an entry past the end", std::vector{oneA, oneB, end}, {}},
      {"an entry far past the end", std::vector{oneA, oneB, 999999}, {}},
      {"an entry into a text", std::vector{oneA, oneA + 1, oneC}, {}},
      {"an entry into another conference's header", std::vector{oneA, zeroB, oneB, oneC}, {}},
      {"a duplicate entry", std::vector{oneA, oneB, oneB, oneC}, {}},
      {"a duplicate entry out of order", std::vector{oneB, oneA, oneB}, {}},
      {"an entry at the packet's own block", std::vector{0, oneA, oneB, oneC}, {}},
      {"a record that names no block", std::vector{-2, oneA, oneB, oneC}, {}},
      {"no entries", std::vector<std::int32_t>{}, {}},
      {"no index file", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string indexPath = dir.File("001.NDX");
    if (c.entries) {
      std::vector<IndexEntry> entries;
      // Writes the conference number as the record's fifth byte, as the packet's own index files
      // have it.
      for (const std::int32_t block : *c.entries) entries.push_back(IndexEntry{block, 1});
      ASSERT_TRUE(dir.Write("001.NDX", PacketBuilder::IndexBytes(entries)));
    } else {
      ASSERT_TRUE(DeleteFile(indexPath));
    }
    const Viewed viewed = View(dir.Path(), 1);
    // An empty `shown` marks the cases in which the index must be rejected. The expected result is
    // then the same for all of them: the three messages in file order, found by the scan.
    const bool right = !c.shown.empty();
    EXPECT_EQ(viewed.scanned, !right);
    EXPECT_EQ(viewed.subjects, right ? c.shown : all);
    const std::vector<std::int32_t> scanned = {oneA, oneB, oneC};
    EXPECT_EQ(viewed.blocks, right ? *c.entries : scanned);
    EXPECT_EQ(viewed.listed, viewed.subjects.size());
  }

  // Whatever it came from, the view's index reads the messages themselves.
  const std::optional<Index> index = ReadViewIndex(dir.Path(), 1);
  // The last case has deleted 001.NDX, so this relies on the order of the table. ReadViewIndex
  // still returns an index for the missing file, where ReadIndex would return none, and the scan
  // then supplies the entries.
  ASSERT_TRUE(index);
  const ViewHeaders view = ReadViewHeaders(dir.Path(), 1, kUser, *index);
  ASSERT_TRUE(view.scannedIndex);
  EXPECT_EQ((*view.scannedIndex)[0].extra, 1);  // the conference number, as a BBS stores it
  MessageHeader h;
  const auto text = ReadMessage(dir.Path(), &*view.scannedIndex, 0, h);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 201), std::string(200, 'x') + "\n");  // then the padding
  EXPECT_EQ(HeaderField(h, header::kSubject, header::kNameWidth), "One A");
  // The other conference's index is right and stays.
  EXPECT_FALSE(View(dir.Path(), 0).scanned);
}

TEST(ConferenceView, OnlyAHeaderIsTakenForOne) {
  const struct {
    // The middle message has 150 bytes of text and so takes three blocks, which makes \"  3   \"
    // its true count. 65536 would become 0 if it were cut to 16 bits, and 99 reaches far past a
    // file of 8 blocks.
    const char* what;
    std::size_t offset;
    std::string bytes;   // over the middle message's header
    bool stillAMessage;  // and so the index stays right
  } cases[] = {
      {"active byte 0", header::kActive, std::string(1, '\0'), false},
      {"active byte blank", header::kActive, " ", false},
      {"killed message", header::kActive, "\xE2", true},
      {"block count not a number", header::kBlocks, "3x    ", false},
      {"block count blank", header::kBlocks, "      ", false},
      {"block count 0", header::kBlocks, "0     ", false},
      {"block count past the end", header::kBlocks, "99    ", false},
      {"block count past 16 bits", header::kBlocks, "65536 ", false},
      {"block count padded on both sides", header::kBlocks, "  3   ", true},
      {"conference in one byte and a blank", header::kConference + 1, " ", true},
      {"another conference's number", header::kConference, std::string(1, '\0'), false},
  };
  const std::vector<std::string> all = {"Good A", "Middle", "Good B"};
  // With the middle header rejected, its two blocks of text are ordinary blocks to the scan. It
  // must pass them without taking them for headers and still find Good B behind them.
  const std::vector<std::string> stepped = {"Good A", "Good B"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh packet for each case, because the patch damages the file.
    TempDir dir;
    PacketBuilder packet(TwoConferences());
    packet.Add(Message(1, "Good A"));
    const std::int32_t middle = packet.Add(Message(1, "Middle", std::string(150, 'm')));
    packet.Add(Message(1, "Good B"));
    ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
    PatchHeader(dir, middle, c.offset, c.bytes);

    const Viewed viewed = View(dir.Path(), 1);
    EXPECT_EQ(viewed.scanned, !c.stillAMessage);
    // The scan steps over what is no header and finds the next one.
    EXPECT_EQ(viewed.subjects, c.stillAMessage ? all : stepped);
    EXPECT_EQ(viewed.listed, viewed.subjects.size());
  }
}

TEST(PersonalView, WithoutARightIndexItHoldsTheMessagesToTheUser) {
  TempDir dir;
  PacketBuilder packet(TwoConferences());
  MessageSpec toUser = Message(0, "Lower case");
  // Differs from the user's name in case only and must match, while \"TEST USERS\" below must not:
  // the whole name counts, not its beginning.
  toUser.to = "Test User";
  packet.Add(toUser);
  MessageSpec toAll = Message(0, "To all");
  toAll.personal = true;  // the BBS's choice, which a right Personal.NDX keeps
  packet.Add(toAll);
  MessageSpec longer = Message(1, "Another name");
  longer.to = "TEST USERS";
  packet.Add(longer);
  MessageSpec inOne = Message(1, "In one");
  inOne.to = kUser;
  packet.Add(inOne);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  Viewed viewed = View(dir.Path(), kPersonalSelector);
  EXPECT_FALSE(viewed.scanned);
  // As long as the index is right, it decides alone. The message to all is shown though it is not
  // addressed to the user, and the two that are addressed to him stay out.
  EXPECT_EQ(viewed.subjects, std::vector<std::string>{"To all"});
  EXPECT_EQ(viewed.listed, 1);

  const std::vector<std::string> mine = {"Lower case", "In one"};
  ASSERT_TRUE(dir.Write("PERSONAL.NDX", PacketBuilder::IndexBytes({IndexEntry{2, 0}})));
  viewed = View(dir.Path(), kPersonalSelector);  // block 2 is a text
  EXPECT_TRUE(viewed.scanned);
  EXPECT_EQ(viewed.subjects, mine);
  EXPECT_EQ(viewed.listed, 2);

  ASSERT_TRUE(DeleteFile(dir.File("PERSONAL.NDX")));
  viewed = View(dir.Path(), kPersonalSelector);
  // A missing index leads to the same messages as a wrong one, from both conferences and in file
  // order.
  EXPECT_EQ(viewed.subjects, mine);
  EXPECT_EQ(viewed.listed, 2);
}

// A Messages.Dat with a hole (a sparse file: the scan goes on where data
// is), and an index file named in another case than the reader spells it.
TEST(ConferenceView, MessagesPastAHoleAndIndexesInAnyCaseAreCounted) {
  TempDir dir;
  PacketBuilder packet(TwoConferences());
  packet.Add(Message(1, "Before"));
  const std::int32_t after = packet.Add(Message(1, "After"));
  // No index files are written, so the first view has nothing but the scan to go by.
  ASSERT_TRUE(packet.IndexFiles(false).WriteDirectory(dir.Path()));
  const std::string& bytes = packet.MessagesBytes();
  constexpr std::int32_t kHoleBlocks = 64 * 1024;  // 8 MiB
  {
    // The braces around the stream close it, and so flush it, before the file is read again.
    std::ofstream messages(dir.File("MESSAGES.DAT"), std::ios::binary | std::ios::trunc);
    messages.write(bytes.data(), after * kBlockSize);
    // Seeking past the end and writing there leaves zero bytes in between, and a header with a
    // zero active byte is none. The second message moves from block 3 to block 65539, a number
    // that no longer fits 16 bits.
    messages.seekp((after + kHoleBlocks) * kBlockSize);
    messages.write(bytes.data() + after * kBlockSize, bytes.size() - after * kBlockSize);
  }
  const std::vector<std::string> both = {"Before", "After"};
  const Viewed scanned = View(dir.Path(), 1);
  EXPECT_TRUE(scanned.scanned);
  EXPECT_EQ(scanned.subjects, both);
  EXPECT_EQ(scanned.blocks, (std::vector<std::int32_t>{1, after + kHoleBlocks}));
  EXPECT_EQ(scanned.listed, 2);

  // Lists the later message first. That the view keeps this order shows that the index was used,
  // since a scan would give file order.
  ASSERT_TRUE(dir.Write("001.ndx", PacketBuilder::IndexBytes({{after + kHoleBlocks, 1}, {1, 1}})));
  const Viewed indexed = View(dir.Path(), 1);
  EXPECT_FALSE(indexed.scanned);
  EXPECT_EQ(indexed.subjects, (std::vector<std::string>{"After", "Before"}));
  EXPECT_EQ(indexed.listed, 2);
}

TEST(ConferenceView, WithoutMessagesDatEveryViewIsEmpty) {
  TempDir dir;
  PacketBuilder packet(TwoConferences());
  packet.Add(Message(0, "Gone"));
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  ASSERT_TRUE(DeleteFile(dir.File("MESSAGES.DAT")));
  // The index file is still there and names a message, but without a header to check it against
  // nothing may be shown or counted.
  const Viewed viewed = View(dir.Path(), 0);
  EXPECT_TRUE(viewed.subjects.empty());
  EXPECT_TRUE(viewed.blocks.empty());
  EXPECT_EQ(viewed.listed, 0);
}

TEST(ConferenceView, AScannedViewStopsAtTheLimit) {
  TempDir dir;
  PacketBuilder packet(TwoConferences());
  // The comparison is <= on purpose: it adds one message more than the limit, so the cut can be
  // seen.
  for (std::size_t i = 0; i <= kMaxLoadedMessages; ++i) packet.Add(Message(0, "Short", ""));
  ASSERT_TRUE(packet.IndexFiles(false).WriteDirectory(dir.Path()));
  const Viewed viewed = View(dir.Path(), 0);
  EXPECT_TRUE(viewed.scanned);
  EXPECT_EQ(viewed.subjects.size(), kMaxLoadedMessages);
  EXPECT_EQ(viewed.blocks.back(), kMaxLoadedMessages);  // header-only messages from block 1
  EXPECT_EQ(viewed.listed, kMaxLoadedMessages);
}

}  // namespace
}  // namespace tavro
