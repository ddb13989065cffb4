#include "reader/compose/envelope_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reader/compose/finish_reply.h"
#include "reader/compose/starting_text.h"
#include "reader/files/reply_file.h"
#include "tests/compose/envelope_test_support.h"
#include "tests/compose/header_fields.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::HeaderWith;

constexpr std::size_t kHeaderWidth = header::kNameWidth;

ControlInfo Conferences() { return testsupport::ConferenceTable({0, 7, 263}); }

// The message answered, as a reply session starts with it.
MessageHeader AnsweredHeader(const std::string& subject, char status) {
  MessageHeader h = HeaderWith({{header::kNumber, "1234"},
                                {header::kDate, "03-14-93"},
                                {header::kTime, "21:05"},
                                {header::kTo, "Test User"},
                                {header::kFrom, "joe smith"},
                                {header::kSubject, subject},
                                {header::kReference, "1200"}});
  h.bytes[header::kStatus] = static_cast<unsigned char>(status);
  h.bytes[header::kActive] = 0xE1;
  testsupport::SetHeaderConference(h, 263);
  return h;
}

// A stored reply's own header, as a re-edit opens it.
MessageHeader StoredHeader(const std::string& subject, char status) {
  MessageHeader h = HeaderWith({{header::kNumber, "263"},
                                {header::kDate, "12-20-26"},
                                {header::kTime, "10:00"},
                                {header::kTo, "joe smith"},
                                {header::kFrom, "Test User"},
                                {header::kSubject, subject},
                                {header::kReference, "1234"},
                                {header::kBlocks, "2"}});
  h.bytes[header::kStatus] = static_cast<unsigned char>(status);
  h.bytes[header::kActive] = 0xE1;
  testsupport::SetHeaderConference(h, 263);
  return h;
}

// The answer of a user who confirms what the envelope proposed; a new
// message gets a recipient and a subject typed in, and the privacy chosen.
EnvelopeAnswer Confirm(const EnvelopeFields& fields, const EditSession& session, bool isPrivate,
                       EnvelopeUse use) {
  EnvelopeAnswer answer;
  answer.isPrivate = use == EnvelopeUse::NewMessage ? isPrivate : fields.isPrivate;
  answer.conferenceNumber = session.control.conferences[fields.conference].number;
  answer.sender = fields.sender;
  answer.recipient = use == EnvelopeUse::NewMessage ? "Sysop" : fields.recipient;
  answer.networkAddress = fields.networkAddress;
  answer.subject = use == EnvelopeUse::NewMessage ? "Hello there" : fields.subject;
  return answer;
}

