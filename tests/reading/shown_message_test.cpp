#include "reader/reading/shown_message.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/files/index_files.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/reading/view_fields.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// "あ", a line end, "「": the lead bytes of both are the line end's byte.
TEST(LoadShownMessage, AUtf8TextByItsKludgeLineKeepsItsCharacters) {
  struct Case {
    const char* name;
    std::string text;  // "\n" stored as 0xE3
    std::string shown;
  };
  const Case cases[] = {
      {"a code page text: every 0xE3 ends a line", "\xE3\x81\x82\n\xE3\x80\x8C",
       "\n\x81\x82\n\n\x80\x8C"},
      {"its CHRS line says UTF-8",
       "\x01"
       "CHRS: UTF-8 4\n\xE3\x81\x82\n\xE3\x80\x8C",
       "\x01"
       "CHRS: UTF-8 4\n\xE3\x81\x82\n\xE3\x80\x8C"},
      {"its CHARSET line says so, otherwise spelled",
       "\x01"
       "CHARSET: utf8\n\xE3\x81\x82",
       "\x01"
       "CHARSET: utf8\n\xE3\x81\x82"},
      // In a single-byte set the format's line end wins, as CP437's own
      // character at 0xE3 gives way to it.
      {"a single-byte set",
       "\x01"
       "CHRS: LATIN-1 2\nS\xE3o",
       "\x01"
       "CHRS: LATIN-1 2\nS\no"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PacketBuilder packet;
    MessageSpec message;
    message.text = c.text;
    packet.Add(message);
    ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
    ReadingState state;
    state.directory = dir.Path();
    state.selector = 0;
    std::optional<Index> index = ReadIndex(dir.Path(), 0);
    ASSERT_TRUE(index);
    state.index = *index;
    ASSERT_TRUE(LoadShownMessage(state, 0)) << c.name;
    EXPECT_EQ(state.text, c.shown) << c.name;
  }
}

// A reply stored in UTF-8 (its section says so) shows in UTF-8, fields and
// text, with its 0xE3 lead bytes kept; a code page reply beside it shows
// as it always has, each 0xE3 a line end.
TEST(LoadShownMessage, AStoredReplyShowsInTheCharacterSetItWasStoredIn) {
  const std::string kGreeting =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE3\x81\x82";  // Grüße あ
  struct Case {
    const char* name;
    std::string text;  // "\n" stored as 0xE3
    bool utf8Section;
    std::string shown;
    std::string subject;  // as listed and quoted
  };
  const Case cases[] = {
      {"UTF-8", kGreeting + "\n\xE3\x80\x8C", true, kGreeting + "\n\xE3\x80\x8C",
       "Re: " + kGreeting},
      {"code page 437",
       "Gr\x81\xE1"
       "e \xE3\x81\x82\n",
       false,
       "Gr\x81\xE1"
       "e \n\x81\x82",
       "Re: Gr\x81\xE1"
       "e"},
  };
  TempDir dir;
  const std::string bbs = "TESTBBS";
  for (const Case& c : cases) {
    MessageSpec spec;
    spec.subject = c.utf8Section ? "Re: Gr\x81\xE1"
                                   "e ?"
                                 : c.subject;
    MessageHeader header = PacketBuilder::MakeHeader(spec, 1, "0");
    ReplySection section;
    section.utf8 = c.utf8Section;
    section.to = spec.to;
    section.subject = c.subject;
    const auto keep = [&](std::string_view reply) {
      return !c.utf8Section || KeepReplySections(dir.Path(), bbs, {{ReplyKey(reply), section}});
    };
    ASSERT_EQ(AppendReply(dir.Path(), header, c.text, bbs, keep), 1) << c.name;
  }
  ReadingState state;
  state.directory = dir.Path();
  state.control.bbsId = bbs;
  state.selector = kRepliesSelector;
  std::optional<Index> index = ReadIndex(dir.Path(), kRepliesSelector);
  ASSERT_TRUE(index);
  state.index = *index;
  ASSERT_TRUE(StartHeaderLoad(state));
  state.headersReady.Wait();
  for (std::uint16_t m = 0; m < 2; ++m) {
    const Case& c = cases[m];
    ASSERT_TRUE(LoadShownMessage(state, m)) << c.name;
    EXPECT_EQ(state.text.substr(0, c.shown.size()), c.shown) << c.name;
    const ShownFields listed = MessageShownFields(state.headers, state.fields, m);
    EXPECT_EQ(listed.utf8, c.utf8Section) << c.name;
    EXPECT_EQ(listed.subject, c.subject) << c.name;
    const ShownFields shown = DisplayedMessageFields(state.header, state.fields, m, KludgeBlock{});
    EXPECT_EQ(shown.utf8, c.utf8Section) << c.name;
    EXPECT_EQ(shown.subject, c.subject) << c.name;
  }
}

}  // namespace
}  // namespace tavro
