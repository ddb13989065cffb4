#include "reader/compose/utf8_reply.h"

#include <algorithm>

#include "reader/files/control_file.h"
#include "reader/files/headers_dat.h"
#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kLookedAt = 1u << 20;
constexpr std::size_t kMaxSections = 65535;

bool BeyondAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string Trimmed(const MessageHeader& h, std::size_t offset) {
  std::string field = HeaderField(h, offset, header::kNameWidth);
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

bool PacketSaysUtf8(const std::string& directory) {
  const std::optional<std::uint64_t> messages = FileSize(JoinPath(directory, "Messages.Dat"));
  File file = File::Open(JoinPath(directory, kHeadersDatName), OpenMode::Read);
  if (!messages || !file) return false;
  std::string bytes(kLookedAt, '\0');
  const long long n = file.ReadAt(0, bytes.data(), bytes.size());
  if (n <= 0) return false;
  bytes.resize(static_cast<std::size_t>(n));
  const HeadersDat sections = ParseHeadersDat(bytes, *messages, kMaxSections);
  return std::any_of(sections.Entries().begin(), sections.Entries().end(),
                     [](const HeadersDatEntry& entry) { return entry.utf8; });
}

}  // namespace

bool RepliesInUtf8(const std::string& directory, ReplyCharset setting, bool answeredUtf8) {
  if (setting != ReplyCharset::kAsPacket) return setting == ReplyCharset::kUtf8;
  return answeredUtf8 || PacketSaysUtf8(directory);
}

std::string Utf8Field(std::string_view proposed, std::string_view cp437) {
  const std::string shown = Utf8ToCp437(proposed);
  if (!proposed.empty() && cp437.size() >= shown.size() &&
      cp437.substr(cp437.size() - shown.size()) == shown) {
    return Cp437ToUtf8(cp437.substr(0, cp437.size() - shown.size())) + std::string(proposed);
  }
  return Cp437ToUtf8(cp437);
}

std::string WholeRecipient(const EditSession& session) {
  return !session.longFrom.empty() ? session.longFrom : Trimmed(session.header, header::kFrom);
}

std::string WholeSubject(const EditSession& session) {
  return !session.longSubject.empty() ? session.longSubject
                                      : Trimmed(session.header, header::kSubject);
}

ReplySection SectionOfReply(const EditSession& session, std::string_view text, const std::tm& now,
                            long offsetSeconds) {
  ReplySection section;
  section.to = Utf8Field(session.utf8To, WholeRecipient(session));
  section.subject = Utf8Field(session.utf8Subject, WholeSubject(session));
  section.utf8 = BeyondAscii(text) || BeyondAscii(section.to) || BeyondAscii(section.subject);
  section.inReplyTo = session.inReplyTo;
  section.whenWritten = WhenWrittenText(now, offsetSeconds);
  return section;
}

ReplySection ReaddressedSection(ReplySection section, std::string_view recipient,
                                std::string_view subject) {
  section.to = Utf8Field(section.to, recipient);
  section.subject = Utf8Field(section.subject, subject);
  // The text stays as it was: a mark it earned stays.
  section.utf8 = section.utf8 || BeyondAscii(section.to) || BeyondAscii(section.subject);
  return section;
}

BeforeIndexing KeepingSection(const std::string& directory, const std::string& bbsId,
                              ReplySection section) {
  return [directory, bbsId, section = std::move(section)](std::string_view reply) {
    return KeepReplySections(directory, bbsId, {{ReplyKey(reply), section}});
  };
}

bool ReaddressStoredReply(const std::string& directory, const Index& index,
                          std::uint16_t position, const MessageHeader& stored,
                          const MessageHeader& block, const std::string& bbsId,
                          std::string_view recipient, std::string_view subject) {
  const std::optional<ReplySection> section = SectionOfStoredReply(directory, bbsId, stored);
  if (section) {
    const std::optional<std::uint64_t> key =
        ReaddressedReplyKey(directory, bbsId, position, block);
    if (!key || !KeepReplySections(directory, bbsId,
                                   {{*key, ReaddressedSection(*section, recipient, subject)}})) {
      return false;
    }
  }
  const bool written =
      WriteReplyBlock(directory, index, position, block, bbsId) == static_cast<int>(kBlockSize);
  // Either the old section or the new one no longer has its reply.
  if (section) KeepReplySections(directory, bbsId);
  return written;
}

}  // namespace tavro
