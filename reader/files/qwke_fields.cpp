#include "reader/files/qwke_fields.h"

#include <cctype>
#include <memory>

#include "reader/files/kludge_lines.h"
#include "reader/files/message_text_source.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

bool NamesQwke(const std::string& line) {
  for (std::size_t i = 0; i + 4 <= line.size(); ++i) {
    bool match = true;
    for (std::size_t j = 0; j < 4 && match; ++j) {
      match = std::toupper(static_cast<unsigned char>(line[i + j])) == "QWKE"[j];
    }
    // A word of its own: "QWKE" in "Door QWKE 1.2", not in "QWKEND".
    const bool wordEnd =
        i + 4 == line.size() || !std::isalnum(static_cast<unsigned char>(line[i + 4]));
    const bool wordStart = i == 0 || !std::isalnum(static_cast<unsigned char>(line[i - 1]));
    if (match && wordStart && wordEnd) return true;
  }
  return false;
}

void AppendLine(std::string& lines, std::string_view keyword, std::string_view field) {
  if (field.size() <= header::kNameWidth) return;
  lines += keyword;
  for (const char c : field) {
    lines += IsLineEndByte(static_cast<unsigned char>(c)) ? ' ' : c;
  }
  lines += '\n';
}

}  // namespace

bool IsQwkePacket(const std::string& directory, const DoorInfo* door) {
  if (FileExists(JoinPath(directory, "TOREADER.EXT"))) return true;
  return door && (NamesQwke(door->door) || NamesQwke(door->version) || NamesQwke(door->system));
}

bool IsQwkePacket(const std::string& directory) {
  const std::unique_ptr<DoorInfo> door = ReadDoorFile(directory);
  return IsQwkePacket(directory, door.get());
}

QwkeFields ReadQwkeFields(std::string_view text) {
  const KludgeBlock block = SplitKludgeLines(text, true);
  QwkeFields fields;
  fields.to = KludgeValue(block, KludgeKind::LongTo);
  fields.from = KludgeValue(block, KludgeKind::LongFrom);
  fields.subject = KludgeValue(block, KludgeKind::LongSubject);
  fields.textStart = block.kludges.size();
  return fields;
}

std::string QwkeKludgeLines(std::string_view to, std::string_view from, std::string_view subject) {
  std::string lines;
  AppendLine(lines, "To: ", to);
  AppendLine(lines, "From: ", from);
  AppendLine(lines, "Subject: ", subject);
  if (!lines.empty()) lines += '\n';
  return lines;
}

}  // namespace tavro
