// The whole fields of a loaded view: what the header loader takes from
// HEADERS.DAT and QWKE lines, and what the sort, the filter and the
// conference names make of them.
#include "reader/reading/view_fields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/browse/conference_rows.h"
#include "reader/files/control_file.h"
#include "reader/reading/message_filter.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

const std::string kLongSender = "Marguerite van der Hoeven-Castellano";
const std::string kLongSubject = "Re: the picnic at the lake, and who brings what this year";
const std::string kUtf8Subject =
    "Gr\xc3\xbc\xc3\x9f"
    "e aus K\xc3\xb6ln";

std::string SectionName(std::int32_t block) {
  char name[32];
  std::snprintf(name, sizeof name, "[%x]\n", static_cast<unsigned>(block) * 128u);
  return name;
}

MessageSpec Message(const std::string& from, const std::string& subject, const std::string& text) {
  MessageSpec spec;
  spec.from = from;
  spec.subject = subject;
  spec.text = text;
  return spec;
}

// The view of conference 0 of `dir`, its headers loaded.
void Load(ReadingState& state, const std::string& dir) {
  state.directory = dir;
  state.selector = 0;
  auto index = ReadViewIndex(dir, 0);
  ASSERT_TRUE(index);
  state.index = std::move(*index);
  ASSERT_TRUE(StartHeaderLoad(state));
  state.headersReady.Wait();
}

struct Shown {
  std::string to, from, subject;
  bool utf8;
};

Shown ShownOf(const ReadingState& state, std::uint16_t m) {
  const ShownFields f = MessageShownFields(state.headers, state.fields, m);
  return {std::string(f.to), std::string(f.from), std::string(f.subject), f.utf8};
}

void ExpectShown(const ReadingState& state, std::uint16_t m, const Shown& expected) {
  const Shown got = ShownOf(state, m);
  EXPECT_EQ(got.to, expected.to) << "message " << m;
  EXPECT_EQ(got.from, expected.from) << "message " << m;
  EXPECT_EQ(got.subject, expected.subject) << "message " << m;
  EXPECT_EQ(got.utf8, expected.utf8) << "message " << m;
}

TEST(ViewFields, TheLoaderTakesWholeFieldsFromHeadersDatAndQwkeLines) {
  TempDir dir;
  PacketBuilder packet;
  // 0: HEADERS.DAT gives the whole sender, and a UTF-8 subject.
  const std::int32_t b0 = packet.Add(Message(kLongSender, kUtf8Subject, "Hallo\n"));
  // 1: no section; the QWKE line gives the whole subject, the header its start.
  const std::int32_t b1 =
      packet.Add(Message("PAT QUINN", kLongSubject, "Subject: " + kLongSubject + "\n\nBody\n"));
  // 2: a section of some other message: none of it is used.
  const std::int32_t b2 = packet.Add(Message("KIM SORENSEN", "Upload ratios", "Text\n"));
  // 3: nothing beyond the header.
  packet.Add(Message("GRACE LIN", "Plain", "Text\n"));
  const std::string headersDat =
      SectionName(b0) + "Utf8: true\nMessage-ID: <5@lakeside>\nSender: " + kLongSender +
      "\nSubject: " + kUtf8Subject + "\n" + SectionName(b2) +
      "Utf8: yes\nSender: Bartholomew Fitzgerald-Okonkwo\n" +
      // Hostile leftovers: a line far past the limit, a section past the file.
      std::string(kMaxHeadersDatLine * 3, 'x') + "\n[7fffff80]\nSender: Nobody at all\n";
  ASSERT_NE(b1, 0);
  packet.AddFile("Headers.Dat", headersDat);
  packet.AddFile("TOREADER.EXT", "ALIAS TEST USER\r\n");
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  ReadingState state;
  Load(state, dir.Path());
  ASSERT_EQ(state.headerCount, 4);
  EXPECT_TRUE(state.qwke);
  ExpectShown(state, 0, {"ALL", kLongSender, kUtf8Subject, true});
  ExpectShown(state, 1, {"ALL", "PAT QUINN", kLongSubject, false});
  ExpectShown(state, 2, {"ALL", "KIM SORENSEN", "Upload ratios", false});
  ExpectShown(state, 3, {"ALL", "GRACE LIN", "Plain", false});
  EXPECT_EQ(state.fields.Count(), 2u);  // only what differs is kept
  // The ids of the section used, for the thread order; none from a section
  // that does not fit.
  ASSERT_TRUE(state.fields.FindIds(0));
  EXPECT_EQ(state.fields.FindIds(0)->messageId, "<5@lakeside>");
  EXPECT_EQ(state.fields.FindIds(0)->inReplyTo, "");
  EXPECT_FALSE(state.fields.FindIds(1));
  EXPECT_FALSE(state.fields.FindIds(2));
  // Past the loaded headers there is nothing to show.
  ExpectShown(state, 4, {"", "", "", false});
}

TEST(ViewFields, WithoutQwkeTheLinesAreTextAndTheHeaderStands) {
  TempDir dir;
  PacketBuilder packet;
  packet.Add(Message("PAT QUINN", kLongSubject, "Subject: " + kLongSubject + "\n\nBody\n"));
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  ReadingState state;
  Load(state, dir.Path());
  EXPECT_FALSE(state.qwke);
  // The loaded header keeps the 25 characters of a field.
  ExpectShown(state, 0, {"ALL", "PAT QUINN", kLongSubject.substr(0, 25), false});
  EXPECT_EQ(state.fields.Count(), 0u);
}

