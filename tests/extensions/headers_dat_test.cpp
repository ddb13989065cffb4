// HEADERS.DAT: the sections and keys read, and what a damaged or hostile
// file is allowed to cost and to change.
#include "reader/files/headers_dat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// Four blocks: the packet's own and three where headers can be.
constexpr std::uint64_t kMessagesSize = 4 * 128;

std::string SectionName(std::uint64_t offset) {
  char name[32];
  std::snprintf(name, sizeof name, "[%llx]\n", static_cast<unsigned long long>(offset));
  return name;
}

std::vector<std::uint64_t> Offsets(const HeadersDat& dat) {
  std::vector<std::uint64_t> offsets;
  for (const HeadersDatEntry& entry : dat.Entries()) offsets.push_back(entry.headerOffset);
  return offsets;
}

TEST(HeadersDatTest, ReadsTheKeysOfEachSection) {
  const std::string bytes =
      "; written by the BBS\r\n"
      "Sender: before any section, for no message\r\n"
      "[80]\r\n"
      "Utf8:            true\r\n"
      "Message-ID:      <61A3F1C2.5.general@lakeside>\r\n"
      "In-Reply-To:     <61A3E012.4.general@lakeside>\r\n"
      "WhenWritten:     20211128101530-0800 41e0\r\n"
      "WhenImported:    20211128101602-0800 41e0\r\n"
      "X-FTN-PID:       not a key the reader keeps\r\n"
      "Sender:          Marguerite van der Hoeven-Castellano   \r\n"
      "To:              All\r\n"
      "Subject:         Re: the picnic at the lake: who brings what\r\n"
      "Tags:            picnic lake\r\n"
      "Sender:          a second Sender is not the sender\r\n"
      "\r\n"
      "[ 0X100 ]\n"
      "utf8 = yes\n"
      "SUBJECT=Spelled another way\n"
      "[180]\n";
  const HeadersDat dat = ParseHeadersDat(bytes, kMessagesSize, 10);
  ASSERT_EQ(Offsets(dat), (std::vector<std::uint64_t>{0x80, 0x100, 0x180}));

  const HeadersDatEntry* first = dat.Find(0x80);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->utf8);
  EXPECT_EQ(first->messageId, "<61A3F1C2.5.general@lakeside>");
  EXPECT_EQ(first->inReplyTo, "<61A3E012.4.general@lakeside>");
  EXPECT_EQ(first->whenWritten, "20211128101530-0800 41e0");
  EXPECT_EQ(first->whenImported, "20211128101602-0800 41e0");
  EXPECT_EQ(first->sender, "Marguerite van der Hoeven-Castellano");
  EXPECT_EQ(first->to, "All");
  EXPECT_EQ(first->subject, "Re: the picnic at the lake: who brings what");
  EXPECT_EQ(first->tags, "picnic lake");

  const HeadersDatEntry* second = dat.Find(0x100);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->utf8);
  EXPECT_EQ(second->subject, "Spelled another way");
  EXPECT_EQ(second->sender, "");

  const HeadersDatEntry* third = dat.Find(0x180);
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->utf8);
  EXPECT_EQ(third->subject, "");

  EXPECT_EQ(dat.Find(0), nullptr);
  EXPECT_EQ(dat.Find(0x81), nullptr);
  EXPECT_EQ(dat.Find(0x200), nullptr);
}

TEST(HeadersDatTest, Utf8TakesTheValuesTheBbsTakesForTrue) {
  const char* const trueValues[] = {"true", "TRUE", "yes", "on", "1", "-3"};
  const char* const falseValues[] = {"false", "no", "0", "", "maybe", "1x", "+"};
  for (const char* value : trueValues) {
    const HeadersDat dat =
        ParseHeadersDat(std::string("[80]\nUtf8: ") + value + "\n", kMessagesSize, 1);
    ASSERT_EQ(dat.Count(), 1u);
    EXPECT_TRUE(dat.Entries()[0].utf8) << value;
  }
  for (const char* value : falseValues) {
    const HeadersDat dat =
        ParseHeadersDat(std::string("[80]\nUtf8: ") + value + "\n", kMessagesSize, 1);
    ASSERT_EQ(dat.Count(), 1u);
    EXPECT_FALSE(dat.Entries()[0].utf8) << value;
  }
}

