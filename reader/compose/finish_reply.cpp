#include "reader/compose/finish_reply.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "reader/compose/line_formatter.h"
#include "reader/compose/netmail_recipient.h"
#include "reader/compose/temporary_reply_file.h"
#include "reader/compose/utf8_reply.h"
#include "reader/files/qwke_fields.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr unsigned char kActiveMark = 0xE1;

void PutField(MessageHeader& h, std::size_t offset, std::size_t width, std::string_view value) {
  std::memcpy(h.bytes + offset, value.data(), std::min(width, value.size()));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Capitals throughout, or capitalised words: a letter at the start or after
// ".", "-" or a blank.
std::string SenderName(std::string_view userName, bool uppercase) {
  std::string name(userName);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool wordStart = i == 0 || name[i - 1] == '.' || name[i - 1] == '-' || name[i - 1] == ' ';
    name[i] = uppercase || (wordStart && IsAsciiLetter(name[i])) ? AsciiUpper(name[i])
                                                                 : AsciiLower(name[i]);
  }
  return name;
}

std::string ReplyText(std::string_view edited, const EditSession& session, std::string_view cutline,
                      const ProgramOptions& options) {
  // A UTF-8 reply takes the CP437 texts of the reader decoded.
  const auto own = [&session](std::string_view cp437) {
    return session.utf8 ? Cp437ToUtf8(cp437) : std::string(cp437);
  };
  std::string text;
  if (!session.networkAddress.empty()) text = "To: " + session.networkAddress + "\n\n";
  // The text is a zero-terminated one: nothing after a zero byte is kept.
  text += edited.substr(0, edited.find('\0'));
  if (!options.prefs2.noReplyFormatting) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    text = FormatText(text, options.preferences.wrapColumn, {}, session.utf8);
  }
  // After the re-wrap, so that its lines stay as they are whatever their
  // length, and the block is found again when the reply is edited again.
  if (options.preferences.useCutline) {
    text += "\n ---\n ";
    if (session.tagline) {
      text += own(*session.tagline);
      text += "\n ";
    }
    text += own(cutline);
  }
  // Ahead of everything, for a QWKE BBS to find: the whole recipient and
  // subject where the header cuts them short.
  if (!session.utf8) return QwkeKludgeLines(session.longFrom, {}, session.longSubject) + text;
  const std::string to =
      session.longFrom.empty() ? std::string() : Utf8Field(session.utf8To, session.longFrom);
  const std::string subject = session.longSubject.empty()
                                  ? std::string()
                                  : Utf8Field(session.utf8Subject, session.longSubject);
  return QwkeKludgeLines(to, {}, subject) + text;
}

}  // namespace

MessageHeader MakeReplyHeader(const MessageHeader& sessionHeader, std::string_view userName,
                              const std::tm& now, const ProgramOptions& options) {
  MessageHeader h;
  std::memset(h.bytes, ' ', sizeof h.bytes);
  const unsigned char status = sessionHeader.bytes[header::kStatus];
  h.bytes[header::kStatus] = status == ' ' || status == '-' ? ' ' : '*';
  char text[48];
  std::snprintf(text, sizeof text, "%u", HeaderConference(sessionHeader));
  PutField(h, header::kNumber, header::kNumberWidth, text);
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", now.tm_mon + 1, now.tm_mday,
                now.tm_year % 100);
  PutField(h, header::kDate, header::kDateWidth, text);
  std::snprintf(text, sizeof text, "%02d:%02d", now.tm_hour, now.tm_min);
  PutField(h, header::kTime, header::kTimeWidth, text);
  PutField(h, header::kTo, header::kNameWidth,
           HeaderField(sessionHeader, header::kFrom, header::kNameWidth));
  PutField(h, header::kFrom, header::kNameWidth,
           SenderName(userName, options.prefs2.uppercaseHeaders));
  PutField(h, header::kSubject, header::kNameWidth,
           HeaderField(sessionHeader, header::kSubject, header::kNameWidth));
  PutField(h, header::kReference, header::kReferenceWidth - 1,
           HeaderField(sessionHeader, header::kNumber, header::kNumberWidth));
  h.bytes[header::kActive] = kActiveMark;
  h.bytes[header::kConference] = sessionHeader.bytes[header::kConference];
  h.bytes[header::kConference + 1] = sessionHeader.bytes[header::kConference + 1];
  return h;
}

int StoreInPlaceOf(const std::string& directory, const MessageHeader& replaced,
                   MessageHeader& header, const std::string& text, const std::string& bbsId,
                   const BeforeIndexing& beforeIndexing) {
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  if (index) {
    if (const std::optional<std::uint16_t> position =
            FindReply(directory, *index, replaced, bbsId)) {
      return ReplaceReply(directory, *position, header, text, bbsId, beforeIndexing);
    }
  }
  return AppendReply(directory, header, text, bbsId, beforeIndexing);
}

FinishResult FinishReply(const EditSession& finished, std::string_view cutline,
                         const ProgramOptions& options) {
  EditSession session = finished;
  if (!session.networkAddress.empty() && IsQwkePacket(session.directory)) {
    MoveAddressIntoRecipient(session, header::kFrom);
  }
  const EditedText edited = ReadTemporaryReplyFile(session.temporaryFile, session.utf8);
  if (!edited.read) {
    return edited.error == EFBIG ? FinishResult::kTooLong : FinishResult::kUnreadable;
  }
  const std::string text = ReplyText(edited.text, session, cutline, options);
  const auto length =
      text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  if (length == 0) return FinishResult::kEmpty;
  if (length > kMaxReplyText) return FinishResult::kTooLong;

  const std::time_t clock = std::time(nullptr);
  std::tm now{};
  localtime_r(&clock, &now);
  MessageHeader h = MakeReplyHeader(session.header, session.control.userName, now, options);
  errno = 0;
  // A UTF-8 reply's section is kept before the reply is indexed, so that
  // the reply never is without it.
  const BeforeIndexing keepSection =
      session.utf8 ? KeepingSection(session.directory, session.control.bbsId,
                                    SectionOfReply(session, text, now, now.tm_gmtoff))
                   : BeforeIndexing();
  const int stored = session.replaces ? StoreInPlaceOf(session.directory, *session.replaces, h,
                                                       text, session.control.bbsId, keepSection)
                                      : AppendReply(session.directory, h, text,
                                                    session.control.bbsId, keepSection);
  if (stored != 1) {
    // A section kept for a reply that could not be indexed goes again.
    const int error = errno;
    if (session.utf8) KeepReplySections(session.directory, session.control.bbsId);
    errno = error;
    return FinishResult::kNotStored;
  }
  DeleteFile(session.temporaryFile);
  return FinishResult::kStored;
}

}  // namespace tavro
