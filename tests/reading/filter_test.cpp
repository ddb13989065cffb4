#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/message_text_source.h"
#include "reader/files/reply_file.h"
#include "reader/reading/message_filter.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;
namespace flag = filter_flag;

constexpr std::uint32_t kFields = flag::kSender | flag::kReceiver | flag::kSubject;

MessageSpec Message(std::string from, std::string to, std::string subject, std::string text) {
  MessageSpec m;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = std::move(subject);
  m.text = std::move(text);
  return m;
}

// One conference whose messages each carry what some search must find or
// must not find; the comment gives the message index.
std::vector<MessageSpec> Conference() {
  return {
      /* 0 */ Message("ALICE ABCOTT", "ALL", "Modem trouble",
                      "My modem hangs up at 2400 baud.\nCall me tonight.\n"),
      /* 1 */
      Message("BOB MARSH", "CAROL DIAZ", "Printer driver",
              "Anyone have a driver\nfor the LaserJet?\n"),
      /* 2 */ Message("CAROL DIAZ", "BOB MARSH", "Re: Printer driver", ""),
      // A lone carriage return breaks the line; one before a line end
      // belongs to it.
      /* 3 */ Message("DAVE", "ALL", "Carriage", "first\rsecond\r\nthird\n"),
      // The reader shows nothing after a zero byte.
      /* 4 */ Message("ERIN", "ALL", "Zero", std::string("shown part\0after zero\n", 22)),
      // "spl" ends one message and "it" begins the next.
      /* 5 */ Message("FRANK", "ALL", "Ends", "this one ends with spl"),
      /* 6 */ Message("GRACE", "ALL", "Begins", "it begins here\n"),
      /* 7 */ Message("HANK", "ALL", "Backtrack", std::string(40, 'a') + "!\n"),
      /* 8 */ Message("IRIS", "ALL", std::string(23, 'a') + "!", "nothing here\n"),
      /* 9 */ Message("JACK", "ALL", "Mixed", "MiXeD CaSe words\nat the caf\x82\n"),
      // No line end at the end: the last block's padding follows.
      /* 10 */ Message("KIM", "ALL", "Padded", "trailing xyz"),
      /* 11 */ Message("LUIS", "ALL", "Modem again", "modem modem\n"),
  };
}
constexpr std::size_t kReadMessage = 11;

// A reading state of the conference with its headers loaded, as the
// header loader leaves it.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(Conference()); }

  void Load(const std::vector<MessageSpec>& messages) {
    PacketBuilder packet;
    for (const MessageSpec& m : messages) packet.Add(m);
    DeleteFile(JoinPath(dir_.Path(), IndexFileName(0)));  // from an earlier Load
    ASSERT_TRUE(packet.WriteDirectory(dir_.Path()));
    state_.directory = dir_.Path();
    state_.selector = 0;
    state_.index = ReadIndex(dir_.Path(), 0).value_or(Index{});
    state_.headerCount = ReadHeaders(dir_.Path(), &state_.index, state_.headers);
    ASSERT_EQ(state_.headerCount, messages.size());
    state_.listEntries.assign(state_.headerCount, ListEntry{});
    state_.readFlags.assign(state_.headerCount, 0);
  }

  FilterOutcome Search(const std::string& text, std::uint32_t flags,
                       const FilterProgressReport& report = {}) {
    PreparedFilter prepared = PrepareFilter({text, flags});
    EXPECT_EQ(prepared.problem, FilterProblem::kNone) << prepared.patternError.message;
    if (!prepared.matcher) return {};
    const std::optional<FilterInput> input = FilterInputOf(state_, {text, flags});
    EXPECT_TRUE(input);
    const std::atomic<bool> cancel{false};
    return SearchMessages(*input, *prepared.matcher, cancel, report);
  }

  // Starts `search` on the view, as the dialog does after its checks.
  bool StartSearch(FilterSearch& search, const FilterSettings& settings,
                   FilterProgressReport report) {
    PreparedFilter prepared = PrepareFilter(settings);
    std::optional<FilterInput> input = FilterInputOf(state_, settings);
    return prepared.matcher && input &&
           search.Start(std::move(*input), std::move(*prepared.matcher), std::move(report));
  }

  static std::set<std::size_t> Shown(const FilterOutcome& outcome) {
    std::set<std::size_t> shown;
    for (std::size_t i = 0; i < outcome.hidden.size(); ++i) {
      if (!outcome.hidden[i]) shown.insert(i);
    }
    return shown;
  }

  TempDir dir_;
  ReadingState state_;
};

