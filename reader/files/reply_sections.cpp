#include "reader/files/reply_sections.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/message_text_source.h"
#include "reader/files/reply_file_name.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// A reply file holds at most 65535 replies.
constexpr std::size_t kMaxSections = 65535;
// Keys stay below this, the Messages.Dat size the parser is told of.
constexpr std::uint64_t kKeyLimit = std::uint64_t{1} << 56;
// Far beyond the sections of 65535 replies with long fields.
constexpr std::size_t kMaxSectionsFile = 64u << 20;

std::string SectionsPath(const std::string& directory) {
  return ResolveName(JoinPath(directory, kReplySectionsName));
}

// A value on one line: line ends would start keys of their own.
std::string OneLine(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// Each reply the index names, in index order, as `visit` (position, its
// header and text blocks) sees it; replies cut short by the end of the file
// are passed over. Stops when `visit` returns false.
void VisitStoredReplies(const std::string& directory, const std::string& bbsId,
                        const std::function<bool(std::uint16_t, std::string_view)>& visit) {
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  if (!index) return;
  MessageTextSource replies(ReplyFilePath(directory, bbsId));
  std::string reply;
  for (std::uint16_t position = 0; position < IndexCount(*index); ++position) {
    const std::optional<StoredMessage> stored = replies.Read((*index)[position].block);
    const std::uint16_t blocks = stored ? HeaderBlockCount(stored->header) : 0;
    if (blocks == 0 || stored->text.size() != (blocks - 1u) * kBlockSize) continue;
    reply.assign(reinterpret_cast<const char*>(stored->header.bytes), kBlockSize);
    reply.append(stored->text);
    if (!visit(position, reply)) return;
  }
}

std::vector<std::uint64_t> StoredReplyKeys(const std::string& directory,
                                           const std::string& bbsId) {
  std::vector<std::uint64_t> keys;
  VisitStoredReplies(directory, bbsId, [&keys](std::uint16_t, std::string_view reply) {
    keys.push_back(ReplyKey(reply));
    return true;
  });
  return keys;
}

std::string SectionsText(const std::map<std::uint64_t, ReplySection>& sections) {
  std::string text;
  for (const auto& [key, section] : sections) text += HeadersDatSection(key, section);
  return text;
}

}  // namespace

bool ReplySection::operator==(const ReplySection& other) const {
  return utf8 == other.utf8 && to == other.to && subject == other.subject &&
         inReplyTo == other.inReplyTo && whenWritten == other.whenWritten;
}

std::uint64_t ReplyKey(std::string_view reply) {
  // 64-bit FNV-1a.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : reply) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  constexpr std::uint64_t kKeys = kKeyLimit / kBlockSize - 1;
  return (hash % kKeys + 1) * kBlockSize;
}

std::map<std::uint64_t, ReplySection> ReadReplySections(const std::string& directory) {
  std::map<std::uint64_t, ReplySection> sections;
  const std::string path = SectionsPath(directory);
  if (!FileExists(path)) return sections;
  const std::optional<std::string> bytes = ReadWholeFile(path, kMaxSectionsFile);
  if (!bytes) return sections;
  const HeadersDat parsed = ParseHeadersDat(*bytes, kKeyLimit, kMaxSections);
  for (const HeadersDatEntry& entry : parsed.Entries()) {
    sections.emplace(entry.headerOffset, SectionOfEntry(entry));
  }
  return sections;
}

std::optional<ReplySection> SectionOfStoredReply(const std::string& directory,
                                                 const std::string& bbsId,
                                                 const MessageHeader& header) {
  const std::string path = SectionsPath(directory);
  if (!FileExists(path)) return std::nullopt;
  std::optional<std::uint64_t> key;
  VisitStoredReplies(directory, bbsId, [&](std::uint16_t, std::string_view reply) {
    if (reply.compare(0, kBlockSize, reinterpret_cast<const char*>(header.bytes), kBlockSize) != 0) {
      return true;
    }
    key = ReplyKey(reply);
    return false;
  });
  if (!key) return std::nullopt;
  const std::map<std::uint64_t, ReplySection> sections = ReadReplySections(directory);
  const auto found = sections.find(*key);
  if (found == sections.end()) return std::nullopt;
  return found->second;
}

