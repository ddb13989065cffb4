#include "reader/reading/shown_message.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/files/index_files.h"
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

}  // namespace
}  // namespace tavro
