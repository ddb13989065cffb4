#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/files/reply_file.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "reader/settings/settings_io.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// `count` entries that all name the header at block 1.
Index RepeatedIndex(std::size_t count) {
  Index index(count + 1, IndexEntry{1, 0});
  index[count].block = -1;
  return index;
}

struct Observed {
  std::vector<HeaderLoadFailure> failures;
  std::atomic<int> readyCalls{0};
};

void Watch(ReadingState& state, Observed& observed) {
  state.reportHeaderLoad = [&observed](HeaderLoadFailure f) { observed.failures.push_back(f); };
  state.onHeadersReady = [&observed] { ++observed.readyCalls; };
}

constexpr auto kPatience = std::chrono::seconds(30);

TEST(HeaderLoader, AViewOverTheLimitIsRefusedAndOneAtTheLimitLoaded) {
  TempDir dir;
  PacketBuilder packet;
  MessageSpec message;
  message.subject = "Limit";
  packet.Add(message);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  ReadingState state;
  Observed observed;
  Watch(state, observed);
  state.directory = dir.Path();
  // The bookmarks view takes its entries as they stand, so one header named
  // again and again makes a view of any length.
  state.selector = kBookmarksSelector;

  state.index = RepeatedIndex(kMaxLoadedMessages + 1);
  EXPECT_FALSE(StartHeaderLoad(state));
  EXPECT_EQ(observed.failures, std::vector<HeaderLoadFailure>{HeaderLoadFailure::kTooManyMessages});
  ASSERT_TRUE(state.headersReady.IsPosted());  // nobody waits for a load that never runs
  EXPECT_EQ(state.headerCount, 0);
  EXPECT_TRUE(state.headers.empty());
  EXPECT_EQ(observed.readyCalls, 1);

  state.index = RepeatedIndex(kMaxLoadedMessages);
  EXPECT_TRUE(StartHeaderLoad(state));
  ASSERT_TRUE(state.headersReady.WaitFor(kPatience));
  EXPECT_EQ(observed.failures.size(), 1u);
  EXPECT_EQ(state.headerCount, kMaxLoadedMessages);
  ASSERT_EQ(state.headers.size(), kMaxLoadedMessages);
  ASSERT_EQ(state.listEntries.size(), kMaxLoadedMessages);
  EXPECT_EQ(HeaderField(state.headers.back(), header::kSubject, header::kNameWidth), "Limit");
  for (std::uint16_t i = 0; i < kMaxLoadedMessages; ++i) {
    ASSERT_EQ(state.listEntries[i].messageIndex, i);
    ASSERT_EQ(state.listEntries[i].hidden, 0);
  }

  // A later load of the same window replaces all three together.
  state.listEntries[0].hidden = 1;
  state.index = RepeatedIndex(2);
  EXPECT_TRUE(StartHeaderLoad(state));
  state.sort = {{kSortNumber, kSortNone, kSortNone}, {false, false, false}};
  SortMessages(state);  // waits for the loader
  EXPECT_EQ(state.headerCount, 2);
  EXPECT_EQ(state.headers.size(), 2u);
  ASSERT_EQ(state.listEntries.size(), 2u);
  EXPECT_EQ(state.listEntries[0].hidden, 0);
  EXPECT_EQ(state.order.size(), 2u);
  EXPECT_EQ(observed.readyCalls, 3);
}

TEST(HeaderLoader, AMissingMessageFilePostsReadyWithNoHeaders) {
  TempDir dir;
  ReadingState state;
  Observed observed;
  Watch(state, observed);
  state.directory = dir.Path();
  state.selector = 0;
  state.index = RepeatedIndex(3);
  state.headers.resize(5);  // from an earlier load
  state.headerCount = 5;
  EXPECT_TRUE(StartHeaderLoad(state));
  ASSERT_TRUE(state.headersReady.WaitFor(kPatience));
  EXPECT_EQ(state.headerCount, 0);
  EXPECT_TRUE(state.headers.empty());
  EXPECT_TRUE(state.listEntries.empty());
  EXPECT_TRUE(observed.failures.empty());
  EXPECT_EQ(observed.readyCalls, 1);
}