struct SearchCase {
  const char* name;
  std::string text;
  std::uint32_t flags;
  std::set<std::size_t> shown;
  std::uint32_t skipped = 0;
};

TEST_F(FilterTest, SearchesShowWhatTheReaderShows) {
  state_.readFlags[kReadMessage] = 1;
  const std::uint32_t re = flag::kRegularExpression;
  const std::uint32_t cs = flag::kCaseSensitive;
  const std::uint32_t text = flag::kMessage;
  const std::set<std::size_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::vector<SearchCase> cases = {
      // Locations.
      {"subjects ignoring case", "modem", kFields, {0, 11}},
      {"sender", "diaz", flag::kSender, {2}},
      {"receiver", "diaz", flag::kReceiver, {1}},
      {"subject", "printer", flag::kSubject, {1, 2}},
      {"text", "driver", text, {1}},
      {"found by the sender, case ignored", "abc", flag::kSender | flag::kSubject, {0}},
      {"a text longer than every field", "ALICE ABCOTT AND FRIENDS", kFields, {}},
      // Case.
      {"plain, case-sensitive, no match", "Modem", text | cs, {}},
      {"plain, case-sensitive, match", "Modem", flag::kSubject | cs, {0, 11}},
      {"plain, case-sensitive, lower case", "modem", flag::kSubject | cs, {}},
      {"plain, ignoring case", "mixed case", text, {9}},
      {"plain, the case as stored", "MiXeD CaSe", text | cs, {9}},
      {"only A-Z fold", "CAF\x90", text, {}},
      {"other bytes as they are", "CAF\x82", text, {9}},
      // Text as shown.
      {"no match across a lone carriage return", "firstsecond", text, {}},
      {"a line between carriage returns", "second", text, {3}},
      {"nothing after a zero byte", "after zero", text, {}},
      {"the text before a zero byte", "shown part", text, {4}},
      {"no match across two messages", "split", text, {}},
      {"the end of one message", "spl", text, {5}},
      {"no match in the padding", "xyz ", text, {}},
      {"the end of a padded text", "trailing xyz", text, {10}},
      // Regular expressions.
      {"a line matches alone", "^second$", text | re, {3}},
      {"lines end at 0xE3", "baud\\.$", text | re, {0}},
      {"no match across a line end", "baud.*Call", text | re, {}},
      {"no match across a lone carriage return", "first.second", text | re, {}},
      {"caseless through the library: \\D stays \\D", "^\\D+ diaz$", flag::kSender | re, {2}},
      {"caseless through the library: [a-z] takes A-Z", "[a-z]+ marsh", flag::kSender | re, {1}},
      {"case-sensitive class", "[a-z]+ MARSH", flag::kSender | re | cs, {}},
      {"alternation over fields", "^(HANK|KIM)$", flag::kSender | re, {7, 10}},
      {"an empty match in a field", "x*", flag::kReceiver | re, all},
      {"an empty match in a text; no text never matches",
       "x*",
       text | re,
       {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"backtracking hits the limit in a text", "(a+)+$", text | re, {}, 1},
      {"backtracking hits the limit in a subject", "(a+)+$", flag::kSubject | re, {}, 1},
      {"a limit in the subject, a match in the text",
       "(a+)+$|nothing",
       flag::kSubject | text | re,
       {8},
       1},
      // Unread only.
      {"unread only", "modem", flag::kSubject | flag::kUnreadOnly, {0}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FilterOutcome outcome = Search(c.text, c.flags);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(Shown(outcome), c.shown);
    EXPECT_EQ(outcome.found, c.shown.size());
    EXPECT_EQ(outcome.searched, state_.headerCount);
    EXPECT_EQ(outcome.skipped, c.skipped);
  }
}

TEST_F(FilterTest, UnreadOnlyWithEveryMessageReadHidesAll) {
  state_.readFlags.assign(state_.headerCount, 1);
  std::vector<FilterProgress> reports;
  const FilterOutcome outcome =
      Search("a", kFields | flag::kUnreadOnly,
             [&reports](const FilterProgress& p) { reports.push_back(p); });
  EXPECT_TRUE(Shown(outcome).empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].finished);
  EXPECT_EQ(reports[0].found, 0u);
  EXPECT_EQ(reports[0].searched, state_.headerCount);
}

TEST_F(FilterTest, AViewWithoutMessagesFinishesAtOnce) {
  Load({});
  std::vector<FilterProgress> reports;
  const FilterOutcome outcome =
      Search("modem", kFields, [&reports](const FilterProgress& p) { reports.push_back(p); });
  EXPECT_TRUE(outcome.hidden.empty());
  EXPECT_TRUE(ApplyFilter(state_, outcome));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].finished);
  EXPECT_EQ(reports[0].searched, 0u);
}

