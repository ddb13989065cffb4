#include "reader/reading/thread_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_extensions.h"
#include "tools/packet_generator.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

constexpr SortOrder kByThread = {{kSortThread, kSortNone, kSortNone}, {false, false, false}};

// One message of a small view: what its header says and the ids it
// carries, written M("A", "10:00", "Topic").Id("a").Answers("b").
struct Message {
  std::string label, time, subject;
  std::string id, replyTo, number, reference;
  std::uint16_t conference = 0;
  std::string from = "SENDER";

  Message Id(std::string v) const { return With(&Message::id, std::move(v)); }
  Message Answers(std::string v) const { return With(&Message::replyTo, std::move(v)); }
  Message Number(std::string v) const { return With(&Message::number, std::move(v)); }
  Message Reference(std::string v) const { return With(&Message::reference, std::move(v)); }
  Message From(std::string v) const { return With(&Message::from, std::move(v)); }
  Message Conference(std::uint16_t v) const {
    Message m = *this;
    m.conference = v;
    return m;
  }

 private:
  Message With(std::string Message::*field, std::string value) const {
    Message m = *this;
    m.*field = std::move(value);
    return m;
  }
};

Message M(std::string label, std::string time, std::string subject) {
  Message m;
  m.label = std::move(label);
  m.time = std::move(time);
  m.subject = std::move(subject);
  return m;
}

MessageHeader Loaded(const Message& m) {
  MessageSpec spec;
  spec.date = "01-11-26";
  spec.time = m.time;
  spec.subject = m.subject;
  spec.from = m.from;
  spec.reference = m.reference;
  spec.conference = m.conference;
  MessageHeader h = PacketBuilder::MakeHeader(spec, 1, m.number);
  TrimField(h.bytes + header::kTo);
  TrimField(h.bytes + header::kFrom);
  TrimField(h.bytes + header::kSubject);
  return h;
}

// Every message exactly once, depths that only ever go one deeper, and a
// missing parent only where a thread starts.
void ExpectWholeForest(const ThreadOrder& threads, std::size_t count) {
  ASSERT_EQ(threads.order.size(), count);
  ASSERT_EQ(threads.depth.size(), count);
  ASSERT_EQ(threads.parentMissing.size(), count);
  std::vector<bool> seen(count, false);
  for (std::size_t p = 0; p < count; ++p) {
    ASSERT_LT(threads.order[p], count);
    EXPECT_FALSE(seen[threads.order[p]]) << "message " << threads.order[p] << " shown twice";
    seen[threads.order[p]] = true;
    const int before = p == 0 ? -1 : threads.depth[p - 1];
    EXPECT_LE(threads.depth[p], before + 1) << "at position " << p;
    if (threads.parentMissing[p]) {
      EXPECT_EQ(threads.depth[p], 0) << "at position " << p;
    }
  }
}

// The display as labels, each after a dot per level of depth and a "?"
// where the message answers one the view does not hold: "A .B ..C ?D".
std::string Shown(const std::vector<Message>& messages, const ThreadOrder& threads) {
  std::string shown;
  for (std::size_t p = 0; p < threads.order.size(); ++p) {
    if (p) shown += ' ';
    shown += std::string(threads.depth[p], '.') + (threads.parentMissing[p] ? "?" : "") +
             messages[threads.order[p]].label;
  }
  return shown;
}

struct ThreadCase {
  const char* name;
  std::vector<Message> messages;  // in index order
  std::string expected;
  SortOrder sort = kByThread;
  bool byReference = true;
};

