/*
 * Checks that message headers compare and sort by up to three levels of keys, each with its own
 * direction, and that display positions map to message indexes and back. Small helpers turn text
 * values into packet headers, which go either in pairs straight to CompareMessages or as a list
 * into a ReadingState. A state gets its headers and ready signal first, then its sort levels and,
 * for the time zone cases, its written times, before SortMessages fills state.order. Entry p of
 * that vector is the index of the message shown at position p. CompareMessages reports ties as 0;
 * SortMessages leaves tied messages in index order.
 */
#include "reader/reading/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/packet_builder.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;

// A header as the loader leaves it: names trimmed.
MessageHeader Loaded(const MessageSpec& spec, const std::string& number = "1") {
  MessageHeader h = PacketBuilder::MakeHeader(spec, 1, number);
  // Trimming works in place on the header's raw bytes, at the fixed offset of each field. The
  // number is left as given, so a case such as "  42" still brings its leading blanks to the
  // comparison.
  TrimField(h.bytes + header::kTo);
  TrimField(h.bytes + header::kFrom);
  TrimField(h.bytes + header::kSubject);
  return h;
}

// Sender and receiver have defaults that are the same for every message, so two specs that name
// only date, time and subject tie on both names. The sender comes before the receiver in the
// argument list, the reverse of their order in the trimming above.
MessageSpec Spec(const std::string& date, const std::string& time, const std::string& subject,
                 const std::string& from = "SENDER", const std::string& to = "ALL") {
  MessageSpec spec;
  spec.date = date;
  spec.time = time;
  spec.subject = subject;
  spec.from = from;
  spec.to = to;
  return spec;
}

// One fixed date and time for all subject cases, so that nothing but the subject can tell two such
// messages apart.
MessageSpec Subject(const std::string& subject) { return Spec("01-11-26", "12:00", subject); }

// One pair of messages and the result their comparison must have: negative when a is shown before
// b, positive when b comes first, 0 for a tie.
struct CompareCase {
  const char* name;
  // Three keys, then three direction flags, nonzero for descending. The primary flag also reverses
  // the result of the secondary level: with {1, 0, 0} on date and time, 10:00 against 11:00 on one
  // date gives -1 by time and is turned to 1. With {1, 1, 0} the two reversals cancel and the
  // result is -1 again.
  SortOrder sort;
  MessageSpec a;
  // Kept as text because the comparison has to parse it: "5" must come before "12", where a text
  // comparison would put "12" first.
  std::string numberA;
  MessageSpec b;
  std::string numberB;
  int expected;  // sign of CompareMessages(a, b)
};