TEST_F(FilterTest, UnreadOnlyIsDroppedWhereAViewKeepsNoReadMarks) {
  state_.readFlags.assign(state_.headerCount, 1);
  for (const ConferenceSelector selector : {kBookmarksSelector, kRepliesSelector}) {
    state_.selector = selector;
    EXPECT_FALSE(UnreadOnlyApplies(selector));
    const auto input = FilterInputOf(state_, {"modem", flag::kSubject | flag::kUnreadOnly});
    ASSERT_TRUE(input);
    EXPECT_EQ(input->flags, flag::kSubject);
  }
  EXPECT_TRUE(UnreadOnlyApplies(kPersonalSelector));
  EXPECT_TRUE(UnreadOnlyApplies(3));
}

TEST_F(FilterTest, RepliesViewSearchesTheReplyFile) {
  for (const char* text : {"reply about storms\n", "reply about pizza\n"}) {
    MessageHeader h = PacketBuilder::MakeHeader(Message("TEST USER", "ALL", "Re: x", ""), 1, "0");
    ASSERT_EQ(AppendReply(dir_.Path(), h, text, "TESTBBS"), 1);
  }
  state_.selector = kRepliesSelector;
  state_.control.bbsId = "TESTBBS";
  state_.index = ReadIndex(dir_.Path(), kRepliesSelector).value_or(Index{});
  state_.headerCount =
      ReadReplyHeaders(dir_.Path(), &state_.index, state_.headers, state_.control.bbsId);
  ASSERT_EQ(state_.headerCount, 2);
  EXPECT_EQ(Shown(Search("pizza", flag::kMessage)), (std::set<std::size_t>{1}));
}

TEST_F(FilterTest, MissingMessageFileStillSearchesTheFields) {
  ASSERT_TRUE(DeleteFile(JoinPath(dir_.Path(), "Messages.Dat")));
  const FilterOutcome outcome = Search("modem", kFields | flag::kMessage);
  EXPECT_EQ(Shown(outcome), (std::set<std::size_t>{0, 11}));
}

TEST(PrepareFilter, RefusesWhatTheDialogWarnsAbout) {
  EXPECT_EQ(PrepareFilter({"", kFields}).problem, FilterProblem::kNoSearchText);
  EXPECT_EQ(PrepareFilter({"abc", flag::kCaseSensitive | flag::kUnreadOnly}).problem,
            FilterProblem::kNoLocation);
  const PreparedFilter invalid = PrepareFilter({"(abc", kFields | flag::kRegularExpression});
  EXPECT_EQ(invalid.problem, FilterProblem::kInvalidPattern);
  EXPECT_FALSE(invalid.matcher);
  EXPECT_FALSE(invalid.patternError.message.empty());
  EXPECT_EQ(invalid.patternError.offset, 4u);
  // A pattern may not switch the library to UTF-8: texts are CP437.
  EXPECT_EQ(PrepareFilter({"(*UTF)abc", kFields | flag::kRegularExpression}).problem,
            FilterProblem::kInvalidPattern);
  const PreparedFilter ready = PrepareFilter({"(abc", kFields});
  EXPECT_EQ(ready.problem, FilterProblem::kNone);
  EXPECT_TRUE(ready.matcher);
}