TEST(OrderThreads, PutsEachReplyUnderWhatItAnswers) {
  // Two threads, begun by ZED and by ALF; ALF answers ZED's.
  const std::vector<Message> byZedAndAlf = {M("A", "10:00", "T1").Id("a").From("ZED"),
                                            M("B", "10:01", "T2").Id("b").From("ALF"),
                                            M("R", "10:02", "T3").Answers("a").From("ALF")};
  const std::vector<ThreadCase> cases = {
      {"ids: replies under what they answer, each level in the order written",
       {M("A", "10:00", "Topic").Id("a"), M("C", "10:03", "Re: Topic").Id("c").Answers("b"),
        M("B", "10:01", "Re: Topic").Id("b").Answers("a"),
        M("D", "10:02", "Re: Topic").Id("d").Answers("a"), M("E", "09:00", "Other").Id("e")},
       "E A .B ..C .D"},
      {"references only: the number the reference field names",
       {M("A", "10:00", "One").Number("100"),
        M("C", "10:02", "Three").Number("102").Reference("101"),
        M("B", "10:01", "Two").Number("101").Reference("100"),
        M("D", "10:03", "Four").Number("103").Reference("100")},
       "A .B ..C .D"},
      {"a reference names a message of its own conference",
       {M("A", "10:00", "First").Number("5").Conference(1),
        M("B", "10:01", "Second").Number("5").Conference(2),
        M("C", "10:02", "Third").Number("6").Reference("5").Conference(2)},
       "A B .C"},
      {"subjects only: Re: in any case, with or without its blank, under the original",
       {M("R1", "10:01", "Re: Lunch plans"), M("O", "10:00", "Lunch plans"),
        M("R2", "10:02", "RE:lunch plans"), M("X", "10:03", "Re: Lunch")},
       "O .R1 .R2 ?X"},
      {"subjects: under the latest original written before the reply, else the first",
       {M("W1", "10:00", "Weekly chat"), M("R1", "10:01", "Re: Weekly chat"),
        M("W2", "11:00", "Weekly chat"), M("R2", "11:01", "Re: Weekly chat"),
        M("R0", "09:00", "Re: Weekly chat")},
       "W1 .R0 .R1 W2 .R2"},
      {"subjects: without the original, the replies gather under the earliest, marked",
       {M("R1", "10:01", "Re: Storm"), M("R2", "10:00", "Re: Storm"), M("R3", "10:02", "re:storm")},
       "?R2 .R1 .R3"},
      {"subjects: a long one matches on the characters a Re: leaves of it",
       {M("O", "10:00", "Meeting agenda for next week"),
        M("R", "10:01", "Re: Meeting agenda for next week"), M("X", "10:02", "Re: Meeting")},
       "O .R ?X"},
      {"an id outranks the reference, the reference outranks the subject",
       {M("A", "10:00", "Topic").Id("a").Number("1"), M("B", "10:01", "Topic").Id("b").Number("2"),
        M("C", "10:02", "Re: Topic").Id("c").Answers("a").Number("3").Reference("2"),
        M("D", "10:03", "Re: Topic").Number("4").Reference("1")},
       "A .C .D B"},
      {"a parent not in the view: the reference, then the subject, then a thread of its own",
       {M("A", "10:00", "Topic").Number("1"), M("A2", "10:01", "Topic").Number("2"),
        M("B", "10:02", "Re: Topic").Answers("gone").Number("3").Reference("1"),
        M("C", "10:03", "Re: Topic").Answers("gone").Number("4").Reference("99"),
        M("D", "10:04", "Another").Answers("gone").Number("5").Reference("98")},
       "A .B A2 .C ?D"},
      {"two ids answering each other: the earlier message starts the thread, unmarked",
       {M("B", "10:01", "Q").Id("b").Answers("a"), M("A", "10:00", "P").Id("a").Answers("b")},
       "A .B"},
      {"references in a circle: the same",
       {M("B", "10:01", "Q").Number("2").Reference("1"),
        M("A", "10:00", "P").Number("1").Reference("2")},
       "A .B"},
      {"a circle of three ids loses the link of its earliest message",
       {M("A", "10:02", "P").Id("a").Answers("c"), M("B", "10:00", "Q").Id("b").Answers("a"),
        M("C", "10:01", "R").Id("c").Answers("b")},
       "B .C ..A"},
      {"a circle of an id and a subject loses the subject, though the later link",
       {M("O", "10:00", "Plan").Id("o").Answers("r"), M("R", "10:01", "Re: Plan").Id("r")},
       "R .O"},
      {"a message naming itself by id and reference: the subject decides",
       {M("S", "10:00", "Re: Self").Id("s").Answers("s").Number("7").Reference("7"),
        M("O", "09:30", "Self"), M("C", "09:00", "Other")},
       "C O .S"},
      {"a message naming itself by subject too starts a thread",
       {M("S", "10:00", "Re: Self").Id("s").Answers("s").Number("7").Reference("7")},
       "?S"},
      {"a duplicated id or number belongs to the first message that has it",
       {M("A", "10:00", "One").Id("x").Number("5"), M("B", "10:01", "Two").Id("x").Number("5"),
        M("C", "10:02", "Three").Answers("x"), M("D", "10:03", "Four").Number("6").Reference("5")},
       "A .C .D B"},
      {"the replies view: reference fields are not followed",
       {M("A", "10:00", "One").Number("1"), M("B", "10:01", "Two").Number("2").Reference("1")},
       "A B",
       kByThread,
       false},
      {"descending: the newest thread first, replies still in the order written",
       {M("A", "10:00", "Topic").Id("a"), M("C", "10:02", "Re: Topic").Answers("a"),
        M("B", "10:01", "Re: Topic").Answers("a"), M("D", "10:03", "Other")},
       "D A .B .C",
       {{kSortThread, kSortNone, kSortNone}, {1, 0, 0}}},
      {"the secondary level orders the threads by their first message",
       byZedAndAlf,
       "B A .R",
       {{kSortThread, kSortSender, kSortNone}, {0, 0, 0}}},
      {"the secondary level in its own direction",
       byZedAndAlf,
       "A .R B",
       {{kSortThread, kSortSender, kSortNone}, {0, 1, 0}}},
      {"the primary direction turns the secondary level too",
       byZedAndAlf,
       "A .R B",
       {{kSortThread, kSortSender, kSortNone}, {1, 0, 0}}},
      {"the tertiary level where the secondary one ties",
       {M("A", "10:00", "Same").From("ZED"), M("B", "10:01", "Same").From("ALF"),
        M("C", "10:02", "Alpha").From("MAX")},
       "C B A",
       {{kSortThread, kSortSubject, kSortSender}, {0, 0, 0}}},
  };
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MessageHeader> headers;
    std::vector<MessageIds> ids;
    for (const Message& m : c.messages) {
      headers.push_back(Loaded(m));
      ids.push_back({m.id, m.replyTo});
    }
    const ThreadOrder threads = OrderThreads(headers, headers.size(), ids, c.sort, c.byReference);
    ExpectWholeForest(threads, headers.size());
    EXPECT_EQ(Shown(c.messages, threads), c.expected);
  }
}