// Each case pins one rule, with both messages alike in whatever the rule does not concern, or set
// against each other to expose a wrong reading. In the receiver case the senders A and Z would
// give -1, while the receivers zed and ADAM give the expected 1.
TEST(CompareMessages, FollowsTheKeysDirectionsAndFieldRules) {
  // Shared by both sides of the number cases, so only the number text passed beside it can make a
  // difference.
  const MessageSpec plain = Subject("x");
  // Subjects compare over 21 characters with a leading "Re:" and its blank counted in, so "Re: "
  // leaves 17 for the text. "Re: ABCDEFGHIJKLMNOPQ" therefore keeps 17 letters and
  // "Re:ABCDEFGHIJKLMNOPQR" keeps 18; the shorter text is a prefix of the longer and sorts first,
  // giving -1. For names, bytes must be taken as unsigned: 0x82 is 130 and follows "z" at 122, but
  // as a signed char it would be negative and come before every letter.
  const std::vector<CompareCase> cases = {
      // The primary direction also turns the secondary result.
      {"date descending, time ascending: later time first",
       {{kSortDate, kSortTime, kSortNone}, {1, 0, 0}},
       Spec("05-01-94", "10:00", "x"),
       "1",
       Spec("05-01-94", "11:00", "x"),
       "1",
       1},
      {"date descending, time descending: earlier time first",
       {{kSortDate, kSortTime, kSortNone}, {1, 1, 0}},
       Spec("05-01-94", "10:00", "x"),
       "1",
       Spec("05-01-94", "11:00", "x"),
       "1",
       -1},
      {"date descending decides first",
       {{kSortDate, kSortTime, kSortNone}, {1, 0, 0}},
       Spec("05-01-94", "23:00", "x"),
       "1",
       Spec("05-02-94", "01:00", "x"),
       "1",
       1},
      // Dates order by year, month, day; 80-99 are 19xx, 00-79 20xx.
      {"12-31-93 before 01-01-94",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("12-31-93", "12:00", "x"),
       "1",
       Spec("01-01-94", "12:00", "x"),
       "1",
       -1},
      {"09-26-93 before 08-16-94",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("09-26-93", "12:00", "x"),
       "1",
       Spec("08-16-94", "12:00", "x"),
       "1",
       -1},
      {"12-31-99 before 01-01-00",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("12-31-99", "12:00", "x"),
       "1",
       Spec("01-01-00", "12:00", "x"),
       "1",
       -1},
      {"01-01-79 (2079) after 01-01-80 (1980)",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-79", "12:00", "x"),
       "1",
       Spec("01-01-80", "12:00", "x"),
       "1",
       1},
      {"the month before the day",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("02-01-94", "12:00", "x"),
       "1",
       Spec("01-31-94", "12:00", "x"),
       "1",
       1},
      {"date descending turns the year rule",
       {{kSortDate, kSortNone, kSortNone}, {1, 0, 0}},
       Spec("09-26-93", "12:00", "x"),
       "1",
       Spec("08-16-94", "12:00", "x"),
       "1",
       1},
      {"the same date: the time level decides",
       {{kSortDate, kSortTime, kSortNone}, {0, 0, 0}},
       Spec("08-16-94", "12:01", "x"),
       "1",
       Spec("08-16-94", "12:00", "x"),
       "1",
       1},
      {"separators are not looked at",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("09/26/93", "12:00", "x"),
       "1",
       Spec("08-16-94", "12:00", "x"),
       "1",
       -1},
      // A date without its six digits sorts before every readable one;
      // between two such dates the stored bytes decide.
      {"a one-digit month before a readable date",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("9-1-94", "12:00", "x"),
       "1",
       Spec("01-01-80", "12:00", "x"),
       "1",
       -1},
      {"a readable date after a blank one",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-80", "12:00", "x"),
       "1",
       Spec("", "12:00", "x"),
       "1",
       1},
      {"two unreadable dates by their bytes",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("9-1-94", "12:00", "x"),
       "1",
       Spec("10-1-94", "12:00", "x"),
       "1",
       1},
      {"two unreadable dates with the same bytes",
       {{kSortDate, kSortTime, kSortNone}, {0, 0, 0}},
       Spec("XX-01-94", "10:00", "x"),
       "1",
       Spec("XX-01-94", "09:00", "x"),
       "1",
       1},
      {"time compared byte by byte",
       {{kSortTime, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "09:59", "x"),
       "1",
       Spec("01-01-94", "10:00", "x"),
       "1",
       -1},
      // Subjects.
      {"Re: Meeting before meeting agenda (17 characters, shorter first)",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Re: Meeting"),
       "1",
       Subject("meeting agenda"),
       "1",
       -1},
      {"meeting agenda after Re: Meeting (n taken from b)",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("meeting agenda"),
       "1",
       Subject("Re: Meeting"),
       "1",
       1},
      {"RE:Lunch equals re: lunch",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("RE:Lunch"),
       "1",
       Subject("re: lunch"),
       "1",
       0},
      {"only the first 21 characters count",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("ABCDEFGHIJKLMNOPQRSTUxyz"),
       "1",
       Subject("ABCDEFGHIJKLMNOPQRSTUabc"),
       "1",
       0},
      {"the 21st character counts",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("ABCDEFGHIJKLMNOPQRSTA"),
       "1",
       Subject("ABCDEFGHIJKLMNOPQRSTB"),
       "1",
       -1},
      {"17 characters after Re: ",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Re: ABCDEFGHIJKLMNOPQxyz"),
       "1",
       Subject("Re: ABCDEFGHIJKLMNOPQabc"),
       "1",
       0},
      {"the 17th character after Re: counts",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Re: ABCDEFGHIJKLMNOPA"),
       "1",
       Subject("Re: ABCDEFGHIJKLMNOPB"),
       "1",
       -1},
      {"a reply's subject equals its original's",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Re: Lunch"),
       "1",
       Subject("Lunch"),
       "1",
       0},
      {"after unequal prefixes the text cut at 21 characters sorts first",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Re: ABCDEFGHIJKLMNOPQ"),
       "1",
       Subject("Re:ABCDEFGHIJKLMNOPQR"),
       "1",
       -1},
      {"Re without a colon is part of the subject",
       {{kSortSubject, kSortNone, kSortNone}, {0, 0, 0}},
       Subject("Rex"),
       "1",
       Subject("Re:x"),
       "1",
       -1},
      // Names ignore the case of A-Z only; other bytes compare unsigned.
      {"sender ignores case",
       {{kSortSender, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "12:00", "x", "john smith"),
       "1",
       Spec("01-01-94", "12:00", "x", "JOHN SMITH"),
       "1",
       0},
      {"sender alphabetical",
       {{kSortSender, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "12:00", "x", "ALICE"),
       "1",
       Spec("01-01-94", "12:00", "x", "bob"),
       "1",
       -1},
      {"sender high bytes after letters",
       {{kSortSender, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "12:00", "x", "\x82tienne"),
       "1",
       Spec("01-01-94", "12:00", "x", "zed"),
       "1",
       1},
      {"receiver field",
       {{kSortReceiver, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "12:00", "x", "A", "zed"),
       "1",
       Spec("01-01-94", "12:00", "x", "Z", "ADAM"),
       "1",
       1},
      // Numbers are read as numbers, never past their 7 characters.
      {"5 before 12",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       plain,
       "5",
       plain,
       "12",
       -1},
      {"leading blanks skipped",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       plain,
       "  42",
       plain,
       "7",
       1},
      {"a 7-digit number ends at its field",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       Spec("12-31-93", "12:00", "x"),
       "1234567",
       Spec("01-01-94", "12:00", "x"),
       "1234567",
       0},
      {"number descending",
       {{kSortNumber, kSortNone, kSortNone}, {1, 0, 0}},
       plain,
       "1",
       plain,
       "2",
       1},
      // Levels that do not sort.
      {"no primary key: all equal",
       {{kSortNone, kSortTime, kSortNone}, {0, 0, 0}},
       Spec("01-01-94", "09:00", "x"),
       "1",
       Spec("01-01-94", "10:00", "x"),
       "2",
       0},
      {"unknown primary key: all equal",
       {{kSortThread, kSortTime, kSortNumber}, {0, 0, 0}},
       Spec("01-01-94", "09:00", "x"),
       "1",
       Spec("01-01-94", "10:00", "x"),
       "2",
       0},
      {"unknown secondary key: tertiary decides",
       {{kSortNumber, static_cast<SortKey>(9), kSortTime}, {0, 1, 0}},
       Spec("01-01-94", "09:00", "x"),
       "1",
       Spec("01-01-94", "10:00", "x"),
       "1",
       -1},
      {"tertiary descending",
       {{kSortNumber, kSortDate, kSortTime}, {0, 0, 1}},
       Spec("01-01-94", "09:00", "x"),
       "1",
       Spec("01-01-94", "10:00", "x"),
       "1",
       1},
      {"equal on every level, primary descending",
       {{kSortDate, kSortTime, kSortSubject}, {1, 1, 1}},
       Spec("01-01-94", "09:00", "x"),
       "1",
       Spec("01-01-94", "09:00", "x"),
       "1",
       0},
  };
  for (const auto& c : cases) {
    // Both records carry the same sort levels and differ in their second member, 0 and 1. The
    // cases that expect 0 thus also demand that this member does not break a tie.
    const SortRecord ra{c.sort, 0, Loaded(c.a, c.numberA)};
    const SortRecord rb{c.sort, 1, Loaded(c.b, c.numberB)};
    const int r = CompareMessages(ra, rb);
    // Only the sign is compared, since CompareMessages may return a value of any size. (r > 0) -
    // (r < 0) maps 5 to 1, -3 to -1 and 0 to 0.
    EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.name;
  }
}

// A state whose headers are in place, as after a finished load.
void SetHeaders(ReadingState& state, std::vector<MessageHeader> headers) {
  // The count is taken before the move below, after which the vector's size can no longer be
  // relied on. It is a 16-bit count, like the message indexes, so a test may not pass more than
  // 65535 headers.
  state.headerCount = static_cast<std::uint16_t>(headers.size());
  state.headers = std::move(headers);
  // Posted last, once count and headers are both in place, because the signal stands for a
  // finished load and whoever waits on it may read them at once.
  state.headersReady.Post();
}

// Position and index are different numbers here: order[0] is 1, so the message at index 1 is shown
// first, while the message at index 0 is shown at position 2.
TEST(SortMessages, BuildsTheDisplayOrderAndMapsBothWays) {
  ReadingState state;
  SetHeaders(state,
             {Loaded(Spec("05-01-94", "10:00", "b")), Loaded(Spec("05-02-94", "08:00", "a")),
              Loaded(Spec("05-01-94", "11:00", "c")), Loaded(Spec("05-02-94", "09:00", "d"))});
  // The time flag is set although times should run upwards: the descending date reverses the time
  // level as well, and the second reversal restores the ascending order. Messages 1 and 3 of 05-02
  // come first, at 08:00 and 09:00, then 0 and 2 of 05-01, at 10:00 and 11:00.
  state.sort = {{kSortDate, kSortTime, kSortNone},
                {true, true, false}};  // newest date first, times ascending within a date
  SortMessages(state);
  EXPECT_EQ(state.order, (std::vector<std::uint16_t>{1, 3, 0, 2}));
  // Going from each position to its index and back must return the same position, so the two
  // functions are inverses over the whole order.
  for (std::uint16_t p = 0; p < 4; ++p) {
    EXPECT_EQ(IndexToOrder(state, OrderToIndex(state, p)), p);
  }
  // The round trip above would also pass with the two functions exchanged. This value tells them
  // apart: IndexToOrder(0) is 2, whereas OrderToIndex(0) is 1.
  EXPECT_EQ(IndexToOrder(state, 0), 2);

  // The same state is sorted again without clearing the order or posting the signal anew, so the
  // result must come from the new keys alone. Subjects a, b, c, d belong to indexes 1, 0, 2, 3.
  state.sort = {{kSortSubject, kSortNone, kSortNone}, {false, false, false}};
  SortMessages(state);
  EXPECT_EQ(state.order, (std::vector<std::uint16_t>{1, 0, 2, 3}));
}

// A whole list of messages and the order it must sort into. The number and the time of a message
// share its index in the two vectors.
struct OrderCase {
  const char* name;
  SortOrder sort;
  std::vector<std::string> numbers;  // one message each, in index order
  // When not empty it needs one entry for each number, because the loop below indexes it with the
  // same i.
  std::vector<std::string> times;    // empty: all 12:00
  // Message indexes by display position, the same form as state.order.
  std::vector<std::uint16_t> expected;
};

// Views in order, in reverse order and out of order, on the number key and
// on a text key: the result is the stable order every time, also where a
// view runs backwards with ties in it.
TEST(SortMessages, GivesTheStableOrderWhateverTheViewsOrder) {
  // Ties must stay in index order even where the list is turned round. Numbers 3, 2, 2, 1 sort
  // ascending to {3, 1, 2, 0}; simply reversing the list would give {3, 2, 1, 0} and swap the two
  // tied messages. The same holds for a descending sort of 1, 2, 2, 3. In the case of 10, 9, 100
  // and 8, text order would place 100 before 9, so the expected {3, 1, 0, 2} requires numeric
  // comparison.
  const std::vector<OrderCase> cases = {
      {"numbers in order, ties kept",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       {"1", "2", "2", "3"},
       {},
       {0, 1, 2, 3}},
      {"numbers reversed",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       {"3", "2", "1"},
       {},
       {2, 1, 0}},
      {"numbers reversed with a tie",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       {"3", "2", "2", "1"},
       {},
       {3, 1, 2, 0}},
      {"descending over numbers in order",
       {{kSortNumber, kSortNone, kSortNone}, {1, 0, 0}},
       {"1", "2", "2", "3"},
       {},
       {3, 1, 2, 0}},
      {"descending over numbers reversed",
       {{kSortNumber, kSortNone, kSortNone}, {1, 0, 0}},
       {"3", "2", "1"},
       {},
       {0, 1, 2}},
      {"numbers shuffled",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       {"5", "1", "4", "2", "3"},
       {},
       {1, 3, 4, 2, 0}},
      {"numbers as numbers, not text",
       {{kSortNumber, kSortNone, kSortNone}, {0, 0, 0}},
       {"10", "9", "100", "  8"},
       {},
       {3, 1, 0, 2}},
      {"tied numbers go to the time level",
       {{kSortNumber, kSortTime, kSortNone}, {0, 0, 0}},
       {"2", "1", "2", "1"},
       {"10:00", "11:00", "09:00", "08:00"},
       {3, 1, 2, 0}},
      {"tied numbers, time descending",
       {{kSortNumber, kSortTime, kSortNone}, {0, 1, 0}},
       {"2", "1", "2", "1"},
       {"10:00", "11:00", "09:00", "08:00"},
       {1, 3, 0, 2}},
      {"number descending turns the time level too",
       {{kSortNumber, kSortTime, kSortNone}, {1, 0, 0}},
       {"2", "1", "2", "1"},
       {"10:00", "11:00", "09:00", "08:00"},
       {0, 2, 1, 3}},
      {"times reversed with a tie",
       {{kSortTime, kSortNone, kSortNone}, {0, 0, 0}},
       {"1", "2", "3", "4"},
       {"12:00", "11:00", "11:00", "10:00"},
       {3, 1, 2, 0}},
      {"times shuffled",
       {{kSortTime, kSortNone, kSortNone}, {0, 0, 0}},
       {"1", "2", "3"},
       {"11:00", "12:00", "10:00"},
       {2, 0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<MessageHeader> headers;
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      // Date and subject are equal for all messages, so order can come only from the number, the
      // time or, in a tie, the index.
      headers.push_back(
          Loaded(Spec("01-01-94", c.times.empty() ? "12:00" : c.times[i], "x"), c.numbers[i]));
    }
    ReadingState state;
    SetHeaders(state, std::move(headers));
    state.sort = c.sort;
    SortMessages(state);
    EXPECT_EQ(state.order, c.expected) << c.name;
  }
}

// A choice of sort levels and the order it must give for the one list of messages that all zone
// cases share.
struct ZoneCase {
  const char* name;
  SortOrder sort;
  std::vector<std::uint16_t> expected;
};

// Messages written in different time zones: where both say when in UTC
// (WhenWritten), the Date and Time keys follow that; against a message
// that does not, the header's local date and time decide.
TEST(SortMessages, DatesFromDifferentZonesOrderAsWrittenWhereBothSayWhen) {
  struct Written {
    const char* date;
    const char* time;
    const char* whenWritten;  // empty: the message does not say
  };
  // The header's local values disagree with UTC on purpose. Message 3 has the later local date,
  // 01-01-22 against 12-31-21 for message 4, yet it was written five hours earlier.
  const Written messages[] = {
      {"11-28-21", "23:30", "2021-11-28T23:30:00-06:00"},  // 05:30 UTC on the 29th
      {"11-29-21", "01:00", "20211129010000+0100"},        // 00:00 UTC on the 29th
      {"11-29-21", "03:00", ""},
      {"01-01-22", "02:00", "2022-01-01T02:00:00+02:00"},  // 00:00 UTC on the 1st
      {"12-31-21", "23:00", "2021-12-31T23:00:00-06:00"},  // 05:00 UTC on the 1st
  };
  // In the first case message 1 precedes message 0 by UTC, 00:00 against 05:30 on the 29th, though
  // its local date is later. Message 2 has no UTC time, so it meets both by local values and
  // follows them: its date is after that of message 0, and its 03:00 is after the 01:00 of message
  // 1. With the date key alone, 0 and 1 tie, as do 3 and 4, and index order remains.
  const std::vector<ZoneCase> cases = {
      {"date then time", {{kSortDate, kSortTime, kSortNone}, {0, 0, 0}}, {1, 0, 2, 3, 4}},
      {"newest date first, then time",
       {{kSortDate, kSortTime, kSortNone}, {1, 0, 0}},
       {4, 3, 2, 0, 1}},
      {"the same UTC day is one date",
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}},
       {0, 1, 2, 3, 4}},
  };
  std::vector<MessageHeader> headers;
  // Sized to the number of messages, since its entries are set by message index and must line up
  // with the headers.
  ViewFields fields(std::size(messages));
  for (std::size_t i = 0; i < std::size(messages); ++i) {
    headers.push_back(Loaded(Spec(messages[i].date, messages[i].time, "x")));
    LongFields written;
    written.written = WrittenTimeOf(messages[i].whenWritten);
    // Message 2 gets no entry, which is what makes the sort fall back to its local date and time.
    if (*messages[i].whenWritten) {
      // A text that failed to parse would quietly be sorted by local time and make the order hard
      // to explain, so the test stops here and names the text.
      ASSERT_TRUE(written.written) << messages[i].whenWritten;
      fields.Set(static_cast<std::uint16_t>(i), written, nullptr);
    }
  }
  for (const auto& c : cases) {
    ReadingState state;
    // Headers and fields are copied into a new state for each case, so one sort cannot influence
    // the next.
    SetHeaders(state, headers);
    state.fields = fields;
    state.sort = c.sort;
    SortMessages(state);
    EXPECT_EQ(state.order, c.expected) << c.name;
  }
}

// An empty list must sort without trouble, and both mappings must still answer for a position or
// index that the order does not hold.
TEST(SortMessages, WithoutHeadersTheOrderIsEmptyAndPositionsAreIndexes) {
  ReadingState state;
  SetHeaders(state, {});
  state.sort = {{kSortNumber, kSortNone, kSortNone}, {false, false, false}};
  SortMessages(state);
  EXPECT_TRUE(state.order.empty());
  // 7 lies outside the empty order and comes back unchanged, in both directions.
  EXPECT_EQ(OrderToIndex(state, 7), 7);
  EXPECT_EQ(IndexToOrder(state, 7), 7);
}

// Standard sorting algorithms require a strict weak ordering and have undefined behaviour without
// one, so SortMessages has to cope with a comparison in which equality does not carry over from
// one pair to the next.
TEST(SortMessages, SurvivesSubjectsThatCompareInconsistently) {
  // "AAA..B" equals "Re: AAA..A" and that equals "AAA..A" over their 17
  // characters, yet the first and last differ: no strict order exists.
  std::vector<MessageHeader> headers;
  for (int i = 0; i < 500; ++i) {
    // i * 7 % 4 runs through 0, 3, 2, 1 and repeats, so the four subjects are interleaved over the
    // whole list, 125 messages each, and conflicting ones meet throughout the sort.
    const char* subjects[] = {"AAAAAAAAAAAAAAAAAB", "Re: AAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAA",
                              "Re:AAAAAAAAAAAAAAAAAAC"};
    headers.push_back(Loaded(Subject(subjects[(i * 7) % 4])));
  }
  ReadingState state;
  SetHeaders(state, std::move(headers));
  state.sort = {{kSortSubject, kSortNone, kSortNone}, {false, false, false}};
  SortMessages(state);
  // No particular order can be expected here. Sorting a copy of the result and finding value i at
  // place i shows that no index was lost or entered twice.
  std::vector<std::uint16_t> sorted = state.order;
  std::sort(sorted.begin(), sorted.end());
  for (std::uint16_t i = 0; i < 500; ++i) ASSERT_EQ(sorted[i], i);  // a permutation
}

}  // namespace
}  // namespace tavro