TEST(MessageMatcher, PlainTextRules) {
  struct Case {
    const char* field;
    const char* searchText;
    bool caseSensitive;
    MatchResult expected;
  };
  const Case cases[] = {
      {"aab", "ab", false, MatchResult::kMatch},  // found after a false start
      {"AAB", "ab", false, MatchResult::kMatch},
      {"ab", "ab", false, MatchResult::kMatch},  // same length
      {"aB", "Ab", true, MatchResult::kNoMatch},
      {"a", "ab", false, MatchResult::kNoMatch},     // longer than the field
      {"xyzab", "zab", true, MatchResult::kMatch},   // at the very end
      {"abcabd", "abd", true, MatchResult::kMatch},  // a shift past a repeat
      {"", "a", false, MatchResult::kNoMatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " / " + c.searchText);
    EXPECT_EQ(MessageMatcher::Plain(c.searchText, c.caseSensitive).MatchField(c.field), c.expected);
  }
  // Long texts are looked through in pieces: the needle at every place of
  // one, across the pieces' edges, in either case, and near misses.
  for (std::size_t at = 0; at + 6 <= 100; ++at) {
    std::string field(100, 'e');
    field.replace(at, 6, "NeEdLe");
    SCOPED_TRACE(at);
    EXPECT_EQ(MessageMatcher::Plain("needle", false).MatchField(field), MatchResult::kMatch);
    EXPECT_EQ(MessageMatcher::Plain("NeEdLe", true).MatchField(field), MatchResult::kMatch);
    EXPECT_EQ(MessageMatcher::Plain("needle", true).MatchField(field), MatchResult::kNoMatch);
    EXPECT_EQ(MessageMatcher::Plain("neexle", false).MatchField(field), MatchResult::kNoMatch);
  }
  // A shown text holds no 0xE3 and no carriage return.
  EXPECT_EQ(MessageMatcher::Plain("a\xE3"
                                  "b",
                                  true)
                .MatchText("a\xE3"
                           "b"),
            MatchResult::kNoMatch);
  EXPECT_EQ(MessageMatcher::Plain("a\rb", true).MatchText("a\rb"), MatchResult::kNoMatch);
}