TEST(EnvelopeFieldsTest, HeaderPerUse) {
  struct Case {
    const char* name;
    EnvelopeUse use;
    std::string subject;  // of the message answered or of the stored reply
    bool prepend, strip, uppercase, isPrivate;
    MessageHeader expected;
  };
  const auto reply = [](const std::string& subject, const std::string& recipient,
                        const std::string& newSubject, char status) {
    MessageHeader h = AnsweredHeader(subject, status == '*' ? '*' : '-');
    std::memset(h.bytes + header::kFrom, ' ', kHeaderWidth);
    std::memcpy(h.bytes + header::kFrom, recipient.data(), recipient.size());
    std::memset(h.bytes + header::kSubject, ' ', kHeaderWidth);
    std::memcpy(h.bytes + header::kSubject, newSubject.data(), newSubject.size());
    h.bytes[header::kStatus] = static_cast<unsigned char>(status);
    return h;
  };
  MessageHeader newPrivate = HeaderWith({{header::kStatus, "*"},
                                         {header::kTo, "Test User"},
                                         {header::kFrom, "Sysop"},
                                         {header::kSubject, "Hello there"},
                                         {header::kReference, "0"}});
  testsupport::SetHeaderConference(newPrivate, 7);
  MessageHeader newPublic = newPrivate;
  newPublic.bytes[header::kStatus] = ' ';
  MessageHeader storedPrivate = StoredHeader("re: Spring", '*');
  MessageHeader storedPublic = StoredHeader("Spring", ' ');
  const std::string twentyFive = "ABCDEFGHIJKLMNOPQRSTUVWXY";

  const std::vector<Case> cases = {
      {"reply, prepend", EnvelopeUse::Reply, "Spring", true, false, false, false,
       reply("Spring", "joe smith", "Re: Spring", ' ')},
      {"reply, prepend cuts the subject to 21", EnvelopeUse::Reply, twentyFive, true, false, false,
       true, reply(twentyFive, "joe smith", "Re: " + twentyFive.substr(0, 21), '*')},
      {"reply, no prepend, uppercase, private", EnvelopeUse::Reply, "Spring", false, true, true,
       true, reply("Spring", "JOE SMITH", "SPRING", '*')},
      {"reply, Re: kept when prepend is on", EnvelopeUse::Reply, "re:  Spring", true, true, false,
       false, reply("re:  Spring", "joe smith", "re:  Spring", ' ')},
      {"reply, Re: and its blanks stripped", EnvelopeUse::Reply, "re:  Spring", false, true, false,
       true, reply("re:  Spring", "joe smith", "Spring", '*')},
      {"reply, Re: kept with both off, uppercase", EnvelopeUse::Reply, "re:  Spring", false, false,
       true, false, reply("re:  Spring", "JOE SMITH", "RE:  SPRING", ' ')},
      {"new message, private, no capitals for the sender", EnvelopeUse::NewMessage, "", true, false,
       true, true, newPrivate},
      {"new message, public", EnvelopeUse::NewMessage, "", false, true, false, false, newPublic},
      {"re-edit keeps Re: as stored, private", EnvelopeUse::ReEdit, "re: Spring", false, true, true,
       true, storedPrivate},
      {"re-edit adds no Re:, public", EnvelopeUse::ReEdit, "Spring", true, false, true, false,
       storedPublic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession session;
    session.control = Conferences();
    switch (c.use) {
      case EnvelopeUse::Reply:
        session.header = AnsweredHeader(c.subject, c.isPrivate ? '*' : '-');
        break;
      case EnvelopeUse::NewMessage:
        session.kind = EditKind::NewMessage;
        session.conference = 2;  // conference 7
        break;
      case EnvelopeUse::ReEdit:
        session.kind = EditKind::ReEdit;
        session.header = StoredHeader(c.subject, c.isPrivate ? '*' : ' ');
        break;
    }
    ProgramOptions options;
    options.preferences.prependRe = c.prepend;
    options.preferences.stripRe = c.strip;
    options.prefs2.uppercaseHeaders = c.uppercase;
    const EnvelopeFields fields = OpenEnvelope(c.use, session, kHeaderWidth, options);
    ASSERT_EQ(ApplyEnvelope(c.use, Confirm(fields, session, c.isPrivate, c.use), session, options),
              EnvelopeCheck::kAccepted);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(session.header.bytes), kBlockSize),
              std::string(reinterpret_cast<const char*>(c.expected.bytes), kBlockSize));
    EXPECT_TRUE(session.longFrom.empty() && session.longTo.empty() && session.longSubject.empty());
  }
}

// Every session confirms the Reply use once its editor has ended: "Re: "
// goes before the subject of a reply only.
TEST(EnvelopeFieldsTest, AfterTheEditorOnlyARepliesSubjectGetsRe) {
  const struct {
    EditKind kind;
    std::string subject, proposed;
  } cases[] = {
      {EditKind::Reply, "Hello test", "Re: Hello test"},
      {EditKind::Reply, "RE: Hello test", "RE: Hello test"},
      {EditKind::NewMessage, "Hello test", "Hello test"},
      {EditKind::ReEdit, "Hello test", "Hello test"},
      {EditKind::ReEdit, "Re: Hello test", "Re: Hello test"},
  };
  ProgramOptions options;
  options.preferences.prependRe = true;
  for (const auto& c : cases) {
    EditSession session;
    session.kind = c.kind;
    session.control = Conferences();
    session.header = AnsweredHeader(c.subject, ' ');
    EXPECT_EQ(OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options).subject, c.proposed)
        << c.subject;
  }
}