TEST(HeadersDatTest, SectionsOnlyForHeadersThatCanExist) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t maxSections;
    std::vector<std::uint64_t> kept;
  };
  const std::string longLine(kMaxHeadersDatLine + 1, '0');
  const Case cases[] = {
      {"the packet's own block", "[0]\n", 10, {}},
      {"inside a block", "[81]\n[c0]\n", 10, {}},
      {"the header would end past the file", "[200]\n[180]\n", 10, {0x180}},
      {"no number", "[]\n[80\n80]\n[ ]\n", 10, {}},
      {"not hexadecimal", "[12g0]\n[-80]\n[80h]\n", 10, {}},
      {"more digits than 64 bits hold", "[10000000000000080]\n", 10, {}},
      {"far past the end", "[ffffffffffffff80]\n", 10, {}},
      {"a name too long to read", "[" + longLine + "80]\n", 10, {}},
      {"the same header twice: the first counts", "[80]\n[80]\n[100]\n[80]\n", 10, {0x80, 0x100}},
      {"out of order", "[180]\n[80]\n[100]\n", 10, {0x80, 0x100, 0x180}},
      {"no more than asked for", "[80]\n[100]\n[180]\n", 2, {0x80, 0x100}},
      {"none asked for", "[80]\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Offsets(ParseHeadersDat(c.bytes, kMessagesSize, c.maxSections)), c.kept);
  }
}

TEST(HeadersDatTest, ASectionForEveryByteKeepsOnlyHeadersAndStopsAtTheCount) {
  constexpr std::uint64_t kSize = 1000 * 128;
  std::string bytes;
  for (std::uint64_t offset = 0; offset < kSize + 1024; ++offset) {
    bytes += SectionName(offset) + "Sender: N\n";
  }
  const HeadersDat all = ParseHeadersDat(bytes, kSize, 5000);
  ASSERT_EQ(all.Count(), 999u);
  EXPECT_EQ(all.Entries().front().headerOffset, 128u);
  EXPECT_EQ(all.Entries().back().headerOffset, kSize - 128);
  EXPECT_EQ(all.Find(500 * 128)->sender, "N");

  const HeadersDat capped = ParseHeadersDat(bytes, kSize, 10);
  EXPECT_EQ(capped.Count(), 10u);
  EXPECT_EQ(capped.Entries().back().headerOffset, 10 * 128u);
}

TEST(HeadersDatTest, ADamagedLineNeverLendsItsKeysToAnotherSection) {
  const std::string huge(kMaxHeadersDatLine + 1, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    const char* firstSender;  // of the section at 0x80
    const char* firstTo;
  };
  const Case cases[] = {
      {"a huge value ends its section", "[80]\nSender: " + huge + "\nTo: All\n", "", ""},
      {"a huge section name ends the section before it",
       "[80]\nSender: Pat\n[" + huge + "]\nTo: Someone else\n", "Pat", ""},
      {"keys before the first section belong to none", "To: Nobody\n[80]\nSender: Pat\n", "Pat",
       ""},
      {"a line without a separator is skipped", "[80]\nSender Pat\nTo: All\n", "", "All"},
      {"no line feed at the end", "[80]\nSender: Pat", "Pat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeadersDat dat = ParseHeadersDat(c.bytes, kMessagesSize, 10);
    const HeadersDatEntry* entry = dat.Find(0x80);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sender, c.firstSender);
    EXPECT_EQ(entry->to, c.firstTo);
  }
}

// Lines split between the pieces of a read, a huge one included, read as
// they do in one piece.
TEST(HeadersDatTest, PiecesOfAnySizeReadAsTheWhole) {
  const std::string bytes =
      "[80]\r\nSender: Marguerite\r\nTo: " + std::string(kMaxHeadersDatLine + 7, 'y') +
      "\r\n[100]\r\nSubject: After the long line\r\nTo: All";
  const HeadersDat whole = ParseHeadersDat(bytes, kMessagesSize, 10);
  for (const std::size_t piece : {1u, 2u, 7u, 4096u, 4097u}) {
    SCOPED_TRACE(piece);
    HeadersDatParser parser(kMessagesSize, 10);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      parser.Feed(std::string_view(bytes).substr(at, piece));
    const HeadersDat pieces = parser.Finish();
    ASSERT_EQ(Offsets(pieces), Offsets(whole));
    EXPECT_EQ(pieces.Find(0x80)->sender, "Marguerite");
    EXPECT_EQ(pieces.Find(0x80)->to, "");
    EXPECT_EQ(pieces.Find(0x100)->subject, "After the long line");
    EXPECT_EQ(pieces.Find(0x100)->to, "All");
  }
}

TEST(HeadersDatTest, TheEntriesOutliveTheParserAndAMove) {
  std::string bytes;
  for (int i = 1; i <= 200; ++i) {
    bytes += SectionName(static_cast<std::uint64_t>(i) * 128) +
             "Subject: " + std::string(500, static_cast<char>('a' + i % 26)) + "\n";
  }
  HeadersDat moved;
  {
    HeadersDat dat = ParseHeadersDat(bytes, 201 * 128, 200);
    moved = std::move(dat);
  }
  ASSERT_EQ(moved.Count(), 200u);
  for (int i = 1; i <= 200; ++i) {
    EXPECT_EQ(moved.Find(static_cast<std::uint64_t>(i) * 128)->subject,
              std::string(500, static_cast<char>('a' + i % 26)));
  }
}