TEST(MessageMatcher, AttributeCodesAreNotMatchedButKludgeLinesAre) {
  struct Case {
    const char* search;
    bool regular;
    std::string stored;
    MatchResult expected;
  };
  const Case cases[] = {
      {"bright red", false, "A \x01Hbright \x01Rred\x01N word", MatchResult::kMatch},
      {"bright red$", true, "A \x01Hbright \x01Rred\x01N\xE3next", MatchResult::kMatch},
      {"Hbright", false, "A \x01Hbright", MatchResult::kNoMatch},
      // The kludge line above the text keeps its 0x01 and its letters.
      {"\x01MSGID: 1:2/3", false, "\x01MSGID: 1:2/3 1\xE3\x01Ytext", MatchResult::kMatch},
      {"^text", true, "\x01MSGID: 1:2/3 1\xE3\x01Ytext", MatchResult::kMatch},
      // A text of no attribute code keeps its 0x01 bytes.
      {"\x01[", false, "cursor \x01[ only", MatchResult::kMatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    PatternError error;
    std::optional<MessageMatcher> matcher =
        c.regular ? MessageMatcher::Regular(c.search, true, error)
                  : std::optional<MessageMatcher>(MessageMatcher::Plain(c.search, true));
    ASSERT_TRUE(matcher);
    EXPECT_EQ(matcher->MatchText(c.stored), c.expected);
  }
}

TEST(MessageMatcher, BacktrackingGivesUpOnALongLine) {
  PatternError error;
  auto matcher = MessageMatcher::Regular("(a+)+$", true, error);
  ASSERT_TRUE(matcher);
  const std::string longLine = std::string(5000, 'a') + "!";
  EXPECT_EQ(matcher->MatchText(longLine), MatchResult::kLimitHit);
  // The limit is per attempt: a plain long line is still searched to its end.
  auto simple = MessageMatcher::Regular("a!", true, error);
  ASSERT_TRUE(simple);
  EXPECT_EQ(simple->MatchText(longLine), MatchResult::kMatch);
}

TEST(ShownText, LinesAsTheReaderBreaksThem) {
  struct Case {
    std::string stored;
    std::string lines;  // joined by line feeds
  };
  const Case cases[] = {
      {"one\xE3two\xE3", "one\ntwo"},
      {"one\xE3two", "one\ntwo"},
      {"\xE3\xE3x", "\n\nx"},
      {"a\xE3\xE3", "a\n"},  // an empty line after the first
      {"\xE3", ""},          // one empty line
      {"a\r\xE3"
       "b",
       "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\nb"},
      {"a\r\r\xE3"
       "b",
       "a\n\nb"},
      {"a\nb\r", "a\nb"},
      {"last\xE3     ", "last"},  // padding
      {"keep \xE3  ", "keep "},   // a blank inside stays
      {std::string("cut\0rest\xE3", 9), "cut"},
  };
  for (const Case& c : cases) {
    std::string lines = "previous contents";
    JoinShownLines(ShownText(c.stored), lines);
    EXPECT_EQ(lines, c.lines) << c.stored;
  }
  EXPECT_TRUE(ShownText("     ").empty());
  EXPECT_TRUE(ShownText(std::string("\0x", 2)).empty());
}

TEST(MessageMatcher, ExpressionsMatchWithinOneLine) {
  struct Case {
    const char* pattern;
    const char* stored;
    MatchResult expected;
  };
  const Case cases[] = {
      {"^b",
       "a\xE3"
       "b",
       MatchResult::kMatch},
      {"a$",
       "xa\xE3"
       "b",
       MatchResult::kMatch},
      {"^$",
       "a\xE3\xE3"
       "b",
       MatchResult::kMatch},                   // the empty line between
      {"^$", "a\xE3", MatchResult::kNoMatch},  // no line after the last line end
      {"^$", "\xE3", MatchResult::kMatch},
      {"\\B$", "a\xE3", MatchResult::kNoMatch},
      {"a\\sb",
       "a\xE3"
       "b",
       MatchResult::kNoMatch},                    // only across the line end
      {"\\s+x", "a\xE3 x", MatchResult::kMatch},  // found first across it, then in a line
      {"[^q]+z",
       "ab\xE3"
       "cz",
       MatchResult::kMatch},
      {"(?:c|d)z",
       "ab\xE3"
       "cz",
       MatchResult::kMatch},
      // Assertions that look past a line see nothing there.
      {"(?<=\\s)b",
       "a\xE3"
       "b",
       MatchResult::kNoMatch},
      {"a(?!\\s)",
       "a\xE3"
       "b",
       MatchResult::kMatch},
      {"\\Ab",
       "a\xE3"
       "b",
       MatchResult::kMatch},
      {"a\\z",
       "a\xE3"
       "b",
       MatchResult::kMatch},
      {"(?s)a.b",
       "a\xE3"
       "b",
       MatchResult::kNoMatch},
      {"(?-m)^b",
       "a\xE3"
       "b",
       MatchResult::kMatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.stored);
    PatternError error;
    auto matcher = MessageMatcher::Regular(c.pattern, true, error);
    ASSERT_TRUE(matcher) << error.message;
    EXPECT_EQ(matcher->MatchText(c.stored), c.expected);
  }
}

class MessageTextSourceTest : public ::testing::Test {
 protected:
  std::string Path() const { return JoinPath(dir_.Path(), "Messages.Dat"); }
  TempDir dir_;
};

TEST_F(MessageTextSourceTest, ReadsEveryMessageInAnyOrder) {
  PacketBuilder packet;
  std::vector<std::int32_t> blocks;
  for (int i = 0; i < 300; ++i) {
    MessageSpec m;
    m.text = "message " + std::to_string(i) + "\n" +
             std::string(static_cast<std::size_t>(i * 37), static_cast<char>('a' + i % 26));
    blocks.push_back(packet.Add(m));
  }
  // Longer than one read ahead.
  MessageSpec big;
  big.text = std::string(3 * 1024 * 1024, 'b') + "\nend\n";
  blocks.push_back(packet.Add(big));
  ASSERT_TRUE(packet.WriteDirectory(dir_.Path()));
  const Index index = ReadIndex(dir_.Path(), 0).value_or(Index{});
  ASSERT_EQ(IndexCount(index), blocks.size());

  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < blocks.size(); ++i) order.push_back(i);
  std::vector<std::size_t> backwards(order.rbegin(), order.rend());
  std::vector<std::size_t> scattered;
  for (std::size_t i = 0; i < blocks.size(); ++i) scattered.push_back(i * 7 % blocks.size());
  for (const auto& sequence : {order, backwards, scattered}) {
    MessageTextSource source(Path());
    ASSERT_TRUE(source.IsOpen());
    for (const std::size_t i : sequence) {
      MessageHeader expectedHeader;
      const auto expected =
          ReadMessage(dir_.Path(), &index, static_cast<std::uint16_t>(i), expectedHeader);
      ASSERT_TRUE(expected);
      const auto message = source.Read(blocks[i]);
      ASSERT_TRUE(message) << i;
      std::string shown(ShownText(message->text));
      for (char& c : shown) {
        if (c == '\xE3') c = '\n';
      }
      ASSERT_EQ(shown, expected->substr(0, expected->find_last_not_of(' ') + 1)) << i;
      EXPECT_EQ(HeaderBlockCount(message->header), HeaderBlockCount(expectedHeader));
    }
  }
}