// A name that fills its 25 characters, read from a packet as the reading
// window reads it, reaches the envelope, the attribution, the quote and
// the reply's To whole: a door delivering by name finds her.
TEST(EnvelopeFieldsTest, AReplyKeepsTheTwentyFifthCharacterOfTheNameItAnswers) {
  const std::string name = "BARBARA ANN VERYLONGSURNA";
  testsupport::TempDir dir;
  testsupport::PacketBuilder packet;
  testsupport::MessageSpec message;
  message.from = name;
  message.to = "ANOTHER FULL NAME OF 25 C";
  message.subject = "A subject of 25 letters X";
  message.text = "Hello\n";
  packet.Add(message);
  ASSERT_TRUE(packet.WriteDirectory(dir.Path()));
  const std::optional<Index> index = ReadIndex(dir.Path(), 0);
  ASSERT_TRUE(index);
  EditSession session;
  session.control = Conferences();
  ASSERT_TRUE(ReadMessage(dir.Path(), &*index, 0, session.header));

  ProgramOptions options;
  options.preferences.prependRe = false;
  options.attribution = "%s to %r on %j";
  const EnvelopeFields fields = OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options);
  EXPECT_EQ(fields.recipient, name);
  EXPECT_EQ(fields.recipients[1], message.to);
  EXPECT_EQ(fields.subject, message.subject);
  std::string attribution;
  WriteAttribution(attribution, session.header, HeaderFields(session.header), options);
  EXPECT_EQ(attribution, name + " to " + message.to + " on " + message.subject + "\n\n");
  EXPECT_EQ(MakeQuotePrefix(HeaderField(session.header, header::kFrom, kHeaderWidth)), " BA> ");

  EnvelopeAnswer answer = Confirm(fields, session, false, EnvelopeUse::Reply);
  answer.conferenceNumber.reset();
  ASSERT_EQ(ApplyEnvelope(EnvelopeUse::Reply, answer, session, options), EnvelopeCheck::kAccepted);
  const std::tm now{};
  const MessageHeader reply = MakeReplyHeader(session.header, "Test User", now, options);
  EXPECT_EQ(HeaderField(reply, header::kTo, kHeaderWidth), name);
  EXPECT_EQ(HeaderField(reply, header::kSubject, kHeaderWidth), message.subject);
}

// The names a reply takes from the reading window stand for the header's
// in the envelope: whole for a QWKE BBS, their 25 characters otherwise.
TEST(EnvelopeFieldsTest, AnsweredFieldsAreWhatTheEnvelopeProposes) {
  const std::string from = "Marguerite van der Hoeven-Smithfield";
  const std::string subject = "A subject longer than the header holds";
  EditSession session;
  session.control = Conferences();
  session.header = AnsweredHeader("Short", ' ');
  TakeAnsweredFields(session, {"Test User", from, subject});
  ProgramOptions options;
  options.preferences.prependRe = false;
  const EnvelopeFields qwke = OpenEnvelope(EnvelopeUse::Reply, session, kQwkeFieldLength, options);
  EXPECT_EQ(qwke.recipient, from);
  EXPECT_EQ(qwke.subject, subject);
  const EnvelopeFields plain = OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options);
  EXPECT_EQ(plain.recipient, from.substr(0, kHeaderWidth));
  EXPECT_EQ(plain.subject, subject.substr(0, kHeaderWidth));
  EXPECT_EQ(session.longTo, "");
  EXPECT_EQ(HeaderField(session.header, header::kTo, kHeaderWidth),
            "Test User" + std::string(16, ' '));
}

TEST(EnvelopeFieldsTest, OpeningProposals) {
  ProgramOptions options;
  options.prefs2.uppercaseHeaders = true;
  EditSession session;
  session.control = Conferences();
  session.header = AnsweredHeader("Spring", '*');
  session.networkAddress = "1:234/56.7";
  EnvelopeFields reply = OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options);
  EXPECT_TRUE(reply.isPrivate);
  EXPECT_EQ(reply.conference, 2u);
  EXPECT_EQ(reply.sender, "TEST USER");
  EXPECT_EQ(reply.recipients, (std::vector<std::string>{"JOE SMITH", "TEST USER", "ALL", "ANY",
                                                        "Everybody", "Sysop", "Moderator"}));
  EXPECT_EQ(reply.recipient, "JOE SMITH");
  EXPECT_EQ(reply.networkAddress, "1:234/56.7");

  // A conference the table lacks proposes the first.
  testsupport::SetHeaderConference(session.header, 99);
  EXPECT_EQ(OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options).conference, 0u);
  EXPECT_EQ(OpenEnvelope(EnvelopeUse::ReEdit, session, kHeaderWidth, options).conference, 0u);

  // A new message: the conference place given, the first one for none or
  // one past the table; nothing else proposed.
  for (const auto& [position, expected] :
       {std::pair{0u, 0u}, std::pair{1u, 0u}, std::pair{3u, 2u}, std::pair{4u, 0u}}) {
    session.conference = static_cast<std::uint16_t>(position);
    const EnvelopeFields fresh = OpenEnvelope(EnvelopeUse::NewMessage, session, 25, options);
    EXPECT_EQ(fresh.conference, expected) << position;
    EXPECT_EQ(fresh.sender, "Test User");
    EXPECT_TRUE(fresh.recipients.empty() && fresh.recipient.empty() && fresh.subject.empty() &&
                fresh.networkAddress.empty() && !fresh.isPrivate);
  }
}