TEST(HeaderLoader, AConferenceWithoutARightIndexIsReadFromMessagesDat) {
  TempDir dir;
  testsupport::ControlSpec control;
  control.conferences = {{0, "Main Board"}, {1, "Second"}};
  PacketBuilder packet(control);
  MessageSpec message;
  message.conference = 1;
  message.subject = "First";
  message.text = "first text\n";
  const std::int32_t first = packet.Add(message);
  message.conference = 0;
  message.subject = "Elsewhere";
  packet.Add(message);
  message.conference = 1;
  message.subject = "Second";
  message.text = "second text\n";
  const std::int32_t second = packet.Add(message);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  const struct {
    const char* what;
    std::vector<std::int32_t> entries;  // of 001.NDX; none: no file
    std::vector<std::int32_t> viewed;   // blocks of the view's index once loaded
  } cases[] = {
      {"right, reversed", {second, first}, {second, first}},
      {"one entry into a text", {first + 1, second}, {first, second}},
      {"no index file", {}, {first, second}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IndexEntry> entries;
    for (const std::int32_t block : c.entries) entries.push_back(IndexEntry{block, 1});
    if (entries.empty()) {
      ASSERT_EQ(std::remove(dir.File("001.NDX").c_str()), 0);
    } else {
      ASSERT_TRUE(dir.Write("001.NDX", PacketBuilder::IndexBytes(entries)));
    }
    ReadingState state;
    state.directory = dir.Path();
    state.selector = 1;
    const auto index = ReadViewIndex(dir.Path(), 1);
    ASSERT_TRUE(index);
    state.index = *index;
    ASSERT_TRUE(StartHeaderLoad(state));
    ASSERT_TRUE(state.headersReady.WaitFor(kPatience));
    ASSERT_EQ(state.headerCount, 2);
    ASSERT_EQ(IndexCount(state.index), 2);
    for (std::uint16_t i = 0; i < 2; ++i) {
      EXPECT_EQ(testsupport::BlockOf(state.index[i]), c.viewed[i]) << i;
      MessageHeader h;
      const auto text = ReadMessage(dir.Path(), &state.index, i, h);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->substr(0, text->find_last_not_of(' ') + 1),
                c.viewed[i] == first ? "first text\n" : "second text\n")
          << i;
      EXPECT_EQ(HeaderField(state.headers[i], header::kSubject, header::kNameWidth),
                HeaderField(h, header::kSubject, header::kNameWidth));
    }
  }
}

TEST(HeaderLoader, TheRepliesViewReadsTheReplyFile) {
  TempDir dir;
  MessageSpec reply;
  reply.subject = "Stored reply";
  MessageHeader h = PacketBuilder::MakeHeader(reply, 1, "0");
  ASSERT_TRUE(dir.Write(ReplyFileName("TESTBBS"),
                        std::string(kBlockSize, ' ') +
                            std::string(reinterpret_cast<const char*>(h.bytes), kBlockSize)));
  // Messages.Dat holds something else at block 1: the view must not read it.
  PacketBuilder packet;
  MessageSpec message;
  message.subject = "Packet message";
  packet.Add(message);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));

  ReadingState state;
  state.directory = dir.Path();
  state.control.bbsId = "TESTBBS";
  state.selector = kRepliesSelector;
  state.index = RepeatedIndex(1);
  EXPECT_TRUE(StartHeaderLoad(state));
  state.headersReady.Wait();
  ASSERT_EQ(state.headerCount, 1);
  EXPECT_EQ(HeaderField(state.headers[0], header::kSubject, header::kNameWidth), "Stored reply");
}

TEST(SortSettingsOfAView, StoredRecordElseTheDefaults) {
  TempDir dir;
  Options().profilePath = ProfilePath(dir.File("tavro"));
  Options().defaultSort = {{kSortNumber, kSortNone, kSortNone}, {false, false, false}};
  ASSERT_TRUE(SaveSortInfo("TESTBBS", kPersonalSelector,
                           {{kSortSubject, kSortDate, kSortTime}, {false, true, false}}));

  ReadingState state;
  state.control.bbsId = "TESTBBS";
  state.selector = kPersonalSelector;
  LoadSortSettings(state);
  EXPECT_EQ(state.sort, (SortOrder{{kSortSubject, kSortDate, kSortTime}, {false, true, false}}));
  state.selector = 0;
  LoadSortSettings(state);
  EXPECT_EQ(state.sort, Options().defaultSort);
  Options().profilePath.clear();
}

}  // namespace
}  // namespace tavro