TEST_F(MessageTextSourceTest, StaysInsideTheFile) {
  PacketBuilder packet;
  MessageSpec counted;
  counted.text = "counted text\n";
  const std::int32_t first = packet.Add(counted);
  MessageSpec none = counted;
  none.blockCount = "1";
  const std::int32_t noText = packet.Add(none);
  MessageSpec blank = counted;
  blank.blockCount = "      ";
  const std::int32_t blankCount = packet.Add(blank);
  // The last message claims more blocks than the file holds.
  MessageSpec tooMany = counted;
  tooMany.blockCount = "999";
  const std::int32_t last = packet.Add(tooMany);
  ASSERT_TRUE(packet.WriteDirectory(dir_.Path()));

  MessageTextSource source(Path());
  ASSERT_TRUE(source.IsOpen());
  EXPECT_EQ(ShownText(source.Read(first)->text), "counted text\xE3");
  EXPECT_TRUE(source.Read(noText)->text.empty());
  EXPECT_TRUE(source.Read(blankCount)->text.empty());
  const auto cut = source.Read(last);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text.size(), kBlockSize);  // the one block the file has
  EXPECT_FALSE(source.Read(last + 2));      // past the end of the file
  EXPECT_FALSE(source.Read(kInvalidBlock));
  EXPECT_FALSE(source.Read(0x7FFFFFFF));

  EXPECT_FALSE(MessageTextSource(JoinPath(dir_.Path(), "Missing.Dat")).IsOpen());
  EXPECT_FALSE(MessageTextSource(JoinPath(dir_.Path(), "Missing.Dat")).Read(first));
}

// A larger conference, for the reports and for stopping.
class FilterProgressTest : public FilterTest {
 protected:
  static constexpr std::size_t kMessages = 1000;
  void SetUp() override {
    std::vector<MessageSpec> messages;
    for (std::size_t i = 0; i < kMessages; ++i) {
      messages.push_back(Message("SENDER", "ALL", i % 3 == 0 ? "third" : "other", "text\n"));
    }
    Load(messages);
  }
};

