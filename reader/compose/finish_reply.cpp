#include "reader/compose/finish_reply.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "reader/compose/line_formatter.h"
#include "reader/compose/temporary_reply_file.h"
#include "reader/files/qwke_fields.h"
#include "reader/files/reply_file.h"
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
  std::string text;
  if (!session.networkAddress.empty()) text = "To: " + session.networkAddress + "\n\n";
  // The text is a zero-terminated one: nothing after a zero byte is kept.
  text += edited.substr(0, edited.find('\0'));
  if (!options.prefs2.noReplyFormatting) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    text = FormatText(text, options.preferences.wrapColumn);
  }
  // After the re-wrap, so that its lines stay as they are whatever their
  // length, and the block is found again when the reply is edited again.
  if (options.preferences.useCutline) {
    text += "\n ---\n ";
    if (session.tagline) {
      text += *session.tagline;
      text += "\n ";
    }
    text += cutline;
  }
  // Ahead of everything, for a QWKE BBS to find: the whole recipient and
  // subject where the header cuts them short.
  return QwkeKludgeLines(session.longFrom, {}, session.longSubject) + text;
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

void RemoveReplacedReply(const std::string& directory, const MessageHeader& replaced,
                         const std::string& bbsId) {
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  if (!index) return;
  if (const std::optional<std::uint16_t> position = FindReply(directory, *index, replaced, bbsId)) {
    DeleteReply(directory, *position, bbsId);
  }
}

FinishResult FinishReply(const EditSession& session, std::string_view cutline,
                         const ProgramOptions& options) {
  const EditedText edited = ReadTemporaryReplyFile(session.temporaryFile);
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
  if (AppendReply(session.directory, h, text, session.control.bbsId) != 1) {
    return FinishResult::kNotStored;
  }
  DeleteFile(session.temporaryFile);
  if (session.replaces) {
    RemoveReplacedReply(session.directory, *session.replaces, session.control.bbsId);
  }
  return FinishResult::kStored;
}

}  // namespace tavro