TEST(ViewFields, FieldsOfTwoHalvesMergeByMessage) {
  ViewFields first(4), later(6);
  const SectionIds ids{"<4@lakeside>", "<1@lakeside>"};
  first.Set(1, {"", "Whole sender one", "", false, std::nullopt}, nullptr);
  later.Set(4, {"Whole receiver", "", "Whole subject", true, std::nullopt}, &ids);
  first.Append(later);
  ASSERT_TRUE(first.Find(1));
  EXPECT_EQ(first.Find(1)->from, "Whole sender one");
  ASSERT_TRUE(first.Find(4));
  EXPECT_EQ(first.Find(4)->to, "Whole receiver");
  EXPECT_EQ(first.Find(4)->subject, "Whole subject");
  EXPECT_TRUE(first.Find(4)->utf8);
  EXPECT_FALSE(first.FindIds(1));
  ASSERT_TRUE(first.FindIds(4));
  EXPECT_EQ(first.FindIds(4)->messageId, "<4@lakeside>");
  EXPECT_EQ(first.FindIds(4)->inReplyTo, "<1@lakeside>");
  EXPECT_FALSE(first.Find(0));
  EXPECT_FALSE(first.Find(5));
  EXPECT_FALSE(first.Find(40));
}

// Senders the header's 25 characters leave equal, in an index order the
// whole names reverse.
struct SameStart {
  TempDir dir;
  ReadingState state;
  SameStart() {
    PacketBuilder packet;
    const std::int32_t smith =
        packet.Add(Message("Marguerite van der Hoeven-Smith", "One", "Text\n"));
    const std::int32_t castellano = packet.Add(Message(kLongSender, "Two", "Text\n"));
    packet.Add(Message("Marguerite van der Hoeven", "Three", "Text\n"));
    packet.AddFile("Headers.Dat", SectionName(smith) + "Sender: Marguerite van der Hoeven-Smith\n" +
                                      SectionName(castellano) + "Sender: " + kLongSender + "\n");
    EXPECT_TRUE(packet.WriteDirectory(dir.Path()));
    Load(state, dir.Path());
  }
};

TEST(ViewFields, TheSenderKeyOrdersByTheWholeNames) {
  SameStart view;
  struct Case {
    SortOrder sort;
    std::vector<std::uint16_t> order;
  };
  const Case cases[] = {
      {{{kSortSender, kSortNone, kSortNone}, {0, 0, 0}}, {2, 1, 0}},
      {{{kSortSender, kSortNone, kSortNone}, {1, 0, 0}}, {0, 1, 2}},
      {{{kSortNumber, kSortSender, kSortNone}, {0, 0, 0}}, {0, 1, 2}},  // numbers differ: no tie
      {{{kSortDate, kSortSender, kSortNone}, {0, 0, 0}}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    view.state.sort = c.sort;
    SortMessages(view.state);
    EXPECT_EQ(view.state.order, c.order)
        << c.sort.key[0] << "," << c.sort.key[1] << "," << c.sort.descending[0];
  }
}

TEST(ViewFields, TheFilterSearchesTheWholeFields) {
  SameStart view;
  FilterSettings settings;
  settings.searchText = "castellano";
  settings.flags = filter_flag::kSender;
  PreparedFilter prepared = PrepareFilter(settings);
  ASSERT_TRUE(prepared.matcher);
  const std::optional<FilterInput> input = FilterInputOf(view.state, settings);
  ASSERT_TRUE(input);
  std::atomic<bool> cancel{false};
  const FilterOutcome outcome = SearchMessages(*input, *prepared.matcher, cancel, nullptr);
  EXPECT_EQ(outcome.hidden, (std::vector<std::uint16_t>{1, 0, 1}));
  EXPECT_EQ(outcome.found, 1u);
}

TEST(ViewFields, ConferenceNamesAreReadWhole) {
  TempDir dir;
  PacketBuilder packet;
  packet.Control().conferences = {{0, "Main Board"},
                                  {7, "Programming Talk and Tinkering"},
                                  {9, "Exactly10c"},
                                  {12, std::string(200, 'N')}};
  packet.Add(Message("PAT QUINN", "Hello", "Text\n"));
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  const auto control = ReadControlFile(dir.Path());
  ASSERT_TRUE(control);
  ASSERT_EQ(control->conferences.size(), 4u);
  // The 10-character record stays for the formats that need it.
  EXPECT_STREQ(control->conferences[1].name, "Programmin");
  EXPECT_EQ(FullConferenceName(control->conferences[1]), "Programming Talk and Tinkering");
  EXPECT_EQ(FullConferenceName(*control, 7), "Programming Talk and Tinkering");
  EXPECT_EQ(ConferenceRowName(control->conferences[1]), "7 Programming Talk and Tinkering");
  EXPECT_EQ(FullConferenceName(*control, 9), "Exactly10c");
  EXPECT_TRUE(control->conferences[2].longName.empty());
  EXPECT_EQ(FullConferenceName(*control, 0), "Main Board");
  // A line is read up to its buffer, whatever the file holds.
  EXPECT_EQ(FullConferenceName(*control, 12), std::string(127, 'N'));
  EXPECT_EQ(FullConferenceName(*control, 3), "");
}

}  // namespace
}  // namespace tavro