TEST_F(FilterProgressTest, ReportsEveryIntervalAndOnceFinished) {
  std::vector<FilterProgress> reports;
  const FilterOutcome outcome = Search(
      "third", flag::kSubject, [&reports](const FilterProgress& p) { reports.push_back(p); });
  ASSERT_EQ(reports.size(), kMessages / kProgressInterval + 1);
  for (std::size_t r = 0; r + 1 < reports.size(); ++r) {
    EXPECT_EQ(reports[r].searched, (r + 1) * kProgressInterval);
    EXPECT_EQ(reports[r].found, (reports[r].searched + 2) / 3);
    EXPECT_FALSE(reports[r].finished);
  }
  EXPECT_TRUE(reports.back().finished);
  EXPECT_EQ(reports.back().searched, kMessages);
  EXPECT_EQ(reports.back().found, (kMessages + 2) / 3);
  EXPECT_EQ(outcome.found, reports.back().found);
}

TEST_F(FilterProgressTest, CountsBeyondSixteenSignedBits) {
  // The counts are whole numbers of any size: a view of 40 000 messages
  // that all match ends with 40 000, not a negative number.
  std::vector<MessageSpec> messages(40000, Message("SENDER", "ALL", "same", ""));
  Load(messages);
  FilterProgress last;
  Search("same", flag::kSubject, [&last](const FilterProgress& p) { last = p; });
  EXPECT_TRUE(last.finished);
  EXPECT_EQ(last.searched, 40000u);
  EXPECT_EQ(last.found, 40000u);
}

TEST_F(FilterProgressTest, AThreadedSearchStopsWhenCancelled) {
  FilterSearch search;
  std::vector<FilterProgress> reports;
  ASSERT_TRUE(StartSearch(search, {"third", flag::kSubject}, [&](const FilterProgress& p) {
    reports.push_back(p);
    search.Cancel();
  }));
  const FilterOutcome outcome = search.Finish();
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.searched, kProgressInterval);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports.back().finished);
  EXPECT_EQ(reports.back().searched, kProgressInterval);

  // A stopped search changes nothing in the list.
  state_.listEntries[5].hidden = 1;
  EXPECT_FALSE(ApplyFilter(state_, outcome));
  EXPECT_EQ(state_.listEntries[5].hidden, 1);
}

TEST_F(FilterProgressTest, AThreadedSearchMarksTheListAndClearShowsAll) {
  FilterSearch search;
  std::atomic<int> finishedReports{0};
  ASSERT_TRUE(
      StartSearch(search, {"third", flag::kSubject}, [&finishedReports](const FilterProgress& p) {
        if (p.finished) ++finishedReports;
      }));
  const FilterOutcome outcome = search.Finish();
  EXPECT_EQ(finishedReports, 1);
  ASSERT_TRUE(ApplyFilter(state_, outcome));
  for (std::size_t i = 0; i < kMessages; ++i) {
    EXPECT_EQ(state_.listEntries[i].hidden, i % 3 == 0 ? 0 : 1) << i;
  }
  ClearFilter(state_);
  for (const ListEntry& entry : state_.listEntries) EXPECT_EQ(entry.hidden, 0);

  // An outcome over another number of messages is refused.
  state_.listEntries.pop_back();
  EXPECT_FALSE(ApplyFilter(state_, outcome));
}

TEST(FilterSettings, AViewStartsFromTheLastFilter) {
  const FilterSettings initial = InitialFilter();
  EXPECT_EQ(initial.searchText, "");
  EXPECT_EQ(initial.flags, kFields);
  LastFilter() = {"storm", flag::kMessage | flag::kCaseSensitive};
  ReadingState state;
  FilterSettings& first = ViewFilter(state);
  EXPECT_EQ(first.searchText, "storm");
  EXPECT_EQ(first.flags, flag::kMessage | flag::kCaseSensitive);
  first.searchText = "changed";
  LastFilter() = initial;
  // Made once; later calls return the view's own settings.
  EXPECT_EQ(ViewFilter(state).searchText, "changed");
}

}  // namespace
}  // namespace tavro
