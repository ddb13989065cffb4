#include "reader/compose/finish_reply.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "reader/compose/temporary_reply_file.h"
#include "reader/files/reply_file.h"
#include "reader/platform/fault_injection.h"
#include "tests/compose/header_fields.h"
#include "tests/support/reply_file_walk.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr const char* kCutline = " * Tavro 32! 1.00b08b (REG)*";
constexpr const char* kBbsId = "MYBBS";

std::string Signature(const std::string& taglineLine) {
  return "\n ---\n" + taglineLine + " " + kCutline;
}

// The answered message's header as the envelope leaves it: the recipient at
// From, the sender at To.
MessageHeader SessionHeader() {
  MessageHeader h = testsupport::HeaderWith({{header::kNumber, "1234"},
                                             {header::kDate, "03-14-93"},
                                             {header::kTime, "21:05"},
                                             {header::kTo, "TEST USER"},
                                             {header::kFrom, "JOE SMITH"},
                                             {header::kSubject, "Re: Spring"}});
  h.bytes[header::kActive] = 0xE1;
  h.bytes[header::kConference] = 7;
  h.bytes[header::kConference + 1] = 1;  // conference 263
  return h;
}

using StoredReply = testsupport::WalkedReply;

// Checked against the layout without the reader's functions.
std::vector<StoredReply> WalkReplyFile(const std::string& bytes, const std::string& index) {
  const testsupport::ReplyFileWalk walk = testsupport::WalkReplyFile(bytes, index, kBbsId);
  EXPECT_EQ(walk.error, "");
  return walk.replies;
}

class Finishing {
 public:
  Finishing() : bbs_(dir_.MakeDirectory(kBbsId)) {
    session.header = SessionHeader();
    session.temporaryFile = dir_.File("tvrreply.001");
    session.directory = bbs_;
    session.control.bbsId = kBbsId;
    session.control.userName = "TEST USER";
  }
  FinishResult Finish(const std::string& edited) {
    EXPECT_TRUE(dir_.Write("tvrreply.001", edited));
    return FinishReply(session, kCutline, options);
  }
  bool EditedFileExists() const { return std::filesystem::exists(session.temporaryFile); }
  bool ReplyFileExists() const {
    return std::filesystem::exists(bbs_ + "/" + ReplyFileName(kBbsId));
  }
  // Through the reader's own functions, checked against the walk of the bytes.
  std::vector<StoredReply> Stored() const {
    const std::vector<StoredReply> walked = WalkReplyFile(
        ReadFileBytes(bbs_ + "/" + ReplyFileName(kBbsId)), ReadFileBytes(bbs_ + "/Replies.NDX"));
    std::vector<StoredReply> read;
    const auto index = ReadIndex(bbs_, kRepliesSelector);
    if (!index) return read;
    for (std::uint16_t p = 0; p < IndexCount(*index); ++p) {
      StoredReply reply;
      const auto text = ReadReply(bbs_, &*index, p, reply.header, kBbsId);
      EXPECT_TRUE(text);
      reply.text = text ? *text : std::string();
      read.push_back(reply);
    }
    EXPECT_EQ(read.size(), walked.size());
    for (std::size_t i = 0; i < read.size() && i < walked.size(); ++i) {
      EXPECT_EQ(read[i].text, walked[i].text);
    }
    return walked;
  }

  EditSession session;
  ProgramOptions options;

 private:
  TempDir dir_;
  std::string bbs_;
};

// The stored text is `expected` with its last line ended, and the blanks
// that pad its last block.
void ExpectText(const std::string& stored, std::string expected) {
  if (!expected.empty() && expected.back() != '\n') expected += '\n';
  ASSERT_GE(stored.size(), expected.size());
  EXPECT_EQ(stored.substr(0, expected.size()), expected);
  EXPECT_EQ(stored.find_first_not_of(' ', expected.size()), std::string::npos);
  EXPECT_LT(stored.size() - expected.size(), kBlockSize);
}