TEST(OrderThreads, EmptyViewAndFewerIdsThanMessages) {
  EXPECT_TRUE(OrderThreads({}, 0, {}, kByThread, true).order.empty());
  // The count cuts the headers; ids past their end are none.
  const std::vector<Message> messages = {M("A", "10:00", "One").Number("1"),
                                         M("B", "10:01", "Two").Number("2").Reference("1"),
                                         M("C", "10:02", "Three").Number("3").Reference("2")};
  std::vector<MessageHeader> headers;
  for (const Message& m : messages) headers.push_back(Loaded(m));
  const ThreadOrder threads = OrderThreads(headers, 2, {{"a", ""}}, kByThread, true);
  ExpectWholeForest(threads, 2);
  EXPECT_EQ(Shown(messages, threads), "A .B");
}

// The largest view: one chain as deep as it can be, and one circle through
// every message. Neither may recurse or loop.
TEST(OrderThreads, WholeViewChainAndCircle) {
  constexpr std::size_t kCount = kMaxLoadedMessages;
  std::vector<MessageHeader> headers(kCount, Loaded(M("", "10:00", "Topic")));
  std::vector<MessageIds> chain(kCount), circle(kCount);
  // Listed newest first: message m answers message m + 1.
  for (std::size_t m = 0; m < kCount; ++m) {
    chain[m] = {std::to_string(m), m + 1 < kCount ? std::to_string(m + 1) : ""};
    circle[m] = {std::to_string(m), std::to_string((m + 1) % kCount)};
  }
  const ThreadOrder deep = OrderThreads(headers, kCount, chain, kByThread, true);
  ExpectWholeForest(deep, kCount);
  EXPECT_EQ(deep.order.front(), kCount - 1);
  EXPECT_EQ(deep.depth.back(), kCount - 1);

  // All written at once: the circle is cut at the first message in index order.
  const ThreadOrder round = OrderThreads(headers, kCount, circle, kByThread, true);
  ExpectWholeForest(round, kCount);
  EXPECT_EQ(std::count(round.depth.begin(), round.depth.end(), 0), 1);
  EXPECT_EQ(round.order.front(), 0);
  EXPECT_EQ(round.order[1], kCount - 1);
}

TEST(OrderThreads, ThreadKeyComparesNothing) {
  SortRecord a, b;
  a.header = Loaded(M("A", "10:00", "Apple"));
  b.header = Loaded(M("B", "11:00", "Banana"));
  a.sort = b.sort = kByThread;
  EXPECT_EQ(CompareMessages(a, b), 0);
  // Below the primary level it is a level that ties.
  a.sort = b.sort = {{kSortDate, kSortThread, kSortSubject}, {false, false, false}};
  b.header = Loaded(M("B", "10:00", "Banana"));
  EXPECT_LT(CompareMessages(a, b), 0);
}

