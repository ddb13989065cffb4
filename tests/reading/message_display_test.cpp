#include "reader/reading/message_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reader/files/message_fields.h"
#include "tests/support/packet_builder.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;

MessageHeader Loaded(const MessageSpec& spec) {
  MessageHeader h = PacketBuilder::MakeHeader(spec, 1, spec.number.empty() ? "17" : spec.number);
  TrimField(h.bytes + header::kTo);
  TrimField(h.bytes + header::kFrom);
  TrimField(h.bytes + header::kSubject);
  return h;
}

ControlInfo Control(const std::string& userName = "JOHN DOE") {
  ControlInfo control;
  control.userName = userName;
  control.conferenceCount = 2;
  ConferenceEntry main{0, "Main Board"};
  ConferenceEntry chat{12, "Chat"};
  control.conferences = {main, chat};
  return control;
}

TEST(IsNetAddressLine, TakesOnlyShortAddressesOfDigitsColonsSlashesAndDots) {
  const struct {
    const char* rest;
    bool expected;
  } cases[] = {
      {"1:234/567.8", true},
      {" \t 2:3/4", true},
      {"1:234/567.8x", false},
      {"1234567890123456789012345", true},    // 25 characters
      {"12345678901234567890123456", false},  // 26
      {":234/5", false},                      // must start with a digit
      {"", false},
      {"   ", false},
      {"1:2 /3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNetAddressLine(c.rest), c.expected) << c.rest;
}

TEST(DescribeHeader, AddressesGoToTheLineTheTextNames) {
  MessageSpec spec;
  spec.from = "JANE ROE";
  spec.to = "ALL";
  const struct {
    const char* text;
    const char* sender;
    const char* receiver;
  } cases[] = {
      {"From: 1:234/567.8\nHello", "JANE ROE (1:234/567.8)", "ALL"},
      {"From:  1:234/567.8", "JANE ROE ( 1:234/567.8)", "ALL"},  // the rest as it stands
      {"From: 1:234/567.8x\nHello", "JANE ROE", "ALL"},
      {"From: 12345678901234567890123456", "JANE ROE", "ALL"},
      {"To: 2:3/4\nHi", "JANE ROE", "ALL (2:3/4)"},
      {"Hello\nFrom: 1:2/3", "JANE ROE", "ALL"},
  };
  for (const auto& c : cases) {
    const HeaderDisplay shown = DescribeHeader(Loaded(spec), c.text, Control());
    EXPECT_EQ(shown.sender, c.sender) << c.text;
    EXPECT_EQ(shown.receiver, c.receiver) << c.text;
  }
}

TEST(DescribeHeader, StatusReferenceAndPersonalNames) {
  const struct {
    char status;
    bool isPrivate, isNew;
  } statuses[] = {{' ', false, true}, {'-', false, false}, {'*', true, true}, {'+', true, false}};
  for (const auto& c : statuses) {
    MessageSpec spec;
    spec.status = c.status;
    const HeaderDisplay shown = DescribeHeader(Loaded(spec), "", Control());
    EXPECT_EQ(shown.isPrivate, c.isPrivate) << c.status;
    EXPECT_EQ(shown.isNew, c.isNew) << c.status;
  }

  MessageSpec spec;
  spec.reference = "0";
  EXPECT_EQ(DescribeHeader(Loaded(spec), "", Control()).reference, "---");
  spec.reference = "0123";
  EXPECT_EQ(DescribeHeader(Loaded(spec), "", Control()).reference, "0123    ");
  // A header of zero bytes (a block past the end of Messages.Dat) shows
  // empty fields, not the code page's graphics for zero.
  const HeaderDisplay empty = DescribeHeader(MessageHeader(), "", Control());
  EXPECT_EQ(empty.number + empty.date + empty.time + empty.reference + empty.sender, "");

  // The comparison covers the length of the user's name only.
  spec.to = "john doe jr";
  spec.from = "JOHN DO";
  HeaderDisplay shown = DescribeHeader(Loaded(spec), "", Control());
  EXPECT_TRUE(shown.receiverIsUser);
  EXPECT_FALSE(shown.senderIsUser);
  // A packet without a user name marks nobody.
  shown = DescribeHeader(Loaded(spec), "", Control(""));
  EXPECT_FALSE(shown.receiverIsUser);
  EXPECT_FALSE(shown.senderIsUser);
}

// Where the section says when and in which zone the message was written,
// the window shows the writer's date and time with that offset.
TEST(DescribeHeader, WrittenTimeShowsWithItsOffset) {
  testsupport::MessageSpec spec;
  spec.date = "11-28-21";
  spec.time = "17:15";  // the BBS's own clock
  const std::optional<WrittenTime> written = WrittenTimeOf("20211128101530-0600 4168");
  ASSERT_TRUE(written);
  ShownFields whole{"ALL", "PAT QUINN", "Hello", false, written};
  HeaderDisplay shown = DescribeHeader(Loaded(spec), "", Control(), &whole);
  EXPECT_EQ(shown.date, "11-28-21");
  EXPECT_EQ(shown.time, "10:15 -0600");
  whole.written = WrittenTimeOf("2021-11-28T23:45:00+05:30");
  shown = DescribeHeader(Loaded(spec), "", Control(), &whole);
  EXPECT_EQ(shown.date, "11-28-21");
  EXPECT_EQ(shown.time, "23:45 +0530");
  whole.written.reset();
  EXPECT_EQ(DescribeHeader(Loaded(spec), "", Control(), &whole).time, "17:15");
}

TEST(DescribeHeader, ConferenceOfTheHeaderByNumber) {
  MessageSpec spec;
  spec.conference = 12;
  EXPECT_EQ(DescribeHeader(Loaded(spec), "", Control()).conference, "12/Chat");
  spec.conference = 5;  // not in Control.Dat
  EXPECT_EQ(DescribeHeader(Loaded(spec), "", Control()).conference, "");
  EXPECT_EQ(PositionText(0, 9, "of"), "#1 of 9");
}

TEST(SliderScale, ModeStepAndMarks) {
  SliderScale scale = ScaleFor(50, 0);
  EXPECT_FALSE(scale.percentage);
  EXPECT_EQ(scale.positions, 51);
  EXPECT_EQ(scale.step, 1);
  std::vector<int> labels, longTicks;
  for (const SliderMark& mark : SliderMarks(scale)) {
    if (mark.label) {
      labels.push_back(mark.value);
      EXPECT_TRUE(mark.detent);
    }
    if (mark.tickLength == 5) longTicks.push_back(mark.value);
  }
  EXPECT_EQ(labels, (std::vector<int>{0, 20, 40, 50}));
  EXPECT_EQ(longTicks, (std::vector<int>{0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(SliderMarks(scale).size(), 51u);

  scale = ScaleFor(399, 3);
  EXPECT_EQ(scale.step, 7);
  labels.clear();
  for (const SliderMark& mark : SliderMarks(scale)) {
    if (mark.label) labels.push_back(mark.value);
  }
  EXPECT_EQ(labels, (std::vector<int>{0, 140, 280, 399}));
  EXPECT_EQ(ArmValue(scale, 4, 399), 5);

  for (const auto& [count, selector] : std::vector<std::pair<std::uint16_t, ConferenceSelector>>{
           {400, 0}, {3, kBookmarksSelector}, {3, kRepliesSelector}}) {
    scale = ScaleFor(count, selector);
    EXPECT_TRUE(scale.percentage) << count << " " << selector;
    EXPECT_EQ(scale.positions, 101);
    const std::vector<SliderMark> marks = SliderMarks(scale);
    ASSERT_EQ(marks.size(), 21u);
    EXPECT_EQ(marks[5].tickLength, 5);  // 25
    EXPECT_EQ(marks[6].tickLength, 3);  // 30
  }
  EXPECT_EQ(ArmValue(ScaleFor(400, 0), 199, 400), 50);
  EXPECT_FALSE(ScaleFor(3, kPersonalSelector).percentage);
}

}  // namespace
}  // namespace tavro
