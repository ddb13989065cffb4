// Netmail replies through the reply file and the REP packet: on a BBS
// that reads QWKE lines the network address travels in the recipient as
// "name@address" (whole in the QWKE line and the HEADERS.DAT section where
// the header cuts it), never in a line of its own; elsewhere as the first
// line "To: address". Edited again, the recipient comes apart again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reader/compose/envelope_fields.h"
#include "reader/compose/finish_reply.h"
#include "reader/compose/netmail_recipient.h"
#include "reader/files/headers_dat.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/platform/cp437.h"
#include "reader/settings/program_options.h"
#include "tests/packing/packing_home.h"
#include "tests/support/run_program.h"

namespace tavro {
namespace {

using testsupport::WriteFileBytes;

constexpr const char* kAddress = "1:216/51.7";
const std::string kLongName = "Marguerite van der Hoeven-Castellano";

std::string Padded(std::string field) {
  field.resize(header::kNameWidth, ' ');
  return field;
}

struct NetmailCase {
  const char* name;
  bool qwke;
  bool utf8;
  std::string recipient;  // CP437, whole
  std::string headerTo;   // the REP's 25 bytes, trimmed
  std::string textStart;  // what the REP's text begins with
  std::string sectionTo;  // HEADERS.DAT's To; empty: no section
};

class NetmailReplies : public PackingHome {
 protected:
  // A reply to `recipient` at kAddress finished from the editor's file as
  // the envelope leaves it.
  EditSession Session(const NetmailCase& c) const {
    EditSession session;
    session.directory = kBbs;
    session.control.bbsId = kBbs;
    session.control.userName = "TEST USER";
    session.header = Reply(0, "TEST USER", "Re: Routing");
    const std::string to = Padded(c.recipient.substr(0, header::kNameWidth));
    std::copy(to.begin(), to.end(), session.header.bytes + header::kFrom);
    if (c.recipient.size() > header::kNameWidth) session.longFrom = c.recipient;
    session.networkAddress = kAddress;
    session.utf8 = c.utf8;
    if (c.utf8) session.utf8To = Cp437ToUtf8(c.recipient);
    session.temporaryFile = root_.File("tvrreply.000");
    WriteFileBytes(session.temporaryFile, "Thanks for the file.\n");
    return session;
  }
};

TEST_F(NetmailReplies, TheAddressTravelsAsTheBbsTakesIt) {
  const std::string zoe = "Zo\x89 Weber";  // CP437 e with diaeresis
  const std::vector<NetmailCase> cases = {
      {"QWKE, name and address fit the header", true, false, "Pat Quinn", "Pat Quinn@1:216/51.7",
       "Thanks", ""},
      {"QWKE, the whole recipient in its line", true, false, kLongName, kLongName.substr(0, 25),
       "To: " + kLongName + "@1:216/51.7\xE3\xE3Thanks", ""},
      {"QWKE in UTF-8, the whole recipient in the section", true, true, zoe,
       "Zo\x89 Weber@1:216/51.7", "Thanks", "Zo\xC3\xAB Weber@1:216/51.7"},
      {"no QWKE: the address line", false, false, "Pat Quinn", "Pat Quinn",
       "To: 1:216/51.7\xE3\xE3Thanks", ""},
  };
  for (const NetmailCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kBbs);
    ASSERT_TRUE(CreateDirectory(kBbs));
    if (c.qwke) WriteFileBytes(std::string(kBbs) + "/TOREADER.EXT", "");
    ProgramOptions options = Options();
    options.preferences.useCutline = false;
    ASSERT_EQ(FinishReply(Session(c), "Tavro", options), FinishResult::kStored);
    ASSERT_EQ(Pack(false).result, PackResult::Packed);
    const std::string packet = outbound_ + "/DEMO1.REP";
    const std::string messages = Unzipped(packet, "DEMO1.MSG");
    ASSERT_GT(messages.size(), 256u);
    MessageHeader h;
    std::copy(messages.begin() + 128, messages.begin() + 256, h.bytes);
    EXPECT_EQ(HeaderField(h, header::kTo, header::kNameWidth), Padded(c.headerTo));
    const std::string text = messages.substr(256);
    EXPECT_EQ(text.substr(0, c.textStart.size()), c.textStart);
    // No line gives the address alone, where a QWKE BBS would take it for
    // the recipient's name.
    if (c.qwke) {
      EXPECT_EQ(text.find("To: 1:"), std::string::npos);
    }
    if (!c.sectionTo.empty()) {
      const std::string sections = Unzipped(packet, kHeadersDatName);
      const HeadersDat dat = ParseHeadersDat(sections, messages.size(), 10);
      ASSERT_TRUE(dat.Find(128)) << sections;
      EXPECT_EQ(dat.Find(128)->to, c.sectionTo);
    }
    std::filesystem::remove(packet);
  }
}

// What a stored netmail reply shows when it is taken up again: the name
// and the address apart, at both positions of a re-edit's header.
TEST_F(NetmailReplies, AStoredRecipientComesApartAgain) {
  WriteFileBytes(std::string(kBbs) + "/TOREADER.EXT", "");
  ProgramOptions options = Options();
  ASSERT_EQ(FinishReply(Session({"", true, false, kLongName, "", "", ""}), "Tavro", options),
            FinishResult::kStored);
  const auto index = ReadIndex(kBbs, kRepliesSelector);
  ASSERT_TRUE(index);
  EditSession again;
  again.kind = EditKind::ReEdit;
  const std::optional<std::string> text = ReadReply(kBbs, &*index, 0, again.header, kBbs);
  ASSERT_TRUE(text);
  // As Edit again takes the stored reply up.
  PrepareReEditHeader(again.header);
  TakeLongFields(again, *text);
  ASSERT_EQ(again.longTo, kLongName + "@" + kAddress);
  TakeAddressFromRecipient(again);
  EXPECT_EQ(again.networkAddress, kAddress);
  EXPECT_EQ(again.longTo, kLongName);
  EXPECT_EQ(again.longFrom, kLongName);
  EXPECT_EQ(HeaderField(again.header, header::kTo, 25), kLongName.substr(0, 25));
}

struct SplitCase {
  const char* recipient;
  const char* name;  // nullptr: no network address
  const char* address;
};

TEST(SplitNetmailRecipient, TakesOnlyANameAndANetworkAddress) {
  const SplitCase cases[] = {
      {"Pat Quinn@1:216/51.7", "Pat Quinn", "1:216/51.7"},
      {"pat@home@2:240/1", "pat@home", "2:240/1"},
      {"pat@example.org", nullptr, nullptr},
      {"@1:216/51", nullptr, nullptr},
      {"Pat Quinn@ 1:216/51", nullptr, nullptr},
      {"Pat Quinn", nullptr, nullptr},
      {"Pat@1:216/51.7 home", nullptr, nullptr},
  };
  for (const SplitCase& c : cases) {
    const std::optional<NetmailRecipient> split = SplitNetmailRecipient(c.recipient);
    ASSERT_EQ(split.has_value(), c.name != nullptr) << c.recipient;
    if (split) {
      EXPECT_EQ(split->name, c.name);
      EXPECT_EQ(split->address, c.address);
    }
  }
}

}  // namespace
}  // namespace tavro