TEST(EnvelopeFieldsTest, NewMessageRefusesMissingFields) {
  ProgramOptions options;
  EditSession session;
  session.control = Conferences();
  session.header = AnsweredHeader("Spring", ' ');
  const MessageHeader before = session.header;
  EnvelopeAnswer answer;
  EXPECT_EQ(ApplyEnvelope(EnvelopeUse::NewMessage, answer, session, options),
            EnvelopeCheck::kNoRecipient);
  answer.recipient = "Sysop";
  EXPECT_EQ(ApplyEnvelope(EnvelopeUse::NewMessage, answer, session, options),
            EnvelopeCheck::kNoSubject);
  EXPECT_EQ(std::memcmp(before.bytes, session.header.bytes, kBlockSize), 0);
  // A BBS without conferences: conference 0, not the blanks of the header.
  answer.subject = "Hello";
  EXPECT_EQ(ApplyEnvelope(EnvelopeUse::NewMessage, answer, session, options),
            EnvelopeCheck::kAccepted);
  EXPECT_EQ(HeaderConference(session.header), 0);
  // The other uses take empty fields.
  answer.recipient.clear();
  answer.subject.clear();
  EXPECT_EQ(ApplyEnvelope(EnvelopeUse::Reply, answer, session, options), EnvelopeCheck::kAccepted);
  EXPECT_EQ(ApplyEnvelope(EnvelopeUse::ReEdit, answer, session, options), EnvelopeCheck::kAccepted);
}