std::map<std::uint16_t, ReplySection> SectionsOfStoredReplies(const std::string& directory,
                                                              const std::string& bbsId) {
  std::map<std::uint16_t, ReplySection> byPosition;
  std::map<std::uint64_t, ReplySection> sections = ReadReplySections(directory);
  if (sections.empty()) return byPosition;
  VisitStoredReplies(directory, bbsId, [&](std::uint16_t position, std::string_view reply) {
    const auto found = sections.find(ReplyKey(reply));
    if (found != sections.end()) byPosition.emplace(position, found->second);
    return true;
  });
  return byPosition;
}

std::optional<std::uint64_t> ReaddressedReplyKey(const std::string& directory,
                                                 const std::string& bbsId, std::uint16_t position,
                                                 const MessageHeader& header) {
  std::optional<std::uint64_t> key;
  VisitStoredReplies(directory, bbsId, [&](std::uint16_t at, std::string_view reply) {
    if (at != position) return true;
    std::string readdressed(reply);
    readdressed.replace(0, kBlockSize, reinterpret_cast<const char*>(header.bytes), kBlockSize);
    key = ReplyKey(readdressed);
    return false;
  });
  return key;
}

bool KeepReplySections(const std::string& directory, const std::string& bbsId,
                       const std::map<std::uint64_t, ReplySection>& added) {
  const std::string path = SectionsPath(directory);
  // What a write a crash cut off left beside the file goes first.
  const std::string unfinished = ResolveName(path + kNewFileSuffix);
  if (FileExists(unfinished)) DeleteFile(unfinished);
  // Most BBSes have none: then nothing is read.
  if (added.empty() && !FileExists(path)) return true;
  const std::map<std::uint64_t, ReplySection> current = ReadReplySections(directory);
  std::map<std::uint64_t, ReplySection> kept = added;
  for (const std::uint64_t key : StoredReplyKeys(directory, bbsId)) {
    const auto found = current.find(key);
    if (found != current.end()) kept.emplace(key, found->second);
  }
  if (kept.empty()) {
    if (!FileExists(path)) return true;
    if (!DeleteFile(path)) return false;
    SyncDirectoryOf(path);
    return true;
  }
  const std::string text = SectionsText(kept);
  if (FileExists(path)) {
    const std::optional<std::string> old = ReadWholeFile(path, kMaxSectionsFile);
    if (old && *old == text) return true;
  }
  return ReplaceFileContents(path, text);
}

std::string HeadersDatSection(std::uint64_t offset, const ReplySection& section) {
  char name[32];
  std::snprintf(name, sizeof name, "[%llx]\n", static_cast<unsigned long long>(offset));
  std::string text = name;
  if (section.utf8) text += "Utf8 = true\n";
  text += "To = " + OneLine(section.to) + "\n";
  text += "Subject = " + OneLine(section.subject) + "\n";
  if (!section.inReplyTo.empty()) text += "In-Reply-To = " + OneLine(section.inReplyTo) + "\n";
  if (!section.whenWritten.empty()) {
    text += "WhenWritten = " + OneLine(section.whenWritten) + "\n";
  }
  text += "\n";
  return text;
}

ReplySection SectionOfEntry(const HeadersDatEntry& entry) {
  ReplySection section;
  section.utf8 = entry.utf8;
  section.to = std::string(entry.to);
  section.subject = std::string(entry.subject);
  section.inReplyTo = std::string(entry.inReplyTo);
  section.whenWritten = std::string(entry.whenWritten);
  return section;
}

std::string WhenWrittenText(const std::tm& local, long offsetSeconds) {
  const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%c%02ld%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offsetSeconds < 0 ? '-' : '+', minutes / 60 % 100, minutes % 60);
  return text;
}

}  // namespace tavro