TEST(HeadersDatTest, FileEntryFindsTheFileAndReadsNoMoreThanTheLimit) {
  TempDir dir;
  EXPECT_FALSE(ReadHeadersDat(dir.Path(), kMessagesSize, 3));

  ASSERT_TRUE(dir.Write("headers.dat", "[80]\nSender: Pat\n[100]\nSender: Kim"));
  const auto small = ReadHeadersDat(dir.Path(), kMessagesSize, 3);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Find(0x80)->sender, "Pat");
  EXPECT_EQ(small->Find(0x100)->sender, "Kim");

  // For one message the limit is kMinHeadersDatBytes; the Sender line
  // below crosses it, and a line cut there is left out.
  TempDir large;
  std::string bytes = "[80]\n";
  const std::size_t senderAt = kMinHeadersDatBytes - 10;
  while (bytes.size() < senderAt) {
    const std::size_t room = senderAt - bytes.size();
    std::size_t line = std::min<std::size_t>(room, 100);
    if (room - line == 1) --line;
    bytes += ";" + std::string(line - 2, ' ') + "\n";
  }
  bytes += "Sender: Marguerite van der Hoeven\n[100]\nSender: Kim\n";
  ASSERT_TRUE(large.Write("HEADERS.DAT", bytes));
  const auto cut = ReadHeadersDat(large.Path(), kMessagesSize, 1);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Find(0x80)->sender, "");
  const auto whole = ReadHeadersDat(large.Path(), kMessagesSize, 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Find(0x80)->sender, "Marguerite van der Hoeven");
  EXPECT_EQ(whole->Find(0x100)->sender, "Kim");
}

// A large file is read in parts at once: what comes out is what one
// pass over the same bytes gives, an offset repeated across the parts
// keeping its first section and sections out of order sorted.
TEST(HeadersDatTest, ALargeFileReadInHalvesGivesWhatOnePassGives) {
  constexpr std::size_t kSections = 6000;
  constexpr std::uint64_t kSize = (kSections + 2) * 128;
  std::string bytes;
  for (std::size_t i = 1; i <= kSections; ++i) {
    // The last sections name the first ones again, and one comes early.
    const std::size_t offset = i > kSections - 3 ? kSections - i + 1 : i == 2 ? kSections + 1 : i;
    bytes += SectionName(offset * 128) + "Sender: Writer " + std::to_string(i) +
             "\nSubject: " + std::string(150, static_cast<char>('a' + i % 26)) + "\n";
  }
  ASSERT_GT(bytes.size(), 1024u * 1024u);
  TempDir dir;
  ASSERT_TRUE(dir.Write("HEADERS.DAT", bytes));
  const auto read = ReadHeadersDat(dir.Path(), kSize, kSections + 1);
  ASSERT_TRUE(read);
  const HeadersDat parsed = ParseHeadersDat(bytes, kSize, kSections + 1);
  ASSERT_EQ(Offsets(*read), Offsets(parsed));
  for (const HeadersDatEntry& entry : parsed.Entries()) {
    const HeadersDatEntry* found = read->Find(entry.headerOffset);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sender, entry.sender);
    EXPECT_EQ(found->subject, entry.subject);
  }
  EXPECT_EQ(read->Find(128)->sender, "Writer 1");
  EXPECT_EQ(read->Find((kSections + 1) * 128)->sender, "Writer 2");
  // Fewer sections allowed than the file holds: no more than that many.
  const auto fewer = ReadHeadersDat(dir.Path(), kSize, 1000);
  ASSERT_TRUE(fewer);
  EXPECT_LE(fewer->Count(), 1000u);
}

TEST(HeadersDatTest, ZoneOfTheTimeWritten) {
  struct Case {
    const char* when;
    std::optional<int> minutes;
  };
  const Case cases[] = {
      {"20211128101530-0800 41e0", -480},
      {"20211128101530+0530", 330},
      {"2021-11-28T10:15:30+05:45", 345},
      {"2021-11-28T10:15:30-03", -180},
      {"2021-11-28T10:15:30Z", 0},
      {"20211128T1015Z", 0},
      {"20211128101530", std::nullopt},
      {"2021-11-28", std::nullopt},
      {"2021-11-28Z", std::nullopt},
      {"2021-11-28T10:15:30+1500", std::nullopt},
      {"2021-11-28T10:15:30+0575", std::nullopt},
      {"2021-11-28T10:15:30+0:0:0", std::nullopt},
      {"2021-11-28T10:15:30+123", std::nullopt},
      {"", std::nullopt},
      {"-0800", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_EQ(ZoneMinutes(c.when), c.minutes);
  }
}

}  // namespace
}  // namespace tavro