TEST(EnvelopeFieldsTest, Taglines) {
  struct Case {
    const char* name;
    bool cutline, taglines;
    std::optional<std::string> before;
    std::string box;
    bool offeredToReply, offeredToReEdit;
    std::optional<std::string> after;
  };
  const std::vector<Case> cases = {
      {"box text replaces the tagline", true, true, "old", "new", true, true, "new"},
      {"empty box keeps it", true, true, "old", "", true, true, "old"},
      {"cutline off removes it", false, true, "old", "new", false, true, std::nullopt},
      {"taglines off removes it", true, false, "old", "new", false, true, std::nullopt},
      {"taglines off, none yet", true, false, std::nullopt, "new", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramOptions options;
    options.preferences.useCutline = c.cutline;
    options.preferences.useTaglines = c.taglines;
    EditSession session;
    session.tagline = c.before;
    EXPECT_EQ(OffersTaglines(EnvelopeUse::Reply, session, options), c.offeredToReply);
    EXPECT_EQ(OffersTaglines(EnvelopeUse::NewMessage, session, options), c.offeredToReply);
    EXPECT_EQ(OffersTaglines(EnvelopeUse::ReEdit, session, options), c.offeredToReEdit);
    EnvelopeAnswer answer;
    answer.tagline = c.box;
    ApplyEnvelope(EnvelopeUse::Reply, answer, session, options);
    EXPECT_EQ(session.tagline, c.after);
    // The ReEdit use stores none of it.
    session.tagline = c.before;
    ApplyEnvelope(EnvelopeUse::ReEdit, answer, session, options);
    EXPECT_EQ(session.tagline, c.before);
  }
  // Cut to the wrap column - 2.
  ProgramOptions options;
  options.preferences.wrapColumn = 60;
  EditSession session;
  EnvelopeAnswer answer;
  answer.tagline = std::string(70, 't');
  ApplyEnvelope(EnvelopeUse::Reply, answer, session, options);
  EXPECT_EQ(session.tagline, std::string(58, 't'));
}

TEST(EnvelopeFieldsTest, StoredReplyHeaders) {
  const MessageHeader stored = StoredHeader("Spring", '*');
  MessageHeader session = stored;
  session.bytes[header::kStatus] = '-';
  std::memcpy(session.bytes + header::kTo, "Sysop                    ", kHeaderWidth);
  std::memcpy(session.bytes + header::kSubject, "Summer                   ", kHeaderWidth);
  std::memcpy(session.bytes + header::kDate, "XXXXXXXX", 8);  // not the envelope's to change
  testsupport::SetHeaderConference(session, 7);

  MessageHeader expected = HeaderWith({{header::kNumber, "7"},
                                       {header::kDate, "12-20-26"},
                                       {header::kTime, "10:00"},
                                       {header::kTo, "Sysop"},
                                       {header::kFrom, "Test User"},
                                       {header::kSubject, "Summer"},
                                       {header::kReference, "1234"},
                                       {header::kBlocks, "2"}});
  expected.bytes[header::kActive] = 0xE1;
  testsupport::SetHeaderConference(expected, 7);
  const MessageHeader block = ReaddressedReplyBlock(stored, session);
  EXPECT_EQ(std::memcmp(block.bytes, expected.bytes, kBlockSize), 0);

  MessageHeader again = block;
  PrepareReEditHeader(again);
  MessageHeader prepared = expected;
  std::memcpy(prepared.bytes + header::kFrom, "Sysop                    ", kHeaderWidth);
  std::memcpy(prepared.bytes + header::kNumber, "1234    ", 8);
  EXPECT_EQ(std::memcmp(again.bytes, prepared.bytes, kBlockSize), 0);
}

TEST(EnvelopeFieldsTest, LongFieldsFromTheText) {
  const std::string longName = "Bartholomew Fitzgerald-Smythe III";
  const std::string longSubject = "A subject that runs well past twenty-five";
  EditSession session;
  session.header = AnsweredHeader(longSubject.substr(0, kHeaderWidth), ' ');
  std::memcpy(session.header.bytes + header::kFrom, longName.data(), kHeaderWidth);
  TakeLongFields(session, "From: " + longName + "\nSubject: " + longSubject +
                              "\nTo: Somebody Else Entirely Here\n\nHello");
  EXPECT_EQ(session.longFrom, longName);
  EXPECT_EQ(session.longSubject, longSubject);
  EXPECT_EQ(session.longTo, "");  // it does not begin with the header's To

  ProgramOptions options;
  options.preferences.prependRe = false;
  const EnvelopeFields qwke = OpenEnvelope(EnvelopeUse::Reply, session, kQwkeFieldLength, options);
  EXPECT_EQ(qwke.recipient, longName);
  EXPECT_EQ(qwke.subject, longSubject);
  const EnvelopeFields plain = OpenEnvelope(EnvelopeUse::Reply, session, kHeaderWidth, options);
  EXPECT_EQ(plain.recipient, longName.substr(0, kHeaderWidth));
  options.preferences.prependRe = true;
  EXPECT_EQ(OpenEnvelope(EnvelopeUse::Reply, session, kQwkeFieldLength, options).subject,
            "Re: " + longSubject);
  EXPECT_EQ(ReplySubject(std::string(60, 's'), kQwkeFieldLength, options),
            "Re: " + std::string(56, 's'));
}

// A reply to a QWKE BBS with a subject of 40 characters: the header takes
// the first 25, the stored text starts with the line that carries the
// whole of it.
TEST(EnvelopeFieldsTest, QwkeReplyStoredWithItsSubjectLine) {
  testsupport::TempDir dir;
  const std::string bbs = dir.MakeDirectory("MYBBS");
  EditSession session;
  session.directory = bbs;
  session.control = Conferences();
  session.header = AnsweredHeader("Spring", ' ');
  session.temporaryFile = dir.File("tvrreply.000");
  ASSERT_TRUE(dir.Write("tvrreply.000", "Hello"));
  ProgramOptions options;
  options.preferences.useCutline = false;
  EnvelopeAnswer answer;
  answer.recipient = "joe smith";
  answer.conferenceNumber = 263;
  answer.subject = "Forty characters of subject, all of them";
  ASSERT_EQ(answer.subject.size(), 40u);
  ASSERT_EQ(ApplyEnvelope(EnvelopeUse::Reply, answer, session, options), EnvelopeCheck::kAccepted);
  ASSERT_EQ(FinishReply(session, "", options), FinishResult::kStored);

  const auto index = ReadIndex(bbs, kRepliesSelector);
  ASSERT_TRUE(index);
  MessageHeader stored;
  const auto text = ReadReply(bbs, &*index, 0, stored, "MYBBS");
  ASSERT_TRUE(text);
  EXPECT_EQ(HeaderField(stored, header::kSubject, kHeaderWidth), answer.subject.substr(0, 25));
  EXPECT_EQ(text->substr(0, 56), "Subject: " + answer.subject + "\n\nHello");
}

}  // namespace
}  // namespace tavro