// A conference's reading state with its headers loaded.
void LoadConference(ReadingState& state, const std::string& directory,
                    ConferenceSelector selector) {
  state.directory = directory;
  state.selector = selector;
  auto index = ReadIndex(directory, selector);
  ASSERT_TRUE(index);
  state.index = std::move(*index);
  ASSERT_TRUE(StartHeaderLoad(state));
  state.headersReady.Wait();
}

std::string Number(const MessageHeader& h) {
  return std::to_string(HeaderNumber(h, header::kNumber, header::kNumberWidth));
}

TEST(SortMessagesByThread, TakesIdsFromHeadersDatAndKludgeLines) {
  PacketBuilder packet;
  const auto add = [&packet](const std::string& number, const std::string& time,
                             const std::string& subject, const std::string& text) {
    MessageSpec m;
    m.number = number;
    m.time = time;
    m.subject = subject;
    m.text = text;
    return packet.Add(m);
  };
  add("1", "10:00", "Alpha", "@MSGID: <a@lakeside>\nHello\n");
  add("2", "10:01", "Beta", "@REPLY: <a@lakeside>\n@MSGID: <b@lakeside>\nHi\n");
  add("3", "10:02", "Gamma", "\x01MSGID: 1:2/3 00c0ffee\nNet mail\n");
  add("4", "10:03", "Delta", "\x01REPLY: 1:2/3 00c0ffee\nAnswer\n");
  // HEADERS.DAT outranks the text's own line.
  const std::int32_t fifth = add("5", "10:04", "Epsilon", "@REPLY: <a@lakeside>\nLate\n");
  packetgen::HeadersDatSection section;
  section.headerOffset = static_cast<std::uint64_t>(fifth) * kBlockSize;
  section.keys = {
      {"Message-ID", "<e@lakeside>"}, {"In-Reply-To", "<b@lakeside>"}, {"Subject", "Epsilon"}};
  packet.AddFile("Headers.Dat", packetgen::HeadersDatText({section}));
  TempDir dir;
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  ReadingState state;
  LoadConference(state, dir.Path(), 0);
  state.sort = kByThread;
  SortMessages(state);
  std::string shown;
  for (std::size_t p = 0; p < state.order.size(); ++p) {
    shown += std::string(state.threadDepth[p], '.') + Number(state.headers[state.order[p]]) + " ";
  }
  EXPECT_EQ(shown, "1 .2 ..5 3 .4 ");

  // Any other order has no depths.
  state.sort = {{kSortNumber, kSortNone, kSortNone}, {true, false, false}};
  SortMessages(state);
  EXPECT_TRUE(state.threadDepth.empty());
  EXPECT_EQ(state.order.front(), 4);
}

// A generated packet of a BBS of today: every reply of it names its original
// by id and by reference, and the original is in the same conference.
TEST(SortMessagesByThread, GeneratedPacketReadBackInThreadOrder) {
  packetgen::GeneratorOptions options;
  options.messages = 400;
  options.conferences = 2;
  options.extensions = true;
  TempDir dir;
  ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(dir.Path()));

  for (ConferenceSelector conference = 0; conference < 2; ++conference) {
    SCOPED_TRACE(conference);
    ReadingState state;
    LoadConference(state, dir.Path(), conference);
    state.sort = kByThread;
    SortMessages(state);
    ThreadOrder threads{state.order, state.threadDepth, state.threadParentMissing};
    ExpectWholeForest(threads, state.headerCount);

    std::vector<std::uint16_t> parentAt;  // the open position at each depth
    std::size_t replies = 0;
    for (std::size_t p = 0; p < state.order.size(); ++p) {
      const MessageHeader& h = state.headers[state.order[p]];
      const std::uint16_t depth = state.threadDepth[p];
      parentAt.resize(depth);
      const std::int32_t reference = HeaderNumber(h, header::kReference, header::kReferenceWidth);
      if (depth == 0) {
        EXPECT_EQ(reference, 0) << "message " << Number(h) << " has lost its original";
      } else {
        ++replies;
        const MessageHeader& parent = state.headers[state.order[parentAt.back()]];
        EXPECT_EQ(std::to_string(reference), Number(parent)) << "message " << Number(h);
      }
      // Siblings come in the order written.
      if (p > 0 && state.threadDepth[p - 1] >= depth && depth > 0) {
        std::size_t sibling = p - 1;
        while (state.threadDepth[sibling] > depth) --sibling;
        EXPECT_LE(WrittenOrder(state.headers[state.order[sibling]]), WrittenOrder(h));
      }
      parentAt.push_back(static_cast<std::uint16_t>(p));
    }
    EXPECT_GT(replies, state.headerCount / 4u);
  }
}

}  // namespace
}  // namespace tavro