TEST(FinishReplyTest, StoredText) {
  struct Case {
    const char* name;
    std::string edited;
    std::function<void(Finishing&)> setUp;
    std::string expected;
  };
  const auto tagline = [](const char* text) {
    return [text](Finishing& f) { f.session.tagline = text; };
  };
  const std::vector<Case> cases = {
      {"typed lines kept, with tagline", "Hello\nthere\n", tagline("Carpe diem"),
       "Hello\nthere\n" + Signature(" Carpe diem\n")},
      {"a long quoted line wrapped under its quote",
       " JS> " + std::string(45, 'a') + " " + std::string(30, 'b') + "\nMe too.", nullptr,
       " JS> " + std::string(45, 'a') + "\n JS> " + std::string(30, 'b') + "\nMe too." +
           Signature("")},
      {"without tagline", "Hello", nullptr, "Hello" + Signature("")},
      {"cutline off leaves out the chosen tagline", "Hello",
       [](Finishing& f) {
         f.session.tagline = "Tag";
         f.options.preferences.useCutline = false;
       },
       "Hello"},
      {"network address line", "Hello",
       [](Finishing& f) { f.session.networkAddress = "1:234/56.7"; },
       "To: 1:234/56.7\n\nHello" + Signature("")},
      {"wrap column", "aaaa bbbb cccc",
       [](Finishing& f) {
         f.options.preferences.wrapColumn = 10;
         f.options.preferences.useCutline = false;
       },
       "aaaa\nbbbb\ncccc"},
      {"long tagline kept on its line", "Hi",
       [](Finishing& f) {
         f.options.preferences.wrapColumn = 60;
         f.session.tagline = std::string(29, 'a') + " " + std::string(28, 'b');
       },
       "Hi" + Signature(" " + std::string(29, 'a') + " " + std::string(28, 'b') + "\n")},
      {"carriage returns go before the re-wrap", "one\r\ntwo\r\n", nullptr,
       "one\ntwo\n" + Signature("")},
      {"Ctrl-Z ends the text", "kept\x1A lost", nullptr, "kept" + Signature("")},
      {"zero byte ends the text", std::string("kept\0lost", 9), nullptr, "kept" + Signature("")},
      {"byte-order mark dropped", "\xEF\xBB\xBFHello", nullptr, "Hello" + Signature("")},
      {"UTF-8 stored as CP437, unknown characters as ?",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x80\x93 ok",
       nullptr,
       "Gr\x81\xE1"
       "e ? ok" +
           Signature("")},
      // Byte 26 would end the packet for a door reading it in text mode.
      {"the arrow that CP437 writes as 26 is stored as one doors keep",
       "a\xE2\x86\x92"
       "b",
       nullptr, "a>b" + Signature("")},
      {"no formatting keeps long lines, Ctrl-Z still cuts",
       std::string(100, 'x') + "\r\nend\x1Agone",
       [](Finishing& f) { f.options.prefs2.noReplyFormatting = true; },
       // The reply file itself drops the carriage return.
       std::string(100, 'x') + "\nend" + Signature("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finishing f;
    if (c.setUp) c.setUp(f);
    ASSERT_EQ(f.Finish(c.edited), FinishResult::kStored);
    EXPECT_FALSE(f.EditedFileExists());
    const auto stored = f.Stored();
    ASSERT_EQ(stored.size(), 1u);
    ExpectText(stored[0].text, c.expected);
  }
}

TEST(FinishReplyTest, Results) {
  struct Case {
    const char* name;
    std::string edited;
    std::function<void(Finishing&)> setUp;
    FinishResult expected;
  };
  const auto plain = [](Finishing& f) {
    f.options.prefs2.noReplyFormatting = true;
    f.options.preferences.useCutline = false;
  };
  const std::vector<Case> cases = {
      {"largest text", std::string(kMaxReplyText, 'x'), plain, FinishResult::kStored},
      {"largest text and carriage returns", std::string(kMaxReplyText, 'x') + "\r\r\r", plain,
       FinishResult::kStored},
      {"one byte over", std::string(kMaxReplyText + 1, 'x'), plain, FinishResult::kTooLong},
      {"over with the signature", std::string(kMaxReplyText - 10, 'x'),
       [](Finishing& f) { f.options.prefs2.noReplyFormatting = true; }, FinishResult::kTooLong},
      {"over as formatted lines", std::string(kMaxReplyText, 'x'),
       [](Finishing& f) { f.options.preferences.useCutline = false; }, FinishResult::kTooLong},
      {"file far too big", std::string(2u << 20, 'x'), plain, FinishResult::kTooLong},
      {"zero byte ends the text", std::string(kMaxReplyText, 'x') + '\0' + "more", plain,
       FinishResult::kStored},
      {"empty", "", plain, FinishResult::kEmpty},
      {"empty to its Ctrl-Z", "\x1Atext", plain, FinishResult::kEmpty},
      {"BBS directory gone", "Hello", [](Finishing& f) { f.session.directory += "/missing"; },
       FinishResult::kNotStored},
      {"editor's file gone", "Hello", [](Finishing& f) { f.session.temporaryFile += ".gone"; },
       FinishResult::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finishing f;
    c.setUp(f);
    const FinishResult result = f.Finish(c.edited);
    EXPECT_EQ(result, c.expected);
    if (c.expected == FinishResult::kStored) {
      EXPECT_FALSE(f.EditedFileExists());
      const auto stored = f.Stored();
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(HeaderBlockCount(stored[0].header), 511);
    } else {
      // Nothing stored, and the text is still where the user left it.
      EXPECT_FALSE(f.ReplyFileExists());
      if (c.expected != FinishResult::kUnreadable) {
        EXPECT_TRUE(f.EditedFileExists());
        EXPECT_EQ(ReadFileBytes(f.session.temporaryFile), c.edited);
      }
    }
  }
}

// A reply edited again takes the place of its stored version in one step:
// both changes happen, or neither does and the edited text stays.
TEST(FinishReplyTest, AReplyEditedAgainReplacesItsStoredVersionOrNothing) {
  struct Case {
    const char* name;
    std::optional<FaultPlan> fault;
    bool changedMeanwhile;  // the stored version is no longer as the editor started from
    FinishResult result;
    std::vector<std::string> stored;  // the first word of each stored text, in order
  };
  const Case cases[] = {
      {"replaced", std::nullopt, false, FinishResult::kStored, {"one", "three", "again"}},
      {"changed meanwhile: kept beside",
       std::nullopt,
       true,
       FinishResult::kStored,
       {"one", "two", "three", "again"}},
      {"the new pair cannot take the old one's place",
       FaultPlan{SystemCall::Rename, 2, EIO},
       false,
       FinishResult::kNotStored,
       {"one", "two", "three"}},
      {"the new reply file cannot be written",
       FaultPlan{SystemCall::Write, 1, ENOSPC, true},
       false,
       FinishResult::kNotStored,
       {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finishing f;
    f.options.preferences.useCutline = false;
    // Each under a subject of its own, so that the headers differ.
    for (const char* text : {"one", "two", "three"}) {
      f.session.header.bytes[header::kSubject] = static_cast<unsigned char>(text[0] + text[1]);
      ASSERT_EQ(f.Finish(text), FinishResult::kStored);
    }
    MessageHeader second = f.Stored().at(1).header;
    if (c.changedMeanwhile) second.bytes[header::kSubject] ^= 1;
    f.session.replaces = second;
    if (c.fault) ArmFault(*c.fault);
    errno = 0;
    EXPECT_EQ(f.Finish("again"), c.result);
    const int error = errno;
    DisarmFault();
    std::vector<std::string> stored;
    for (const StoredReply& reply : f.Stored())
      stored.push_back(reply.text.substr(0, reply.text.find_first_of(" \n")));
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(f.EditedFileExists(), c.result != FinishResult::kStored);
    if (c.fault) {
      EXPECT_EQ(error, c.fault->error);
    }
  }
}

TEST(FinishReplyTest, RunawayFileIsTooLongAndStays) {
  Finishing f;
  ASSERT_EQ(f.Finish("x"), FinishResult::kStored);
  ASSERT_TRUE(testsupport::WriteFileBytes(f.session.temporaryFile, "x"));
  ASSERT_EQ(truncate(f.session.temporaryFile.c_str(), kMaxEditedFile + 1), 0);
  EXPECT_EQ(FinishReply(f.session, kCutline, f.options), FinishResult::kTooLong);
  EXPECT_TRUE(f.EditedFileExists());
  EXPECT_EQ(f.Stored().size(), 1u);
}

std::string Today(std::time_t clock) {
  std::tm now{};
  localtime_r(&clock, &now);
  char date[16];
  std::strftime(date, sizeof date, "%m-%d-%y", &now);
  return date;
}

TEST(FinishReplyTest, HeaderOfTheStoredReply) {
  Finishing f;
  f.session.tagline = "Tag";
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(f.Finish("Hello\n"), FinishResult::kStored);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(f.Finish("Second\n"), FinishResult::kStored);
  const auto stored = f.Stored();
  ASSERT_EQ(stored.size(), 2u);
  const MessageHeader& h = stored[0].header;
  const auto field = [&h](std::size_t offset, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(h.bytes) + offset, width);
  };
  EXPECT_EQ(field(0, 1), " ");
  EXPECT_EQ(field(1, 7), "263    ");
  const std::string date = field(8, 8);
  EXPECT_TRUE(date == Today(before) || date == Today(after)) << date;
  EXPECT_EQ(field(16, 5).substr(2, 1), ":");
  EXPECT_EQ(field(21, 25), "JOE SMITH" + std::string(16, ' '));
  EXPECT_EQ(field(46, 25), "Test User" + std::string(16, ' '));
  EXPECT_EQ(field(71, 25), "Re: Spring" + std::string(15, ' '));
  EXPECT_EQ(field(96, 12), std::string(12, ' '));
  EXPECT_EQ(field(108, 8), "1234    ");
  EXPECT_EQ(field(116, 6), "2     ");
  EXPECT_EQ(h.bytes[122], 0xE1);
  EXPECT_EQ(h.bytes[123], 7);
  EXPECT_EQ(h.bytes[124], 1);
  EXPECT_EQ(field(125, 3), "   ");
  ExpectText(stored[1].text, "Second\n" + Signature(" Tag\n"));
}

TEST(ReplyHeaderTest, Table) {
  struct Case {
    const char* name;
    unsigned char status;
    std::string userName;
    bool uppercase;
    char expectedStatus;
    std::string expectedFrom;
  };
  const std::vector<Case> cases = {
      {"public", ' ', "TEST USER", false, ' ', "Test User"},
      {"public, read", '-', "test user", false, ' ', "Test User"},
      {"private", '*', "Test User", false, '*', "Test User"},
      {"private, read", '+', "TEST USER", false, '*', "Test User"},
      {"capitals after . and -", ' ', "MARY-ANN O.NEIL", false, ' ', "Mary-Ann O.Neil"},
      {"capitals throughout", ' ', "Mary-Ann o.neil", true, ' ', "MARY-ANN O.NEIL"},
      {"letters of the code page stay", ' ',
       "\x81LF \x8E"
       "BERG",
       false, ' ',
       "\x81lf \x8E"
       "berg"},
      {"long name cut to the field", ' ', std::string(30, 'A'), true, ' ', std::string(25, 'A')},
  };
  std::tm now{};
  now.tm_year = 126;
  now.tm_mon = 2;
  now.tm_mday = 4;
  now.tm_hour = 9;
  now.tm_min = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageHeader session = SessionHeader();
    session.bytes[header::kStatus] = c.status;
    ProgramOptions options;
    options.prefs2.uppercaseHeaders = c.uppercase;
    const MessageHeader h = MakeReplyHeader(session, c.userName, now, options);
    const std::string bytes(reinterpret_cast<const char*>(h.bytes), kBlockSize);
    EXPECT_EQ(bytes[0], c.expectedStatus);
    EXPECT_EQ(bytes.substr(8, 8), "03-04-26");
    EXPECT_EQ(bytes.substr(16, 5), "09:05");
    std::string from = c.expectedFrom;
    from.resize(25, ' ');
    EXPECT_EQ(bytes.substr(46, 25), from);
  }
}

TEST(ReplyHeaderTest, FieldsEndAtTheirZeroByte) {
  // Headers read for the windows carry To, From and Subject terminated.
  MessageHeader session = SessionHeader();
  TrimField(session.bytes + header::kFrom);
  TrimField(session.bytes + header::kSubject);
  std::memset(session.bytes + header::kNumber, ' ', header::kNumberWidth);  // a new message
  const MessageHeader h = MakeReplyHeader(session, "Me", std::tm{}, ProgramOptions());
  const std::string bytes(reinterpret_cast<const char*>(h.bytes), kBlockSize);
  EXPECT_EQ(bytes.substr(21, 25), "JOE SMITH" + std::string(16, ' '));
  EXPECT_EQ(bytes.substr(71, 25), "Re: Spring" + std::string(15, ' '));
  EXPECT_EQ(bytes.substr(108, 8), std::string(8, ' '));
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace tavro
